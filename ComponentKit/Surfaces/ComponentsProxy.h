#pragma once

// The library's surface operations on any widget. Each operation wraps the widget in one
// surface and returns that surface, which takes the widget's place in the caller's layout;
// a further operation needs components() again:
//
//   auto* card = components(components(label).filled(false, false)).bordered(std::nullopt, 2.0);

#include "ComponentKit/Surfaces/BorderedModifier.h"
#include "ComponentKit/Surfaces/FilledModifier.h"
#include "ComponentKit/Surfaces/GlassModifier.h"
#include "ComponentKit/Surfaces/HoverableModifier.h"
#include "ComponentKit/Surfaces/ShadowModifier.h"

#include <optional>

namespace componentkit {

class ComponentsProxy {
public:
    explicit ComponentsProxy(QWidget* base) : base_(base) {}
    QWidget* base() const { return base_; }

    BorderedModifier* bordered(std::optional<Color> color, std::optional<double> lineWidth) const;

    // The primary colour at 1, 2 and 3.6 times `fillOpacity`.
    FilledModifier* filled(bool isHovering, bool isPressed) const;
    // `style` at 0.15, 0.25 and 0.4.
    FilledModifier* filled(bool isHovering, bool isPressed, const SurfaceStyle& style) const;
    FilledModifier* filled(bool isHovering, bool isPressed, const SurfaceStyle& fill, const SurfaceStyle& hovering,
                           const SurfaceStyle& pressed) const;

    ShadowModifier* shadowed() const;
    ShadowModifier* shadowed(const Shadow& shadow) const;

    GlassModifier* glass(GlassShape shape, VibrancyMaterial material, const Color& baseColor, bool prominent) const;

    HoverableModifier* hoverable() const;
    HoverableModifier* hoverable(const SurfaceStyle& fill, const SurfaceStyle& hovering) const;

private:
    QWidget* base_;
};

inline ComponentsProxy components(QWidget* base) { return ComponentsProxy(base); }

}  // namespace componentkit
