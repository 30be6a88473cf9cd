#pragma once

// Measuring and drawing the one-line texts and symbols of the self-drawn pickers.

#include "ComponentKit/Font.h"

#include <QColor>
#include <QRectF>

#include <optional>
#include <string>

class QPainter;

namespace componentkit {

double textWidth(const Font& font, const std::string& text);
double lineHeight(const Font& font);

// One line, cut with an ellipsis when wider than `rect`; plain text, never rich text.
void drawLine(QPainter& painter, const QRectF& rect, const std::string& text, const Font& font, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The symbol in a square of the font's size centred in `rect`. Nothing for an unknown name.
void drawSymbol(QPainter& painter, const QRectF& rect, const std::optional<std::string>& symbol, const Font& font,
                const QColor& color);

}  // namespace componentkit
