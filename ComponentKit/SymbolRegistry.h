#pragma once

// System symbols by name ("checkmark", "xmark.circle.fill", ...), drawn with icons of an
// installed icon theme. Names are keys of one table, never paths; an unknown name, or one
// whose icon the theme lacks, draws nothing.

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace componentkit {

class SymbolRegistry {
public:
    static const SymbolRegistry& shared();

    // The icon-theme name behind `symbol`, or nothing for a name the table lacks.
    std::optional<std::string_view> themeIconName(std::string_view symbol) const;
    std::vector<std::string_view> symbolNames() const;

    // A null icon for an unknown name.
    QIcon icon(std::string_view symbol) const;

    // Draws the symbol in `color`, fitted and centred in `rect`. False when nothing was drawn.
    bool paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color) const;

private:
    SymbolRegistry();
};

}  // namespace componentkit
