/*
 * Measures and draws single lines of text and symbols through Qt font metrics, and converts the
 * Font to a QFont on every call.
 */
#include "ComponentKit/Pickers/TextDrawing.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QPainter>

namespace componentkit {

double textWidth(const Font& font, const std::string& text) {
    return QFontMetricsF(toQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

double lineHeight(const Font& font) { return QFontMetricsF(toQFont(font)).height(); }

void drawLine(QPainter& painter, const QRectF& rect, const std::string& text, const Font& font, const QColor& color,
              Qt::Alignment alignment) {
    // Nothing is drawn for an empty text or for a rectangle with no width, so elision never runs
    // with a zero or negative limit.
    if (rect.width() <= 0 || text.empty()) return;
    QFont qfont = toQFont(font);
    QFontMetricsF metrics(qfont);
    QString shown = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, rect.width());
    // Saving and restoring the painter leaves the caller's font and pen as they were.
    painter.save();
    painter.setFont(qfont);
    painter.setPen(color);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

void drawSymbol(QPainter& painter, const QRectF& rect, const std::optional<std::string>& symbol, const Font& font,
                const QColor& color) {
    if (!symbol) return;
    // The square's side is font.size (for example, 13 for a 13-point font), and it is centred on
    // `rect` whatever size `rect` has.
    QRectF box(0, 0, font.size, font.size);
    box.moveCenter(rect.center());
    SymbolRegistry::shared().paint(painter, box, *symbol, color);
}

}  // namespace componentkit
