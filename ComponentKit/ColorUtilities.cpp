/*
 * Parses and prints hex colours, splits colours into components, mixes and composites them, and
 * searches for legible text and fill colours. Every function here reads colours through
 * rgbaComponents, which resolves the accent and foreground kinds through the given context.
 * legibleText and legibleFill build on composite and contrastRatio, trying up to 20 even mixes
 * toward black or white until the contrast reaches kLegibleContrast. HSBColor is written to and
 * read from JSON with the platform's json helpers.
 */
#include "ComponentKit/ColorUtilities.h"

#include "Platform/Hashing.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace componentkit {

namespace {

// std::clamp hands a NaN back unchanged, so NaN is caught first.
double unitOrZero(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

// -1 marks anything outside the ASCII hex digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six characters as one hex number with an optional leading sign; a negative result other
// than zero is refused.
std::optional<std::uint64_t> readHex(std::string_view digits) {
    // The callers pass six characters, so the value stays within 24 bits, and a "+" sign is simply
    // skipped.
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + std::uint64_t(digit);
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Color> colorFromHex(std::string_view text) {
    // Whitespace is trimmed before the single optional "#" is removed.
    std::string trimmed = platform::text::trimmingWhitespaceAndNewlines(text);
    std::string_view body = trimmed;
    if (!body.empty() && body.front() == '#') body.remove_prefix(1);
    std::string digits(body);
    std::size_t characters = platform::text::graphemeCount(digits);
    // Only ASCII characters can be digits or signs, so a wider text is refused here already.
    if (digits.size() != characters) return std::nullopt;
    // Each short digit is doubled: "f80" becomes "ff8800".
    if (characters == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() != 6) return std::nullopt;
    auto value = readHex(digits);
    if (!value) return std::nullopt;
    // Example: 0xFF8800 gives red 1, green 136 / 255 (about 0.533) and blue 0.
    double red = double((*value >> 16) & 0xFF) / 255.0;
    double green = double((*value >> 8) & 0xFF) / 255.0;
    double blue = double(*value & 0xFF) / 255.0;
    return Color::rgb(red, green, blue, 1.0);
}

std::string toHex(const Color& color, const ColorContext& context) {
    Rgba c = rgbaComponents(color, context);
    // Adding 0.5 before truncation rounds half up: 0.5 gives 127.5, then 128, printed as "80"; six
    // digits and the terminator fit in the buffer.
    auto byte = [](double component) { return int(unitOrZero(component) * 255.0 + 0.5); };
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.red), byte(c.green), byte(c.blue));
    return text;
}

Rgba rgbaComponents(const Color& color, const ColorContext& context) {
    switch (color.kind()) {
        // Fixed colours come back as stored, with no bounding.
        case Color::Kind::rgb: return {color.red(), color.green(), color.blue(), color.alpha()};
        case Color::Kind::accent:
        case Color::Kind::foreground: {
            QColor resolved = toQColor(color, context);
            return {resolved.redF(), resolved.greenF(), resolved.blueF(), resolved.alphaF()};
        }
    }
    // Only a kind outside the enum reaches this, and it gives all zeros.
    return {};
}

Hsba hsbaComponents(const Color& color, const ColorContext& context) {
    Rgba c = rgbaComponents(color, context);
    // Brightness is the largest component and saturation its spread over that; black has
    // saturation 0.
    double high = std::max({c.red, c.green, c.blue});
    double low = std::min({c.red, c.green, c.blue});
    double delta = high - low;
    Hsba result{0, high > 0 ? delta / high : 0, high, c.alpha};
    if (delta > 0) {
        // Ties go to the first branch. Example: (1, 0.5, 0) gives sector 0.5, a hue of 1/12. (1,
        // 0, 0.5) gives -0.5, and the wrap below turns it into 11/12.
        double sector = high == c.red     ? (c.green - c.blue) / delta
                        : high == c.green ? 2 + (c.blue - c.red) / delta
                                          : 4 + (c.red - c.green) / delta;
        double hue = sector / 6;
        result.hue = hue < 0 ? hue + 1 : hue;
    }
    return result;
}

Color mix(const Color& from, const Color& to, double amount, const ColorContext& context) {
    Rgba a = rgbaComponents(from, context);
    Rgba b = rgbaComponents(to, context);
    // Alpha is mixed like the colour channels, and the result is always a fixed rgb colour, even
    // between accent or foreground colours.
    double t = unitOrZero(amount);
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return Color::rgb(lerp(a.red, b.red), lerp(a.green, b.green), lerp(a.blue, b.blue), lerp(a.alpha, b.alpha));
}

Rgba composite(const Rgba& top, const Rgba& bottom) {
    // Source-over blending, with the colour channels weighted by their share of coverage. Example:
    // white at alpha 0.5 over opaque black gives alpha 1 and red 0.5.
    const double a = unitOrZero(top.alpha);
    const double under = unitOrZero(bottom.alpha) * (1 - a);
    const double alpha = a + under;
    // When both layers are fully transparent, all zeros come back instead of a division by zero.
    if (alpha <= 0) return {};
    auto blend = [&](double t, double b) { return (t * a + b * under) / alpha; };
    return {blend(top.red, bottom.red), blend(top.green, bottom.green), blend(top.blue, bottom.blue), alpha};
}

double relativeLuminance(const Rgba& color) {
    // Each sRGB channel is linearised, and alpha takes no part.
    auto linear = [](double c) {
        c = unitOrZero(c);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const Rgba& a, const Rgba& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 offsets bound the ratio: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color legibilityBackdrop(platform::ColorScheme scheme) {
    return scheme == platform::ColorScheme::dark ? Color::grey(0.24) : Color::grey(0.9);
}

namespace {

Rgba backgroundOf(const Color& underlay, const ColorContext& context) {
    // The backdrop is opaque, so the background built here is opaque too.
    return composite(rgbaComponents(underlay, context), rgbaComponents(legibilityBackdrop(context.scheme), context));
}

}  // namespace

double contrastOnBackdrop(const Color& text, const Color& underlay, const ColorContext& context) {
    const Rgba background = backgroundOf(underlay, context);
    // The text is composited first, so its own translucency counts against it.
    return contrastRatio(composite(rgbaComponents(text, context), background), background);
}

Color legibleText(const Color& text, const Color& underlay, const ColorContext& context) {
    // A passing colour is returned untouched, keeping its kind and alpha.
    if (contrastOnBackdrop(text, underlay, context) >= kLegibleContrast) return text;
    const Color toward = context.scheme == platform::ColorScheme::dark ? Color::white() : Color::black();
    // Opaque from here, as it looks: a translucent text would let the surface decide again.
    const Rgba seen = composite(rgbaComponents(text, context), backgroundOf(underlay, context));
    const Color opaque = Color::rgb(seen.red, seen.green, seen.blue);
    // Step 0 would repeat the test just made, so the search starts at 5% and climbs in 5% steps.
    for (int step = 1; step <= 20; ++step) {
        Color moved = mix(opaque, toward, step / 20.0, context);
        if (contrastOnBackdrop(moved, underlay, context) >= kLegibleContrast) return moved;
    }
    // Reached only when no step passed.
    return toward;
}

Color legibleFill(const Color& fill, const Color& text, const ColorContext& context) {
    // The text keeps its alpha when it is composited onto the fill. The fill's own alpha is
    // dropped, and the search always darkens, whatever the scheme.
    const Rgba ink = rgbaComponents(text, context);
    const Rgba base = rgbaComponents(fill, context);
    const Color opaque = Color::rgb(base.red, base.green, base.blue);
    for (int step = 0; step <= 20; ++step) {
        // Step 0 tests the opaque fill as it is; step 4, for example, mixes 20% toward black.
        Color moved = step == 0 ? opaque : mix(opaque, Color::black(), step / 20.0, context);
        const Rgba under = rgbaComponents(moved, context);
        if (contrastRatio(composite(ink, under), under) >= kLegibleContrast) return moved;
    }
    // Reached only when no step passed.
    return Color::black();
}

std::size_t hashValue(const HSBColor& color) {
    // The four fields are hashed in declaration order, matching the defaulted equality.
    std::size_t seed = 0;
    platform::hashCombine(seed, color.hue);
    platform::hashCombine(seed, color.saturation);
    platform::hashCombine(seed, color.brightness);
    platform::hashCombine(seed, color.opacity);
    return seed;
}

platform::json::Json toJson(const HSBColor& color) {
    platform::json::Json json = platform::json::Json::object();
    json["hue"] = color.hue;
    json["saturation"] = color.saturation;
    json["brightness"] = color.brightness;
    json["opacity"] = color.opacity;
    return json;
}

HSBColor hsbColorFromJson(const platform::json::Json& json) {
    using namespace platform::json;
    // Errors name the root, or the member through root.key(key).
    const Path root;
    const Json& object = requireObject(json, root);
    auto number = [&](std::string_view key) { return readDouble(requireMember(object, key, root), root.key(key)); };
    HSBColor color;
    // The members are read one by one in this order, so a decoding error from one stops the
    // reading at that member.
    color.hue = number("hue");
    color.saturation = number("saturation");
    color.brightness = number("brightness");
    color.opacity = number("opacity");
    return color;
}

}  // namespace componentkit
