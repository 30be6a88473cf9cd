/*
 * Each operation allocates a new surface around base_ with no parent, so the caller owns it until
 * it joins a layout or gets a parent.
 */
#include "ComponentKit/Surfaces/ComponentsProxy.h"

namespace componentkit {

BorderedModifier* ComponentsProxy::bordered(std::optional<Color> color, std::optional<double> lineWidth) const {
    // An absent colour or width leaves the token value in place.
    return new BorderedModifier(base_, color, lineWidth);
}

FilledModifier* ComponentsProxy::filled(bool isHovering, bool isPressed) const {
    return new FilledModifier(base_, isHovering, isPressed);
}

FilledModifier* ComponentsProxy::filled(bool isHovering, bool isPressed, const SurfaceStyle& style) const {
    // fromStyle spreads one style into the rest, hover and pressed styles.
    return new FilledModifier(base_, isHovering, isPressed, FillStyles::fromStyle(style));
}

FilledModifier* ComponentsProxy::filled(bool isHovering, bool isPressed, const SurfaceStyle& fill,
                                        const SurfaceStyle& hovering, const SurfaceStyle& pressed) const {
    // The three styles are given in rest, hover, pressed order.
    return new FilledModifier(base_, isHovering, isPressed, FillStyles{fill, hovering, pressed});
}

// No shadow is passed, leaving the choice to ShadowModifier.
ShadowModifier* ComponentsProxy::shadowed() const { return new ShadowModifier(base_, std::nullopt); }

ShadowModifier* ComponentsProxy::shadowed(const Shadow& shadow) const { return new ShadowModifier(base_, shadow); }

GlassModifier* ComponentsProxy::glass(GlassShape shape, VibrancyMaterial material, const Color& baseColor,
                                      bool prominent) const {
    return new GlassModifier(base_, shape, material, baseColor, prominent);
}

HoverableModifier* ComponentsProxy::hoverable() const {
    // Neither a fill nor a hover style is given.
    return new HoverableModifier(base_, std::nullopt, std::nullopt);
}

HoverableModifier* ComponentsProxy::hoverable(const SurfaceStyle& fill, const SurfaceStyle& hovering) const {
    return new HoverableModifier(base_, fill, hovering);
}

}  // namespace componentkit
