/*
 * Builds a chip's look from its tokens and content, and measures and paints it as a fixed-size
 * capsule. chipLook settles fonts, padding, colours and the leading item. contentSize measures the
 * leading item plus text for the size hint. paintEvent lays out the same items left to right
 * inside the padding, so measuring and painting have to follow the same order of dot, symbol, gap
 * and text.
 */
#include "ComponentKit/Display/Chip.h"

#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// A symbol's square, in points, at a font size.
double symbolSide(const Font& font) { return font.size; }

// The width adds the leading item and its gap to the text advance. The height is the taller of the
// text line and the item.
QSizeF contentSize(const ChipLook& look) {
    QFontMetricsF metrics(toQFont(look.text.font));
    double width = metrics.horizontalAdvance(QString::fromStdString(look.text.text));
    double height = metrics.height();
    // The dot is tested first, matching paintEvent; chipLook already clears the icon whenever a
    // dot is present.
    if (look.dot) {
        width += look.dotDiameter + look.gap;
        height = std::max(height, look.dotDiameter);
    } else if (look.icon) {
        width += symbolSide(look.iconFont) + look.gap;
        height = std::max(height, symbolSide(look.iconFont));
    }
    return {width, height};
}

}  // namespace

ChipLook chipLook(const ChipTokens& tokens, const ChipContent& content) {
    const bool label = content.style == ChipStyle::label;
    ChipLook look;
    // A label uses its colour for ink on a faint fill; a count puts white ink on a solid fill of
    // that colour.
    const Color ink = label ? content.color : Color::white();
    look.dot = content.dot;
    // Dropping the icon when a dot is given is what makes the dot win.
    if (!content.dot) look.icon = content.icon;
    look.iconFont = Font::system(9, FontWeight::bold);
    look.iconColor = ink;
    look.gap = (look.dot || look.icon) ? 4 : 0;
    look.text = {content.text, label ? Font::system(11, FontWeight::semibold) : Font::system(10, FontWeight::bold), ink};
    look.paddingH = label ? 7 : 5;
    look.paddingV = label ? 3 : 2;
    look.background.cornerRadius = kCapsuleRadius;
    // The label's fill is the colour at three times the token fill opacity. Its stroke uses four
    // times the border opacity, while a count's stroke is clear but keeps its width.
    look.background.fill = label ? content.color.opacity(tokens.fillOpacity * 3) : content.color;
    look.background.stroke = StrokeLook{label ? content.color.opacity(tokens.borderOpacity * 4) : Color::clear(),
                                        tokens.borderWidth, StrokePlacement::inside};
    return look;
}

Chip::Chip(QString text, Color color, ChipStyle style, std::optional<Color> dot, std::optional<std::string> icon,
           QWidget* parent)
    : QWidget(parent),
      content_{text.toStdString(), color, style, dot, std::move(icon)},
      env_(this, [this] { readEnvironment(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Screen readers get the chip's text as its name.
    setAccessibleName(text);
    readEnvironment();
}

void Chip::readEnvironment() {
    tokens_ = ChipTokens::read(env_);
    ColorContext::read(env_);
    // The size hint is derived from the look, so the layout is asked to query it again after
    // tokens change.
    updateGeometry();
    update();
}

ChipLook Chip::look() const { return chipLook(tokens_, content_); }

// Padding is added on both sides and the result rounded up. For content of 30×14 in a label
// (padding 7 and 3), the hint is 44×20.
QSize Chip::sizeHint() const {
    ChipLook l = look();
    QSizeF content = contentSize(l);
    return QSize(ceilExtent(content.width() + 2 * l.paddingH), ceilExtent(content.height() + 2 * l.paddingV));
}

void Chip::paintEvent(QPaintEvent*) {
    const ChipLook l = look();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule fills the whole widget rect; kCapsuleRadius rounds its ends to half the height.
    paintShape(painter, rect(), l.background, colors);

    // The items are placed from the left edge inside the padding and centred on the vertical
    // middle of that inner rect.
    QRectF inner = QRectF(rect()).adjusted(l.paddingH, l.paddingV, -l.paddingH, -l.paddingV);
    double x = inner.left();
    const double midY = inner.center().y();
    if (l.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(*l.dot, colors));
        painter.drawEllipse(QRectF(x, midY - l.dotDiameter / 2, l.dotDiameter, l.dotDiameter));
        x += l.dotDiameter + l.gap;
    } else if (l.icon) {
        double side = symbolSide(l.iconFont);
        SymbolRegistry::shared().paint(painter, QRectF(x, midY - side / 2, side, side), *l.icon,
                                       toQColor(l.iconColor, colors));
        x += side + l.gap;
    }
    painter.setFont(toQFont(l.text.font));
    painter.setPen(toQColor(l.text.color, colors));
    // The text gets whatever width remains after the leading item and gap, up to the right
    // padding.
    painter.drawText(QRectF(x, inner.top(), inner.right() - x, inner.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(l.text.text));
}

}  // namespace componentkit
