/*
 * Exercises the colour helpers: hex parsing and formatting, mixing, raw RGBA and HSB reads, the
 * HSBColor record and its JSON coding, and applyIf. It also covers WCAG contrast and compositing,
 * the legibleText and legibleFill adjustments, and the Qt palette that schemePalette builds. Hex
 * parsing is table-driven, with an empty rgb meaning refusal. bytes rounds each component to 0–255
 * so colours compare as integers.
 */
#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/SchemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace componentkit;

namespace {

struct HexCase {
    const char* text;
    std::optional<std::array<int, 3>> rgb;  // nothing: refused
};

// Each channel is scaled by 255 and rounded half away from zero. For example, 0.5 gives 127.5,
// which becomes 128.
std::array<int, 3> bytes(const Color& color) {
    return {int(std::lround(color.red() * 255)), int(std::lround(color.green() * 255)),
            int(std::lround(color.blue() * 255))};
}

}  // namespace

TEST(ColorUtil, HexTextToColour) {
    // The table accepts surrounding whitespace, one '#', either case, and three or six hex digits.
    // Three digits double each one, so "f80" becomes FF 88 00. A sign is accepted only in the
    // six-character form, and a minus only when the value is zero.
    const HexCase cases[] = {
        {"  #AbC\n", std::array{0xAA, 0xBB, 0xCC}},
        {"aabbcc", std::array{0xAA, 0xBB, 0xCC}},
        {"ABCDEF", std::array{0xAB, 0xCD, 0xEF}},
        {"abcdef", std::array{0xAB, 0xCD, 0xEF}},
        {"f80", std::array{0xFF, 0x88, 0x00}},
        {"+12345", std::array{0x01, 0x23, 0x45}},
        {"-00000", std::array{0, 0, 0}},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##abc", std::nullopt},
        {"#abcd", std::nullopt},
        {"#aabbccdd", std::nullopt},
        {"12345g", std::nullopt},
        {"0x1234", std::nullopt},
        {"ab cde", std::nullopt},
        {"#ab cd", std::nullopt},
        {"-00001", std::nullopt},
        {"+ab", std::nullopt},
        {"+ghijk", std::nullopt},
        {"-00", std::nullopt},
        {"+-1234", std::nullopt},
        {"é12345", std::nullopt},
        {"ab\xcc\x81", std::nullopt},  // three user-perceived characters, one of them not a digit
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<Color> color = colorFromHex(c.text);
        // ASSERT stops the test on a mismatch before *c.rgb could be read from an empty optional.
        ASSERT_EQ(color.has_value(), c.rgb.has_value());
        if (!color) continue;
        EXPECT_EQ(bytes(*color), *c.rgb);
        EXPECT_EQ(color->alpha(), 1.0);
        EXPECT_EQ(color->kind(), Color::Kind::rgb);
    }
    // Whitespace, '#', case and the short form all lead to the same colour.
    EXPECT_EQ(colorFromHex("  #AbC\n"), colorFromHex("aabbcc"));
}

TEST(ColorUtil, ColourToHexBoundsEveryComponent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Color color;
        const char* hex;
    } cases[] = {
        {Color::rgb(1, 0.5, 0), "FF8000"},
        {Color::white(), "FFFFFF"},
        {Color::white(0.2), "FFFFFF"},  // alpha never changes the text
        {Color::black(), "000000"},
        {Color::rgb(0.0019, 0.002, 0.998), "0001FE"},
        {Color::rgb(2, -1, 1.0000001), "FF00FF"},
        {Color::rgb(nan, inf, -inf), "00FF00"},
    };
    for (const auto& c : cases) {
        std::string hex = toHex(c.color);
        EXPECT_EQ(hex, c.hex);
        EXPECT_EQ(hex.size(), 6u);
    }
    // Round trip through text.
    EXPECT_EQ(toHex(*colorFromHex("#1a2B3c")), "1A2B3C");
    // The accent resolves through the context.
    EXPECT_EQ(toHex(Color::accent(), ColorContext{platform::ColorScheme::light, {1, 0, 0}}), "FF0000");
}

