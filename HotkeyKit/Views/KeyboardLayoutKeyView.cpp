/*
 * Turns a cap value into a look, paints that look, and wraps the pair in a clickable button.
 * layoutKeyCapLook picks the fill by colour scheme and mapped state, the border by selected and
 * mapped state, and the label size by the label's length. paintLayoutKeyCap draws back to front:
 * the base, the shadow, the gradient top, the inner border, the label, then the dot.
 * LayoutKeyButton keeps its last cap and recomputes the look on every size query and paint. It
 * requests layout and repaint only when setCap receives a different value.
 */
#include "HotkeyKit/Views/KeyboardLayoutKeyView.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "Platform/Text.h"

#include <QLinearGradient>
#include <QPainter>

namespace hotkeykit {

using namespace componentkit;

double layoutKeyLabelSize(std::string_view label, bool isModifier) {
    // Counts user-perceived characters. So "Caps Lock" (9) gets 9, "Shift" (5) gets 10, "Ctrl" (4)
    // gets 11, and "Fn" gets 12 on a modifier or 13 otherwise.
    const std::size_t length = platform::text::graphemeCount(label);
    if (length > 7) return 9;
    if (length >= 5) return 10;
    if (length >= 3) return 11;
    return isModifier ? 12 : 13;
}

LayoutKeyCapLook layoutKeyCapLook(const KeyboardLayoutKeyView& cap) {
    const bool dark = cap.colorScheme == platform::ColorScheme::dark;
    LayoutKeyCapLook look;
    look.width = cap.width;
    look.capHeight = cap.height;
    // The view is 2 points taller than the cap so that the base, drawn baseOffsetY (2) lower,
    // shows as a strip under the top.
    look.height = cap.height + 2;
    if (cap.isMapped) {
        look.baseColor = dark ? Color::rgb(0.08, 0.24, 0.36) : Color::rgb(0.10, 0.30, 0.45);
        look.topColor = dark ? Color::rgb(0.11, 0.30, 0.45) : Color::rgb(0.14, 0.36, 0.54);
    } else {
        look.baseColor = Color::grey(dark ? 0.14 : 0.22);
        look.topColor = Color::grey(dark ? 0.21 : 0.28);
    }
    // Selection takes precedence over mapping. A selected key gets a 2-point border at 0.95
    // opacity whether mapped or not; a mapped, unselected key gets 1 point at 0.55.
    if (cap.isSelected) {
        look.border = {Color::accent().opacity(0.95), 2};
    } else if (cap.isMapped) {
        look.border = {Color::accent().opacity(0.55), 1};
    } else {
        look.border = {Color::grey(dark ? 0.36 : 0.45, 0.3), 1};
    }
    look.shadow = Shadow{Color::black(0.45), 2.5, 0, 2};
    look.label = {cap.label, Font::system(layoutKeyLabelSize(cap.label, cap.isModifier), FontWeight::medium),
                  Color::grey(dark ? 0.9 : 0.93)};
    if (cap.isMapped) look.dot = Color::accent();
    return look;
}

void paintLayoutKeyCap(QPainter& painter, const LayoutKeyCapLook& look, const ColorContext& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF top(0, 0, look.width, look.capHeight);
    const QColor base = toQColor(look.baseColor, colors);
    // The base is the top's rectangle shifted down. The top painted over it leaves only the lower
    // strip of the base visible.
    fillRoundedRect(painter, top.translated(0, look.baseOffsetY), look.cornerRadius, base);
    paintShadow(painter, top, look.cornerRadius, look.shadow, colors);
    QLinearGradient fill(top.topLeft(), top.bottomLeft());
    fill.setColorAt(0, toQColor(look.topColor, colors));
    fill.setColorAt(1, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedRectPath(top, look.cornerRadius));
    // The border is stroked after the gradient fill, so it lies over the top's edge.
    strokeInside(painter, top, look.cornerRadius, look.border.width, toQColor(look.border.color, colors));
    if (!look.label.text.empty()) {
        painter.setFont(toQFont(look.label.font));
        painter.setPen(toQColor(look.label.color, colors));
        painter.drawText(top, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(look.label.text));
    }
    if (look.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(*look.dot, colors));
        // The dot is placed from the top-right corner. For a 36-wide cap: x = 36 − 5 − 6 = 25, y =
        // 5.
        painter.drawEllipse(QRectF(look.width - look.dotInset - look.dotDiameter, look.dotInset, look.dotDiameter,
                                   look.dotDiameter));
    }
    painter.restore();
}

LayoutKeyButton::LayoutKeyButton(QWidget* parent) : QAbstractButton(parent) {
    env_ = new EnvReader(this);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LayoutKeyButton::setCap(const KeyboardLayoutKeyView& cap) {
    // An equal cap returns here. So capChanges_ counts only real changes, and repeated identical
    // updates cause no layout pass or repaint.
    if (cap == cap_) return;
    cap_ = cap;
    ++capChanges_;
    // The size hint is derived from the cap's width and height, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QSize LayoutKeyButton::sizeHint() const {
    const LayoutKeyCapLook look = layoutKeyCapLook(cap_);
    return QSize(ceilPoints(look.width), ceilPoints(look.height));
}

void LayoutKeyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const LayoutKeyCapLook look = layoutKeyCapLook(cap_);
    // The frame centred in whatever the layout gave the button.
    painter.translate((width() - look.width) / 2, (height() - look.height) / 2);
    paintLayoutKeyCap(painter, look, ColorContext::read(*env_));
}

}  // namespace hotkeykit
