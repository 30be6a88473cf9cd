/*
 * Computes the rest and focused looks of the field chrome from tokens and per-control factors.
 * FieldChromeMotion then blends between those looks. Its animator runs from 0 to 1 and repaints
 * the owner on each step, and paint mixes radius, fill colour, border width and border colour by
 * that progress.
 */
#include "ComponentKit/Forms/FieldChrome.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QPainter>
#include <QWidget>

namespace componentkit {

ShapeLook fieldChromeLook(const FieldChromeFactors& factors, const FieldChromeTokens& tokens, bool focused) {
    ShapeLook look;
    look.cornerRadius = tokens.cornerRadius;
    // With the default tokens and kTextFieldChrome, the fill opacity is 0.05 × 3 = 0.15 at rest
    // and 0.05 × 5 = 0.25 when focused.
    look.fill = Color::primary().opacity(tokens.fillOpacity * (focused ? factors.focusedFill : factors.restFill));
    // With the defaults, the focused border is 1.6 wide in the tint at focusedTint opacity; the
    // rest border is 0.8 wide at 0.08 × restBorder.
    look.stroke = focused ? StrokeLook{tokens.tint.opacity(factors.focusedTint), 2 * tokens.borderWidth}
                          : StrokeLook{Color::primary().opacity(tokens.borderOpacity * factors.restBorder),
                                       tokens.borderWidth};
    return look;
}

FieldChromeMotion::FieldChromeMotion(QWidget* owner) : owner_(owner), animator_(frameClockFor(owner)) {
    animator_.setOnChange([this](double) { owner_->update(); });
}

void FieldChromeMotion::setFocused(bool focused, const Animation& animation) {
    // The clock is looked up again on every change, because the owner may sit under another clock
    // than the one it had at construction.
    animator_.setClock(frameClockFor(owner_));
    animator_.animateTo(focused ? 1.0 : 0.0, animation);
}

void FieldChromeMotion::paint(QPainter& painter, const QRectF& rect, const ShapeLook& rest, const ShapeLook& focused,
                              const ColorContext& colors) const {
    const double t = progress();
    const double radius = mixValues(rest.cornerRadius, focused.cornerRadius, t);
    // Each part is drawn only when both looks have it, so a look without a fill draws no fill even
    // at t = 0 or 1.
    if (rest.fill && focused.fill) {
        fillRoundedRect(painter, rect, radius, mixColors(toQColor(*rest.fill, colors), toQColor(*focused.fill, colors), t));
    }
    if (rest.stroke && focused.stroke) {
        strokeInside(painter, rect, radius, mixValues(rest.stroke->width, focused.stroke->width, t),
                     mixColors(toQColor(rest.stroke->color, colors), toQColor(focused.stroke->color, colors), t));
    }
}

}  // namespace componentkit
