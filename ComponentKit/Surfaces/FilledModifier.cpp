/*
 * Fills its whole rect behind the content with a style picked anew on each paint from the tokens
 * and the hover and pressed flags; the setters store a flag and schedule a repaint.
 */
#include "ComponentKit/Surfaces/FilledModifier.h"

#include <QPainter>

namespace componentkit {

FilledModifier::FilledModifier(QWidget* content, bool isHovering, bool isPressed, FillStyles styles, QWidget* parent)
    : SurfaceModifier(content, parent), env_(this), hovering_(isHovering), pressed_(isPressed), styles_(styles) {}

// styles_ stays empty, so look() rebuilds the styles from fillOpacity each time and follows token
// changes.
FilledModifier::FilledModifier(QWidget* content, bool isHovering, bool isPressed, QWidget* parent)
    : SurfaceModifier(content, parent), env_(this), hovering_(isHovering), pressed_(isPressed) {}

void FilledModifier::setHovering(bool hovering) {
    hovering_ = hovering;
    update();
}

void FilledModifier::setPressed(bool pressed) {
    pressed_ = pressed;
    update();
}

std::optional<SurfaceStyle> FilledModifier::look() {
    SurfaceTokens tokens = SurfaceTokens::read(env_);
    FillStyles styles = styles_.value_or(FillStyles::fromFillOpacity(tokens.fillOpacity));
    return filledLook(tokens.hasBackground, styles, hovering_, pressed_);
}

void FilledModifier::paintEvent(QPaintEvent*) {
    auto fill = look();
    // Nothing is painted when filledLook gives no style.
    if (!fill) return;
    QPainter painter(this);
    painter.fillRect(rect(), fill->resolve(ColorContext::read(env_)));
}

}  // namespace componentkit