TEST(ColorUtil, MixBoundsTheAmount) {
    const Color a = Color::rgb(0, 0.2, 1, 0.4);
    const Color b = Color::rgb(1, 0.6, 0, 0.8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double amount;
        Rgba expected;
    } cases[] = {
        {-1, {0, 0.2, 1, 0.4}}, {0, {0, 0.2, 1, 0.4}}, {nan, {0, 0.2, 1, 0.4}},
        {0.5, {0.5, 0.4, 0.5, 0.6}}, {1, {1, 0.6, 0, 0.8}}, {2, {1, 0.6, 0, 0.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        Rgba mixed = rgbaComponents(mix(a, b, c.amount));
        EXPECT_NEAR(mixed.red, c.expected.red, 1e-12);
        EXPECT_NEAR(mixed.green, c.expected.green, 1e-12);
        EXPECT_NEAR(mixed.blue, c.expected.blue, 1e-12);
        EXPECT_NEAR(mixed.alpha, c.expected.alpha, 1e-12);
    }
}

TEST(ColorUtil, ComponentsAreReadUnboundedAndHsbMatchesTheRecordFields) {
    // rgbaComponents does not bound out-of-range components.
    EXPECT_EQ(rgbaComponents(Color::rgb(2, -1, 0.5, 0.3)), (Rgba{2, -1, 0.5, 0.3}));
    Hsba orange = hsbaComponents(Color::rgb(1, 0.5, 0, 1));
    // Hue is a fraction of a full turn, so orange at 30° reads 30/360.
    EXPECT_NEAR(orange.hue, 30.0 / 360.0, 1e-12);
    EXPECT_EQ(orange.saturation, 1);
    EXPECT_EQ(orange.brightness, 1);
    Hsba grey = hsbaComponents(Color::grey(0.4, 0.5));
    EXPECT_EQ(grey, (Hsba{0, 0, 0.4, 0.5}));
    Hsba magenta = hsbaComponents(Color::rgb(1, 0, 1));
    EXPECT_NEAR(magenta.hue, 300.0 / 360.0, 1e-12);
    // Through the record and back.
    HSBColor record{magenta.hue, magenta.saturation, magenta.brightness, magenta.alpha};
    EXPECT_EQ(toHex(record.color()), "FF00FF");
}

TEST(ColorUtil, HsbColorIsCodedInKeyOrderAndKeepsAnyNumber) {
    HSBColor odd{1.5, 0.6, 0.9, -0.2};
    platform::json::Json json = toJson(odd);
    // Keys come out in a fixed order, and out-of-range numbers such as 1.5 and -0.2 are written
    // unchanged.
    EXPECT_EQ(platform::json::dump(json), R"({"hue":1.5,"saturation":0.6,"brightness":0.9,"opacity":-0.2})");
    EXPECT_EQ(hsbColorFromJson(json), odd);
    EXPECT_EQ(std::hash<HSBColor>{}(odd), std::hash<HSBColor>{}(hsbColorFromJson(json)));

    // Decoding accepts keys in any order and ignores unknown ones.
    auto decoded = hsbColorFromJson(platform::json::parse(R"({"opacity":1,"brightness":0.9,"saturation":0.6,"hue":0.58,"x":"y"})"));
    EXPECT_EQ(decoded, (HSBColor{0.58, 0.6, 0.9, 1}));
    // A missing opacity, a string hue or a non-object must each throw DecodingError.
    for (const char* bad : {R"({"hue":0.5,"saturation":0.6,"brightness":0.9})",
                            R"({"hue":"0.5","saturation":0.6,"brightness":0.9,"opacity":1})", "[]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(hsbColorFromJson(platform::json::parse(bad)), platform::json::DecodingError);
    }
}

TEST(ColorUtil, ApplyIfCallsOnlyTheBranchTaken) {
    int calls = 0;
    auto twice = [&calls](int v) {
        ++calls;
        return v * 2;
    };
    // The transform is called only when the condition is true. The optional fourth argument is
    // applied when it is false.
    EXPECT_EQ(applyIf(5, false, twice), 5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(applyIf(5, true, twice), 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(applyIf(5, false, twice, [](int v) { return v - 1; }), 4);
    EXPECT_EQ(calls, 1);
}

TEST(ColorUtil, ContrastIsWcagsRatioOfRelativeLuminances) {
    struct Case {
        Color a, b;
        double ratio;
    };
    // Each ratio is checked both ways round, so the result must not depend on argument order.
    const Case cases[] = {
        {Color::black(), Color::white(), 21.0},
        {Color::white(), Color::white(), 1.0},
        {*colorFromHex("777777"), Color::white(), 4.48},  // the grey that just fails small text
        {*colorFromHex("767676"), Color::white(), 4.54},  // and the one that just passes
        {*colorFromHex("FF9500"), Color::white(), 2.20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toHex(c.a) + " on " + toHex(c.b));
        EXPECT_NEAR(contrastRatio(rgbaComponents(c.a), rgbaComponents(c.b)), c.ratio, 0.01);
        EXPECT_NEAR(contrastRatio(rgbaComponents(c.b), rgbaComponents(c.a)), c.ratio, 0.01);
    }
    // Half-transparent black over white is mid grey; nothing over nothing stays nothing.
    const Rgba grey = composite({0, 0, 0, 0.5}, {1, 1, 1, 1});
    EXPECT_DOUBLE_EQ(grey.red, 0.5);
    EXPECT_DOUBLE_EQ(grey.alpha, 1);
    EXPECT_EQ(composite({}, {}), Rgba{});
}

TEST(ColorUtil, LegibleTextKeepsAReadableColourAndMovesAnotherByTheLeastStep) {
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        const ColorContext colors{scheme};
        SCOPED_TRACE(scheme == platform::ColorScheme::dark ? "dark" : "light");
        for (const Color& text : {Color::systemOrange(), Color::systemGreen(), Color::systemRed(), Color::systemBlue(),
                                  Color::accent(), Color::primary(), Color::secondary(), Color::grey(0.5)}) {
            SCOPED_TRACE(toHex(text, colors));
            // Each colour is tested on a clear underlay and on a 15% tint of itself.
            for (const Color& underlay : {Color::clear(), text.opacity(0.15)}) {
                const Color legible = legibleText(text, underlay, colors);
                EXPECT_GE(contrastOnBackdrop(legible, underlay, colors), kLegibleContrast);
                if (contrastOnBackdrop(text, underlay, colors) >= kLegibleContrast) {
                    // A colour that already reads is returned unchanged.
                    EXPECT_EQ(legible, text);
                    continue;
                }
                // Darker in the light scheme, lighter in the dark one, and no further than needed.
                if (rgbaComponents(text, colors).alpha == 1) {
                    const double moved = relativeLuminance(rgbaComponents(legible, colors));
                    const double before = relativeLuminance(rgbaComponents(text, colors));
                    EXPECT_EQ(scheme == platform::ColorScheme::light, moved < before);
                }
                // Staying below the threshold plus one shows the colour moved no further than
                // needed.
                EXPECT_LT(contrastOnBackdrop(legible, underlay, colors), kLegibleContrast + 1);
            }
        }
    }
}

// White on a tint (the accent under a highlighted entry or a primary button, the update card's
// ends) reads at 4.5:1: the tint darkens by the least step that gets there, and one that reads
// already stays as it is.
TEST(ColorUtil, ALegibleFillCarriesWhiteTextAtWcagsRatio) {
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        const ColorContext colors{scheme};
        for (const Color& tint : {Color::accent(), Color::systemOrange(), Color::systemRed(), Color::systemBlue(),
                                  Color::rgb(0.1, 0.1, 0.4)}) {
            SCOPED_TRACE(toHex(tint, colors));
            // The fill must carry white at kLegibleContrast. A tint that already does must keep
            // its hex value.
            const Color fill = legibleFill(tint, Color::white(), colors);
            const Rgba under = rgbaComponents(fill, colors);
            EXPECT_GE(contrastRatio(rgbaComponents(Color::white(), colors), under), kLegibleContrast);
            if (contrastRatio(rgbaComponents(Color::white(), colors), rgbaComponents(tint, colors)) >= kLegibleContrast)
                EXPECT_EQ(toHex(fill, colors), toHex(tint, colors));
            else
                EXPECT_LT(contrastRatio(rgbaComponents(Color::white(), colors), under), kLegibleContrast + 1);
        }
    }
}

// The palette every Qt widget gets: selected entries (white on the accent) and placeholders read
// at 4.5:1 in both schemes, with the default accent and a pale one.
TEST(SchemePalette, SelectionAndPlaceholdersReadAtWcagsRatio) {
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        for (platform::RgbColor accent : {platform::SystemAppearance::kDefaultAccent, platform::RgbColor{1.0, 0.8, 0.3}}) {
            const QPalette palette = schemePalette(scheme, accent);
            // Alpha is forced to 1, so both palette colours are compared as opaque.
            auto ratio = [](const QColor& a, const QColor& b) {
                return contrastRatio(Rgba{a.redF(), a.greenF(), a.blueF(), 1}, Rgba{b.redF(), b.greenF(), b.blueF(), 1});
            };
            // Selected text on the highlight and placeholder text on the base must both reach
            // kLegibleContrast.
            EXPECT_GE(ratio(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), kLegibleContrast);
            EXPECT_GE(ratio(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Base)), kLegibleContrast);
        }
    }
}
