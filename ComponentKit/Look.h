#pragma once

// Looks: what a widget paints, as plain values. A component computes its Look with a pure
// function of its tokens and state, `look(tokens, state) -> Look`, and paintEvent only draws
// it, so tests assert on Looks instead of pixels. These are the shared pieces of Looks.

#include "ComponentKit/Color.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/ShapeStyle.h"

#include <algorithm>
#include <optional>
#include <string>

namespace componentkit {

enum class StrokePlacement {
    inside,   // the whole line lies inside the shape: drawn on the shape inset by half the width
    centered  // the line straddles the shape's edge
};

struct StrokeLook {
    Color color;
    double width = 1;
    StrokePlacement placement = StrokePlacement::inside;
    friend bool operator==(const StrokeLook&, const StrokeLook&) = default;
};

// A rounded rectangle: shadow below, then fill, then stroke.
struct ShapeLook {
    double cornerRadius = 0;
    std::optional<ShapeStyle> fill;
    std::optional<StrokeLook> stroke;
    Shadow shadow = Shadow::none();
    friend bool operator==(const ShapeLook&, const ShapeLook&) = default;
};

struct TextLook {
    std::string text;  // shown as plain text, never rich text
    Font font;
    Color color;
    friend bool operator==(const TextLook&, const TextLook&) = default;
};

// The corner radius of the filled buttons: the token's radius, never above the cap.
constexpr double boundedCornerRadius(double cornerRadius, double cap) { return std::min(cornerRadius, cap); }

}  // namespace componentkit
