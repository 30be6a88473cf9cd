/*
 * Builds the badge's look from spacing, opacity and border tokens plus the colour scheme, then
 * measures and paints it as a capsule holding an optional symbol and one line of text. sizeHint
 * and paintEvent both rebuild the look through the widget's EnvReader. Each token they touch is
 * therefore remembered, and a later change of it repaints and re-lays out the badge.
 */
#include "ComponentKit/Feedback/ControlStatusBadge.h"

#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Tokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// The badge's own two font sizes; no token sets them.
constexpr Font kSymbolFont = Font::system(10, FontWeight::semibold);
constexpr Font kLabelFont = Font::system(11, FontWeight::medium);

struct Measure {
    double symbolWidth = 0;
    double textWidth = 0;
    double contentHeight = 0;
    double width = 0;
    double height = 0;
};

// Width sums the ceiled text width, the symbol (drawn square, as wide as its font size) and the
// gap, plus padding on both sides. Height is the taller of line height and symbol, plus vertical
// padding. With text 41, symbol 10, gap 4 and paddingH 8, width is 41 + 10 + 4 + 16 = 71.
Measure measure(const StatusBadgeLook& look) {
    Measure m;
    m.textWidth = std::ceil(textWidth(look.label.font, look.label.text));
    m.contentHeight = lineHeight(look.label.font);
    double content = m.textWidth;
    if (look.symbol) {
        m.symbolWidth = look.symbolFont.size;
        m.contentHeight = std::max(m.contentHeight, m.symbolWidth);
        content += m.symbolWidth + look.gap;
    }
    m.width = content + 2 * look.paddingH;
    m.height = m.contentHeight + 2 * look.paddingV;
    return m;
}

// Rounds a size up to whole pixels; negatives, NaN and infinities give 0. So 70.2 gives 71 and -3
// gives 0.
int points(double value) { return std::isfinite(value) ? int(std::ceil(std::max(value, 0.0))) : 0; }

}  // namespace

StatusBadgeTokens StatusBadgeTokens::read(EnvReader& env) {
    return {env(env::borderWidth), env(env::fillOpacity), env(env::borderOpacity), env(env::spacing),
            ColorContext::read(env)};
}

StatusBadgeLook statusBadgeLook(const StatusBadgeTokens& t, const std::string& label, const Color& tint,
                                const std::optional<std::string>& icon) {
    StatusBadgeLook look;
    // The text colour is chosen against this same fill, so the label is judged on the capsule it
    // actually sits on.
    const Color fill = tint.opacity(t.fillOpacity * 3);
    look.capsule.fill = ShapeStyle(fill);
    look.capsule.stroke = StrokeLook{tint.opacity(t.borderOpacity * 3), t.borderWidth, StrokePlacement::inside};
    look.paddingH = t.spacing.sm;
    look.paddingV = t.spacing.xs;
    look.gap = t.spacing.xs;
    look.symbol = icon;
    look.symbolFont = kSymbolFont;
    const Color text = legibleText(tint, fill, t.colors);
    look.symbolColor = text;
    look.label = TextLook{label, kLabelFont, text};
    return look;
}

ControlStatusBadge::ControlStatusBadge(std::string label, Color tint, std::optional<std::string> icon, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), tint_(tint), icon_(std::move(icon)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    env_ = new EnvReader(this);
    setAccessibleName(QString::fromStdString(label_));
    adoptAccessibility(this);
}

StatusBadgeLook ControlStatusBadge::look() { return statusBadgeLook(StatusBadgeTokens::read(*env_), label_, tint_, icon_); }

QSize ControlStatusBadge::sizeHint() const {
    // Reading remembers the tokens, so a change of them lays the badge out again.
    const Measure m = measure(const_cast<ControlStatusBadge*>(this)->look());
    return QSize(points(m.width), points(m.height));
}

void ControlStatusBadge::paintEvent(QPaintEvent*) {
    const StatusBadgeLook current = look();
    const Measure m = measure(current);
    const ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The badge is centred vertically and never drawn wider than the widget, even when laid out
    // narrower than its hint.
    const QRectF box(0, (height() - m.height) / 2, std::min<double>(width(), m.width), m.height);
    ShapeLook capsule = current.capsule;
    capsule.cornerRadius = box.height() / 2;
    paintShape(painter, box, capsule, colors);

    double x = box.left() + current.paddingH;
    const double middle = box.center().y();
    if (current.symbol) {
        const QRectF symbol(x, middle - m.symbolWidth / 2, m.symbolWidth, m.symbolWidth);
        drawSymbol(painter, symbol, current.symbol, current.symbolFont, toQColor(current.symbolColor, colors));
        x += m.symbolWidth + current.gap;
    }
    // The text box runs to the right padding and is clamped at zero width when the symbol and
    // padding already fill the box.
    const QRectF text(x, middle - m.contentHeight / 2, std::max(box.right() - current.paddingH - x, 0.0),
                      m.contentHeight);
    drawLine(painter, text, current.label.text, current.label.font, toQColor(current.label.color, colors));
}

}  // namespace componentkit
