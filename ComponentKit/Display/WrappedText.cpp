/*
 * Shows plain text wrapped by QTextLayout, with a single private routine, lay, both measuring and
 * drawing it, so lineCount, heightForWidth and paintEvent agree on the same lines. Setters that
 * change the size call updateGeometry before update, while a colour change only repaints. The
 * height-for-width size policy makes Qt layouts ask heightForWidth.
 */
#include "ComponentKit/Display/WrappedText.h"

#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace componentkit {

WrappedText::WrappedText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(QString text) {
    // An unchanged value returns early, so no relayout is triggered.
    if (text == text_) return;
    text_ = std::move(text);
    updateGeometry();
    update();
}

void WrappedText::setTextFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void WrappedText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void WrappedText::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    updateGeometry();
    update();
}

WrappedText::Laid WrappedText::lay(double width, QPainter* painter) const {
    QFont font = toQFont(font_);
    QFontMetricsF metrics(font);
    // Empty text measures as zero lines and zero height.
    if (text_.isEmpty()) return {0, 0};
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Widths below one point are raised to one, so a zero or negative width still lays out,
        // one small piece per line.
        line.setLineWidth(std::max(width, 1.0));
        // Spacing goes only between lines. For example, three 16-point lines with spacing 4 give
        // 16 × 3 + 4 × 2 = 56.
        if (lines > 0) y += lineSpacing_;
        double x = 0;
        // Only centring is applied; every other alignment starts lines at 0. For example, a width
        // of 200 and a line of 120 give x = 40.
        if (alignment_ & Qt::AlignHCenter) x = (width - line.naturalTextWidth()) / 2;
        line.setPosition(QPointF(x, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color_);
        // Drawn from the top-left, so any extra height is left empty below.
        layout.draw(painter, QPointF(0, 0));
    }
    return {lines, y};
}

int WrappedText::lineCount(double width) const { return lay(width, nullptr).lines; }

int WrappedText::heightForWidth(int width) const { return ceilExtent(lay(width, nullptr).height); }

QSize WrappedText::sizeHint() const {
    QFontMetricsF metrics(toQFont(font_));
    double width = 0;
    // Measures the widest newline-separated paragraph, then adds one pixel to its rounded width.
    // The height is then the one heightForWidth reports at that width.
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) width = std::max(width, metrics.horizontalAdvance(paragraph));
    int w = ceilExtent(width) + 1;
    return QSize(w, heightForWidth(w));
}

QSize WrappedText::minimumSizeHint() const {
    QFontMetricsF metrics(toQFont(font_));
    // The minimum is one average character wide and one line tall.
    return QSize(ceilExtent(metrics.averageCharWidth()), ceilExtent(metrics.height()));
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    lay(width(), &painter);
}

}  // namespace componentkit
