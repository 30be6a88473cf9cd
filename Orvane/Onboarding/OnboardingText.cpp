/*
 * Measures and paints plain text through one QTextLayout pass, and builds two widgets on it.
 * layOut is the single place that sets the font, alignment, wrapping and line positions, so
 * textHeight, naturalTextWidth and paintText agree on where every line falls. Each call builds a
 * fresh layout and keeps nothing. TextBlock answers Qt's height-for-width queries from these
 * measurements and paints with colours read from its environment. MaxWidthFrame sizes and centres
 * one child at most maxWidth wide, and places it again on resize and whenever the child asks for a
 * new layout.
 */
#include "Orvane/Onboarding/OnboardingText.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvane::onboarding {

using namespace componentkit;

namespace {

// Newlines become Unicode line separators, so that each one forces a break inside the single
// paragraph the layout handles.
QString displayText(const TextBlockLook& look) {
    QString text = QString::fromStdString(look.text.text);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lays the text out at `width` (unbounded when negative); returns the height used.
double layOut(QTextLayout& layout, const TextBlockLook& look, double width) {
    layout.setFont(toQFont(look.text.font));
    QTextOption option(look.alignment);
    // A negative width means no wrapping, which is how the natural width is measured. Otherwise
    // text wraps at word boundaries, and a word longer than the width breaks anywhere instead of
    // overflowing.
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    // Lines are stacked top to bottom, and lineSpacing is added only between lines, never before
    // the first. For example, with 17-point lines and lineSpacing 4, one line gives 17 and two
    // lines give 17 + 4 + 17 = 38.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // In unbounded mode no line width is set, so lines are not wrapped.
        if (width >= 0) line.setLineWidth(width);
        if (!first) y += look.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

}  // namespace

double textHeight(const TextBlockLook& look, double width) {
    QTextLayout layout(displayText(look));
    // Widths below 1 are raised to 1, so a zero or negative width from a collapsed widget still
    // wraps instead of switching layOut into its unbounded mode.
    return layOut(layout, look, std::max(width, 1.0));
}

double naturalTextWidth(const TextBlockLook& look) {
    QTextLayout layout(displayText(look));
    // Laid out unbounded, a line ends only at a separator, so the widest line is the width at
    // which nothing wraps.
    layOut(layout, look, -1);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
}

void paintText(QPainter& painter, const QRectF& rect, const TextBlockLook& look, const ColorContext& colors) {
    QTextLayout layout(displayText(look));
    // Uses the same floor of 1 as textHeight, so the painted lines match the height the widget was
    // measured for.
    layOut(layout, look, std::max(rect.width(), 1.0));
    painter.save();
    painter.setPen(toQColor(look.text.color, colors));
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

TextBlock::TextBlock(TextBlockLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the enclosing layout give the block more height as it narrows and its
    // text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text());
    componentkit::adoptAccessibility(this);
}

// Rounded up so the fractional part of the last line is never clipped.
int TextBlock::heightForWidth(int width) const { return int(std::ceil(textHeight(look_, width))); }

QSize TextBlock::sizeHint() const {
    int width = int(std::ceil(naturalTextWidth(look_)));
    return {width, heightForWidth(width)};
}

// The block may shrink to 1 point wide and wrap, but its minimum height is the height at its
// preferred, unwrapped width.
QSize TextBlock::minimumSizeHint() const { return {1, heightForWidth(sizeHint().width())}; }

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintText(painter, rect(), look_, ColorContext::read(env_));
}

MaxWidthFrame::MaxWidthFrame(QWidget* content, int maxWidth, bool fillsHeight, QWidget* parent)
    : QWidget(parent), content_(content), maxWidth_(maxWidth), fillsHeight_(fillsHeight) {
    // The content becomes this frame's child, and from then on only place() positions it.
    content_->setParent(this);
    // The frame expands horizontally to fill its row while the content stays capped. It reports
    // height-for-width only when it does not fill the height, because only then does its height
    // follow the content's.
    QSizePolicy policy(QSizePolicy::Expanding, fillsHeight ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    policy.setHeightForWidth(!fillsHeight);
    setSizePolicy(policy);
}

int MaxWidthFrame::contentHeight(int width) const {
    // The content is asked for its height at the capped width. For example, a frame offered 700
    // with maxWidth 480 measures its content at 480.
    int inner = std::min(width, maxWidth_);
    if (content_->hasHeightForWidth()) return content_->heightForWidth(inner);
    return content_->sizeHint().height();
}

int MaxWidthFrame::heightForWidth(int width) const { return contentHeight(width); }

QSize MaxWidthFrame::sizeHint() const {
    int width = std::min(content_->sizeHint().width(), maxWidth_);
    return {width, contentHeight(width)};
}

QSize MaxWidthFrame::minimumSizeHint() const {
    QSize minimum = content_->minimumSizeHint();
    return {std::min(minimum.width(), maxWidth_), minimum.height()};
}

void MaxWidthFrame::resizeEvent(QResizeEvent*) { place(); }

bool MaxWidthFrame::event(QEvent* event) {
    // The content's own size wishes changed: place it again and tell the layout above.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void MaxWidthFrame::place() {
    int width = std::min(this->width(), maxWidth_);
    // With fillsHeight, the content keeps its own height, clipped to the frame's, and is centred
    // vertically; otherwise it spans the frame's full height. For example, a frame of 800 × 600
    // with maxWidth 480 and content 400 high places the content at (160, 100, 480, 400).
    int height = fillsHeight_ ? std::min(contentHeight(width), this->height()) : this->height();
    content_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

// The side is 15% larger than the font size, rounded: 20 points gives 23, and 13 gives 15.
double symbolSide(double fontSize) { return std::round(fontSize * 1.15); }

void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol, double fontSize, const QColor& color) {
    double side = symbolSide(fontSize);
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    SymbolRegistry::shared().paint(painter, square, symbol, color);
}

}  // namespace orvane::onboarding
