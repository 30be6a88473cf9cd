#pragma once

// Colours to and from six-digit hex text, their components, mixing, and a coded
// hue-saturation-brightness record. Pure functions: no state, no environment.

#include "ComponentKit/Color.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Painting.h"
#include "Platform/Json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace componentkit {

// Components as the screen's RGB space gives them; nothing is bounded.
struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Hsba {
    double hue = 0;  // 0 to 1 for the full circle
    double saturation = 0;
    double brightness = 0;
    double alpha = 0;
    friend bool operator==(const Hsba&, const Hsba&) = default;
};

// "#f80", "FF8800", " #AbC\n": three or six hex digits after trimming and one optional "#";
// anything else (alpha forms included) gives nothing. Opacity is always 1.
std::optional<Color> colorFromHex(std::string_view text);

// Six upper-case hex digits, no "#". Each component is bounded to 0..1 (NaN counts as 0)
// and rounded half up; alpha is ignored.
std::string toHex(const Color& color, const ColorContext& context = {});

// The accent and label colours are resolved through `context`; fixed colours are read as
// they are.
Rgba rgbaComponents(const Color& color, const ColorContext& context = {});
Hsba hsbaComponents(const Color& color, const ColorContext& context = {});

// Each of red, green, blue and alpha moved `amount` of the way from `from` to `to`; the
// amount is bounded to 0..1 and NaN counts as 0.
Color mix(const Color& from, const Color& to, double amount, const ColorContext& context = {});

// `top` painted over `bottom`, as a screen blends them.
Rgba composite(const Rgba& top, const Rgba& bottom);
// WCAG 2's relative luminance of an opaque colour, and the contrast ratio of two (1 to 21).
double relativeLuminance(const Rgba& color);
double contrastRatio(const Rgba& a, const Rgba& b);

// The least contrast small text needs (WCAG 2, level AA).
inline constexpr double kLegibleContrast = 4.5;
// The darkest surface text sits on in the light scheme and the lightest in the dark one
// (windows, cards, the panel): text that reads there reads on each of them.
Color legibilityBackdrop(platform::ColorScheme scheme);
// What `text` looks like on `underlay` (a translucent fill, or clear) over the scheme's
// backdrop: its contrast, and the text itself when that is kLegibleContrast or more, else the
// text moved toward black (light scheme) or white (dark) by the least step that gets there.
double contrastOnBackdrop(const Color& text, const Color& underlay, const ColorContext& context);
Color legibleText(const Color& text, const Color& underlay, const ColorContext& context);
// An opaque fill (the accent, say) under `text`: itself where the text reads at
// kLegibleContrast on it, else moved toward black by the least step that gets there.
Color legibleFill(const Color& fill, const Color& text, const ColorContext& context);

inline Font systemFont(double size, FontWeight weight) { return Font::system(size, weight); }
inline Font monospacedFont(double size, FontWeight weight) {
    return Font::system(size, weight, FontDesign::monospaced);
}

// A colour as hue, saturation, brightness and opacity. Any number is stored, compared and
// coded unchanged.
struct HSBColor {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    double opacity = 0;

    Color color() const { return Color::hsb(hue, saturation, brightness, opacity); }

    friend bool operator==(const HSBColor&, const HSBColor&) = default;
};

std::size_t hashValue(const HSBColor& color);
// {"hue":…,"saturation":…,"brightness":…,"opacity":…}, in that order.
platform::json::Json toJson(const HSBColor& color);
// All four keys must be numbers; other keys are ignored. Throws json::DecodingError.
HSBColor hsbColorFromJson(const platform::json::Json& json);

// `transform(value)` when `condition` holds, else `value`; only the chosen branch runs.
// (Widgets that must rebuild on a change of branch use a BranchHost.)
template <typename T, typename Transform>
T applyIf(T value, bool condition, Transform&& transform) {
    if (condition) return std::invoke(std::forward<Transform>(transform), std::move(value));
    return value;
}

template <typename T, typename Then, typename Otherwise>
auto applyIf(T value, bool condition, Then&& then, Otherwise&& otherwise) {
    if (condition) return std::invoke(std::forward<Then>(then), std::move(value));
    return std::invoke(std::forward<Otherwise>(otherwise), std::move(value));
}

}  // namespace componentkit

template <>
struct std::hash<componentkit::HSBColor> {
    std::size_t operator()(const componentkit::HSBColor& color) const { return componentkit::hashValue(color); }
};
