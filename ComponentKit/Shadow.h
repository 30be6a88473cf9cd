/*
 * Defines shadow values and scales of them as constexpr presets. Value equality and a std::hash
 * specialisation let shadows serve as keys of unordered containers.
 */
#pragma once

// Drop shadows: one shadow (`shadow` token) and a six-level scale (`shadowScale` token).

#include "ComponentKit/Color.h"

#include <cstddef>
#include <functional>

namespace componentkit {

struct Shadow {
    Color color;
    double radius = 0;  // blur radius, points
    double x = 0;
    double y = 0;

    // Two of the single presets match steps of the standard scale: medium equals md, and small
    // equals sm.
    static constexpr Shadow medium() { return {Color::black(0.22), 20, 0, 8}; }
    static constexpr Shadow small() { return {Color::black(0.15), 8, 0, 4}; }
    static constexpr Shadow subtle() { return {Color::black(0.12), 4, 0, 2}; }
    static constexpr Shadow none() { return {Color::clear(), 0, 0, 0}; }
    // `color` at 0.3 of its opacity, radius 8, no offset.
    static constexpr Shadow glow(const Color& color) { return {color.opacity(0.3), 8, 0, 0}; }

    friend constexpr bool operator==(const Shadow&, const Shadow&) = default;
};

std::size_t hashValue(const Shadow& shadow);

// Six steps from none to xl. In the standard scale, opacity, blur and downward offset all grow at
// each step: sm is 0.15 opacity, blur 8, offset 4, and md is 0.22, 20 and 8.
struct ShadowScale {
    Shadow none;
    Shadow xs;
    Shadow sm;
    Shadow md;
    Shadow lg;
    Shadow xl;

    static constexpr ShadowScale standard() {
        return {Shadow::none(),
                {Color::black(0.08), 2, 0, 1},
                {Color::black(0.15), 8, 0, 4},
                {Color::black(0.22), 20, 0, 8},
                {Color::black(0.3), 32, 0, 12},
                {Color::black(0.4), 48, 0, 20}};
    }
    // The standard radii and offsets at lower opacities.
    static constexpr ShadowScale subtle() {
        return {Shadow::none(),
                {Color::black(0.04), 2, 0, 1},
                {Color::black(0.08), 8, 0, 4},
                {Color::black(0.12), 20, 0, 8},
                {Color::black(0.18), 32, 0, 12},
                {Color::black(0.24), 48, 0, 20}};
    }
    // Every level is none, so any level taken from this scale draws no shadow.
    static constexpr ShadowScale flat() {
        return {Shadow::none(), Shadow::none(), Shadow::none(), Shadow::none(), Shadow::none(), Shadow::none()};
    }

    friend constexpr bool operator==(const ShadowScale&, const ShadowScale&) = default;
};

}  // namespace componentkit

// Lets Shadow be a key of std::unordered_map and similar containers, hashing through hashValue.
template <>
struct std::hash<componentkit::Shadow> {
    std::size_t operator()(const componentkit::Shadow& shadow) const { return componentkit::hashValue(shadow); }
};
