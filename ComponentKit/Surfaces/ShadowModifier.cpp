/*
 * Puts the content under a drop-shadow graphics effect whose colour, blur and offset follow
 * `shadowLook`. The effect is updated on construction, on every environment change and on each
 * show.
 */
#include "ComponentKit/Surfaces/ShadowModifier.h"

#include <QGraphicsDropShadowEffect>

namespace componentkit {

ShadowModifier::ShadowModifier(QWidget* content, std::optional<Shadow> override, QWidget* parent)
    : SurfaceModifier(content, parent), env_(this), override_(override), effect_(new QGraphicsDropShadowEffect(this)) {
    setGraphicsEffect(effect_);
    env_.setCallback([this] { apply(); });
    apply();
}

Shadow ShadowModifier::look() { return shadowLook(SurfaceTokens::read(env_), override_); }

void ShadowModifier::showEvent(QShowEvent*) { apply(); }

void ShadowModifier::apply() {
    Shadow shadow = look();
    QColor color = toQColor(shadow.color, ColorContext::read(env_));
    // A clear shadow draws nothing; switching the effect off also skips its offscreen pass.
    effect_->setEnabled(color.alpha() > 0);
    effect_->setColor(color);
    effect_->setBlurRadius(shadow.radius);
    effect_->setOffset(shadow.x, shadow.y);
}

}  // namespace componentkit
