/*
 * Tests the theme value types: spacing and typography scales with their scaled and with helpers,
 * the three density presets, motion and shadow scales, HSB and RGB colours, the semantic and
 * visualization palettes, and the AppTheme that bundles them. Equality compares field by field
 * with plain double comparison, so a NaN field makes a value unequal to itself, as several tests
 * check. The helpers steps and sizes flatten a scale into a vector. A whole scale is then compared
 * in one assertion, and a failure prints every step.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/DensityScale.h"
#include "ComponentKit/VisualizationPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace componentkit;

namespace {

// Steps run from nano to xxl, and sizes from display to micro, so vector positions match the
// expected lists below.
std::vector<double> steps(const SpacingScale& s) { return {s.nano, s.xs, s.sm, s.md, s.lg, s.xl, s.xxl}; }
std::vector<double> sizes(const TypographyScale& t) {
    return {t.displaySize, t.titleSize, t.headlineSize, t.bodySize, t.labelSize, t.captionSize, t.microSize};
}

}  // namespace

TEST(SpacingScale, ScaledRoundsEachStepToTheNearestHalfPointAwayFromZeroOnTies) {
    // For sm, 8 x 1.1 = 8.8, doubled is 17.6, which rounds to 18, giving 9. For xs, 4 x 1.1 = 4.4,
    // doubled is 8.8, which rounds to 9, giving 4.5.
    EXPECT_EQ(steps(SpacingScale::standard().scaled(1.1)), (std::vector<double>{2, 4.5, 9, 13, 17.5, 26.5, 35}));
    // xs: 4 x 0.3125 = 1.25, doubled 2.5, rounds up to 3, so 1.5.
    EXPECT_EQ(steps(SpacingScale::standard().scaled(0.3125)), (std::vector<double>{0.5, 1.5, 2.5, 4, 5, 7.5, 10}));
    // Ties round away from zero, so negative factors mirror the positive ones. For xs, -1.25
    // doubles to -2.5, rounds to -3, and gives -1.5, not -1.
    EXPECT_EQ(steps(SpacingScale::standard().scaled(-0.3125)), (std::vector<double>{-0.5, -1.5, -2.5, -4, -5, -7.5, -10}));
    EXPECT_EQ(steps(SpacingScale::standard().scaled(0)), std::vector<double>(7, 0.0));
}

TEST(SpacingScale, WithReplacesOnlyTheGivenSteps) {
    // Fields not named in the braces keep their standard value, so an empty brace list yields a
    // scale equal to the standard one.
    SpacingScale changed = SpacingScale::standard().with({.md = 10});
    EXPECT_EQ(steps(changed), (std::vector<double>{2, 4, 8, 10, 16, 24, 32}));
    EXPECT_EQ(SpacingScale::standard().with({}), SpacingScale::standard());
}

TEST(TypographyScale, ScalingChangesSizesAndKeepsWeights) {
    TypographyScale scaled = TypographyScale::standard().scaled(1.2);
    // Body 13 x 1.2 = 15.6, doubled is 31.2, which rounds to 31, giving 15.5. Display 28 x 1.2 =
    // 33.6 becomes 33.5 the same way.
    EXPECT_EQ(sizes(scaled), (std::vector<double>{33.5, 20.5, 18, 15.5, 14.5, 13, 12}));
    TypographyScale weights = TypographyScale::standard();
    // Zeroing every size on both sides leaves only the non-size fields, such as the weights, to
    // compare. Equality then shows that scaling left those fields unchanged.
    weights.displaySize = weights.titleSize = weights.headlineSize = 0;
    weights.bodySize = weights.labelSize = weights.captionSize = weights.microSize = 0;
    TypographyScale scaledWeights = scaled.with({0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(scaledWeights, weights);
    EXPECT_EQ(TypographyScale::standard().with({.bodySize = 14}).bodySize, 14);
    EXPECT_EQ(TypographyScale::standard().with({}), TypographyScale::standard());

    TypographyScale heavier = TypographyScale::standard();
    // Changing a single weight breaks equality, so weights take part in comparison.
    heavier.microWeight = FontWeight::bold;
    EXPECT_NE(heavier, TypographyScale::standard());
}

TEST(TypographyScale, FontsUseTheRoleSizeAndTheMonospacedOnesAreMedium) {
    const TypographyScale t = TypographyScale::standard();
    EXPECT_EQ(t.labelFont(), Font::system(12, FontWeight::medium));
    EXPECT_EQ(t.bodyFont(), Font::system(13, FontWeight::regular));
    // The monospaced body font keeps the body size of 13 but uses the medium weight instead of
    // regular.
    EXPECT_EQ(t.monospacedBodyFont(), Font::system(13, FontWeight::medium, FontDesign::monospaced));
    EXPECT_EQ(t.displayFont(), Font::system(28, FontWeight::semibold));
}

TEST(DensityScale, EachCaseNamesItsPairOfReadyScales) {
    ASSERT_EQ(kAllDensities.size(), 3u);
    EXPECT_EQ(kAllDensities.front(), DensityScale::compact);
    EXPECT_EQ(spacingOf(DensityScale::compact).sm, 4);
    EXPECT_EQ(typographyOf(DensityScale::compact).displaySize, 22);
    EXPECT_EQ(spacingOf(DensityScale::standard), SpacingScale::standard());
    EXPECT_EQ(spacingOf(DensityScale::relaxed).xxl, 56);
    EXPECT_EQ(typographyOf(DensityScale::relaxed).titleSize, 24);
}

TEST(MotionAndShadowScales, ReadyValuesRelateAsDocumented) {
    MotionScale reduced = MotionScale::reduced();
    // Every animation in the reduced scale equals its standard animation, so reduced motion has a
    // single timing.
    for (const Animation& a : {reduced.fast, reduced.spring, reduced.ultraFast, reduced.snappy, reduced.interactive}) {
        EXPECT_EQ(a, reduced.standard);
    }
    EXPECT_NE(MotionScale::standardScale(), reduced);

    // Every level checked in the flat shadow scale is the none shadow, whose colour is fully
    // transparent.
    for (const Shadow& level : {ShadowScale::flat().none, ShadowScale::flat().xs, ShadowScale::flat().xl}) {
        EXPECT_EQ(level, Shadow::none());
    }
    EXPECT_EQ(Shadow::none().color.alpha(), 0);
    EXPECT_EQ(Shadow::medium(), ShadowScale::standard().md);
    EXPECT_EQ(Shadow::small(), ShadowScale::standard().sm);
    Shadow lower = Shadow::medium();
    lower.y = 9;
    EXPECT_NE(lower, Shadow::medium());
    // Equal shadows must hash alike so that they can serve as keys in unordered containers.
    EXPECT_EQ(std::hash<Shadow>{}(Shadow::medium()), std::hash<Shadow>{}(ShadowScale::standard().md));
}

TEST(Shadow, GlowMultipliesTheColoursOpacity) {
    // glow keeps the colour and multiplies its alpha by 0.3. Opaque red gives 0.3, and
    // half-transparent red gives 0.5 x 0.3 = 0.15.
    EXPECT_EQ(Shadow::glow(Color::rgb(1, 0, 0)), (Shadow{Color::rgb(1, 0, 0, 0.3), 8, 0, 0}));
    EXPECT_DOUBLE_EQ(Shadow::glow(Color::rgb(1, 0, 0, 0.5)).color.alpha(), 0.15);
}

TEST(Color, HueWrapsAndOpacityMultiplies) {
    Color red = Color::hsb(0, 1, 1);
    EXPECT_EQ(red, Color::rgb(1, 0, 0));
    // Hue wraps at 1, so a hue of 1.0 gives red like 0. A hue of 1.5 gives the same colour as 0.5,
    // which is cyan.
    EXPECT_EQ(Color::hsb(1.0, 1, 1), red);
    Color cyan = Color::hsb(0.5, 1, 1);
    EXPECT_DOUBLE_EQ(cyan.green(), 1);
    EXPECT_DOUBLE_EQ(cyan.blue(), 1);
    EXPECT_DOUBLE_EQ(cyan.red(), 0);
    EXPECT_EQ(Color::hsb(1.5, 1, 1), cyan);
    // opacity multiplies the current alpha instead of replacing it, so two halvings end at 0.25.
    EXPECT_DOUBLE_EQ(Color::accent().opacity(0.5).opacity(0.5).alpha(), 0.25);
    Color undefined = Color::hsb(std::nan(""), 1, 1);
    // A NaN hue yields a colour that is unequal even to itself.
    EXPECT_NE(undefined, undefined);
}

TEST(SemanticPalette, VariantsDifferButShareTheStatusColours) {
    const SemanticPalette dark = SemanticPalette::dark();
    const SemanticPalette light = SemanticPalette::light();
    // The two variants differ overall, but the success, warning and destructive colours are
    // shared.
    EXPECT_NE(dark, light);
    EXPECT_EQ(dark.success, light.success);
    EXPECT_EQ(dark.warning, light.warning);
    EXPECT_EQ(dark.destructive, light.destructive);
    EXPECT_EQ(dark.success, Color::rgb(0.2, 0.78, 0.35));
    EXPECT_EQ(dark.accentSurface, Color::accent().opacity(0.1));
    EXPECT_EQ(light.borderFocus, Color::accent().opacity(0.6));
}

TEST(VisualizationPalette, ColorAtTakesAnyIntegerModuloEight) {
    struct Case {
        std::int64_t index;
        std::size_t position;
    };
    // The result is never negative: -1 and -9 both land on 7. INT64_MIN is a multiple of 8 and
    // gives 0, and INT64_MAX gives 7, with no overflow from negation.
    const Case cases[] = {{0, 0}, {7, 7}, {-1, 7}, {-9, 7}, {8, 0}, {-8, 0}, {9, 1},
                          {std::numeric_limits<std::int64_t>::min(), 0},
                          {std::numeric_limits<std::int64_t>::max(), 7}};
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the failing index to the message, since the case struct has no label.
        SCOPED_TRACE(c.index);
        EXPECT_EQ(visualization::colorAt(c.index), visualization::kColors[c.position]);
    }
    EXPECT_EQ(visualization::colorAt(0), Color::rgb(0.2, 0.52, 1.0));
    EXPECT_EQ(visualization::colorAt(-1), Color::rgb(1.0, 0.3, 0.3));
}

TEST(VisualizationPalette, ColorMapNumbersKeysInOrderAndTheFirstOfADuplicateWins) {
    EXPECT_TRUE(visualization::colorMap(std::vector<std::string>{}).empty());

    std::vector<std::string> nine{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // The ninth key, "i" at position 8, wraps round to the colour of the first key.
    auto map = visualization::colorMap(nine);
    EXPECT_EQ(map.size(), 9u);
    EXPECT_EQ(map.at("i"), map.at("a"));
    EXPECT_EQ(map.at("c"), visualization::colorAt(2));

    // The repeated 5 keeps the colour of its first position, 0, and the map holds one entry per
    // distinct key.
    auto duplicated = visualization::colorMap(std::vector<int>{5, 6, 5});
    EXPECT_EQ(duplicated.size(), 2u);
    EXPECT_EQ(duplicated.at(5), visualization::colorAt(0));
}

TEST(AppTheme, EqualityComparesEveryFieldIncludingNaN) {
    const AppTheme standard = AppTheme::standard();
    AppTheme copy = standard;
    EXPECT_EQ(copy, standard);
    EXPECT_NE(standard, AppTheme::light());
    EXPECT_NE(standard, AppTheme::accessible());

    AppTheme presetOnly = standard;
    // Setting only the preset does not reproduce the dense theme, so the dense theme also differs
    // in other fields.
    presetOnly.preset = ComponentPreset::dense;
    EXPECT_NE(presetOnly, AppTheme::dense());

    AppTheme undefined = standard;
    // One NaN spacing step is enough to make the whole theme unequal to itself.
    undefined.spacing.md = std::nan("");
    EXPECT_FALSE(undefined == undefined);

    AppTheme slower = standard;
    slower.motion.snappy.response = 0.3;
    EXPECT_NE(slower, standard);
}
