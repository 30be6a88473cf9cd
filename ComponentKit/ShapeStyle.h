#pragma once

// What fills or strokes a shape (a colour or a translucent material), and per-corner radii.

#include "ComponentKit/Color.h"

#include <variant>

namespace componentkit {

// Translucent backgrounds, thinnest first. Painted as translucent fills of the scheme.
enum class Material { ultraThin, thin, regular, thick, ultraThick };

class ShapeStyle {
public:
    constexpr ShapeStyle(Color color) : style_(color) {}  // NOLINT: a colour is a style
    constexpr ShapeStyle(Material material) : style_(material) {}  // NOLINT

    constexpr bool isMaterial() const { return std::holds_alternative<Material>(style_); }
    constexpr const Color* color() const { return std::get_if<Color>(&style_); }
    constexpr const Material* material() const { return std::get_if<Material>(&style_); }

    friend constexpr bool operator==(const ShapeStyle&, const ShapeStyle&) = default;

private:
    std::variant<Color, Material> style_;
};

struct CornerRadii {
    double topLeading = 0;
    double bottomLeading = 0;
    double bottomTrailing = 0;
    double topTrailing = 0;

    static constexpr CornerRadii uniform(double radius) { return {radius, radius, radius, radius}; }

    friend constexpr bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

}  // namespace componentkit
