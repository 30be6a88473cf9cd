/*
 * Checks the pure functions that turn a button style, a token set and a ButtonState into a
 * ButtonLook, and that choose the animation curves for a state change through buttonMotion. The
 * tests are table-driven. Each row pairs a style with a named state and an expected channels
 * string, so a failure message names both. Colours, strokes, fonts, paddings and radii are
 * compared field by field against default tokens. Changed tokens then show where the tint and the
 * corner-radius cap take effect. curveName reduces each optional curve to a word by comparing it
 * with the two motion tokens.
 */
#include "ComponentKit/Buttons/ButtonStyle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace componentkit;
using Style = ComponentButtonStyle;

namespace {

// The name is used only in failure messages. The state is what the look functions receive.
struct NamedState {
    const char* name;
    ButtonState state;
};

// Any field left out of a designated initialiser keeps its ButtonState default, so kRest is the
// default-constructed state. Designated initialisers must follow member order, so pressed, hovered
// and enabled are written in that order.
const NamedState kRest{"rest", {}};
const NamedState kHovered{"hovered", {.hovered = true}};
const NamedState kPressed{"pressed", {.pressed = true}};
const NamedState kPressedHovered{"pressed+hovered", {.pressed = true, .hovered = true}};
const NamedState kDisabled{"disabled", {.enabled = false}};
const NamedState kDisabledHovered{"disabled+hovered", {.hovered = true, .enabled = false}};
const NamedState kLoading{"loading", {.loading = true}};

// The animated and switched numbers of a look, on one line.
std::string channels(const ButtonLook& look) {
    // ostringstream prints doubles with six significant digits, so 0.85 prints as "0.85". Fill
    // opacity appears only when the look has a fill, and the spinner only when spinnerScale is
    // set. "no-clicks" appears only when clicks are refused. So label-only styles and non-loading
    // looks give shorter strings; a loading primary ends "label 0 spinner 0.6 no-clicks".
    std::ostringstream out;
    out << "opacity " << look.opacity << " scale " << look.scale;
    if (look.fill) out << " fill " << look.fillOpacity;
    out << " content " << look.contentOpacity << " label " << look.labelOpacity;
    if (look.spinnerScale) out << " spinner " << *look.spinnerScale;
    if (!look.acceptsClicks) out << " no-clicks";
    return out.str();
}

// This is one row of the state table. The expected field holds the exact channels string for that
// style and state.
struct LookCase {
    Style style;
    NamedState state;
    std::string expected;
};

// An empty curve means the change lands without animation. Any curve equal to neither token prints
// "other", which no expected row contains, so an unexpected curve fails the comparison.
std::string curveName(const std::optional<Animation>& curve, const ButtonTokens& tokens) {
    if (!curve) return "at once";
    if (*curve == tokens.motionFast) return "fast";
    if (*curve == tokens.motionInteractive) return "interactive";
    return "other";
}

}  // namespace

TEST(ButtonLook, EachStyleInEachState) {
    const ButtonTokens tokens;
    // Across the filled styles, pressing always gives scale 0.97 and only the fill opacity
    // differs. Pressed+hovered matches pressed, and loading keeps the fill while swapping the
    // label for a 0.6 spinner.
    const LookCase cases[] = {
        {Style::primary, kRest, "opacity 1 scale 1 fill 1 content 1 label 1"},
        {Style::primary, kHovered, "opacity 1 scale 1 fill 0.85 content 1 label 1"},
        {Style::primary, kPressed, "opacity 1 scale 0.97 fill 0.75 content 1 label 1"},
        {Style::primary, kPressedHovered, "opacity 1 scale 0.97 fill 0.75 content 1 label 1"},
        {Style::primary, kDisabled, "opacity 0.5 scale 1 fill 1 content 1 label 1"},
        {Style::primary, kLoading, "opacity 1 scale 1 fill 1 content 1 label 0 spinner 0.6 no-clicks"},

        {Style::secondary, kRest, "opacity 1 scale 1 fill 0.08 content 1 label 1"},
        {Style::secondary, kHovered, "opacity 1 scale 1 fill 0.11 content 1 label 1"},
        {Style::secondary, kPressed, "opacity 1 scale 0.97 fill 0.14 content 1 label 1"},
        {Style::secondary, kPressedHovered, "opacity 1 scale 0.97 fill 0.14 content 1 label 1"},
        {Style::secondary, kDisabled, "opacity 0.5 scale 1 fill 0.08 content 1 label 1"},
        {Style::secondary, kLoading, "opacity 1 scale 1 fill 0.08 content 1 label 0 spinner 0.6 no-clicks"},

        {Style::destructive, kRest, "opacity 1 scale 1 fill 0.08 content 1 label 1"},
        {Style::destructive, kHovered, "opacity 1 scale 1 fill 0.12 content 1 label 1"},
        {Style::destructive, kPressed, "opacity 1 scale 0.97 fill 0.18 content 1 label 1"},
        {Style::destructive, kPressedHovered, "opacity 1 scale 0.97 fill 0.18 content 1 label 1"},
        {Style::destructive, kDisabled, "opacity 0.5 scale 1 fill 0.08 content 1 label 1"},
        {Style::destructive, kLoading, "opacity 1 scale 1 fill 0.08 content 1 label 0 spinner 0.6 no-clicks"},

        // The label-only looks ignore loading.
        {Style::link, kRest, "opacity 0.85 scale 1 content 1 label 1"},
        {Style::link, kHovered, "opacity 1 scale 1 content 1 label 1"},
        {Style::link, kPressed, "opacity 0.55 scale 1 content 1 label 1"},
        {Style::link, kPressedHovered, "opacity 0.55 scale 1 content 1 label 1"},
        {Style::link, kDisabled, "opacity 0.4 scale 1 content 1 label 1"},
        {Style::link, kDisabledHovered, "opacity 0.4 scale 1 content 1 label 1"},
        {Style::link, kLoading, "opacity 0.85 scale 1 content 1 label 1"},

        // Disabled cosmetic: 0.72 or 1.0 inside the outer 0.5, so 0.36 and 0.5 in effect.
        {Style::cosmetic, kRest, "opacity 1 scale 1 content 0.72 label 1"},
        {Style::cosmetic, kHovered, "opacity 1 scale 1 content 1 label 1"},
        {Style::cosmetic, kPressed, "opacity 1 scale 0.97 content 0.72 label 1"},
        {Style::cosmetic, kPressedHovered, "opacity 1 scale 0.97 content 1 label 1"},
        {Style::cosmetic, kDisabled, "opacity 0.5 scale 1 content 0.72 label 1"},
        {Style::cosmetic, kDisabledHovered, "opacity 0.5 scale 1 content 1 label 1"},
        {Style::cosmetic, kLoading, "opacity 1 scale 1 content 0.72 label 1"},

        // A press replaces the hover scale; hover still counts while disabled.
        {Style::scale, kRest, "opacity 1 scale 1 content 1 label 1"},
        {Style::scale, kHovered, "opacity 1 scale 1.02 content 1 label 1"},
        {Style::scale, kPressed, "opacity 1 scale 0.94 content 1 label 1"},
        {Style::scale, kPressedHovered, "opacity 1 scale 0.94 content 1 label 1"},
        {Style::scale, kDisabled, "opacity 0.5 scale 1 content 1 label 1"},
        {Style::scale, kDisabledHovered, "opacity 0.5 scale 1.02 content 1 label 1"},
        {Style::scale, kLoading, "opacity 1 scale 1 content 1 label 1"},
    };
    // Every row uses default tokens. The streamed style and state name identify which row of the
    // long table failed.
    for (const LookCase& c : cases) {
        EXPECT_EQ(channels(buttonLook(c.style, tokens, c.state.state)), c.expected)
            << nameOf(c.style) << " " << c.state.name;
    }
}

TEST(ButtonLook, ColoursStrokesFontsAndPaddingsWithTheDefaultTokens) {
    const ButtonTokens tokens;
    const Font label = Font::system(12, FontWeight::medium);
    const Font body = Font::system(13, FontWeight::regular);
    // padding holds the horizontal value first and the vertical value second, matching paddingH
    // and paddingV below.
    struct Case {
        Style style;
        std::optional<Color> fill;
        std::optional<StrokeLook> stroke;
        Color labelColor;
        Font font;
        double padding[2];
        double radius;
    };
    const Case cases[] = {
        {Style::primary, Color::accent(), StrokeLook{Color::accent().opacity(0.3), 0.8}, Color::white(), label, {10, 6}, 8},
        {Style::secondary, Color::primary(), StrokeLook{Color::primary().opacity(0.1), 0.8},
         Color::primary().opacity(0.88), label, {10, 6}, 8},
        {Style::destructive, Color::systemRed(), StrokeLook{Color::systemRed().opacity(0.22), 0.8},
         Color::systemRed().opacity(0.95), label, {10, 6}, 8},
        {Style::link, std::nullopt, std::nullopt, Color::accent(), body, {0, 0}, 0},
        {Style::cosmetic, std::nullopt, std::nullopt, Color::primary(), label, {0, 0}, 0},
        {Style::scale, std::nullopt, std::nullopt, Color::primary(), body, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.style));
        // An empty ButtonState is the rest state, so these are the resting colours and metrics.
        ButtonLook look = buttonLook(c.style, tokens, {});
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.stroke, c.stroke);
        // Placement is checked apart from the equality above, and only for styles that draw a
        // stroke.
        if (look.stroke) { EXPECT_EQ(look.stroke->placement, StrokePlacement::inside); }
        EXPECT_EQ(look.labelColor, c.labelColor);
        EXPECT_EQ(look.labelFont, c.font);
        EXPECT_EQ(look.paddingH, c.padding[0]);
        EXPECT_EQ(look.paddingV, c.padding[1]);
        EXPECT_EQ(look.cornerRadius, c.radius);
    }

    // The tint reaches the primary fill and stroke, and the link label.
    ButtonTokens tinted;
    // Only tintColor changes. The primary fill and stroke follow it, and so does the link label,
    // while the secondary fill stays on the primary colour.
    tinted.tintColor = Color::systemOrange();
    EXPECT_EQ(buttonLook(Style::primary, tinted, {}).fill, Color::systemOrange());
    EXPECT_EQ(buttonLook(Style::primary, tinted, {}).stroke->color, Color::systemOrange().opacity(0.3));
    EXPECT_EQ(buttonLook(Style::link, tinted, {}).labelColor, Color::systemOrange());
    EXPECT_EQ(buttonLook(Style::secondary, tinted, {}).fill, Color::primary());
}

TEST(ButtonLook, TheFilledRadiusNeverExceedsTheCap) {
    // Each pair is a requested radius and the expected result. With default tokens, 10, 12 and 100
    // all come back as 8, while 6 passes through unchanged.
    const std::pair<double, double> radii[] = {{6, 6}, {10, 8}, {12, 8}, {100, 8}};
    for (Style style : {Style::primary, Style::secondary, Style::destructive}) {
        for (auto [cornerRadius, expected] : radii) {
            // Fresh tokens are made each time, so one radius never leaks into the next case.
            ButtonTokens tokens;
            tokens.cornerRadius = cornerRadius;
            EXPECT_EQ(buttonLook(style, tokens, {}).cornerRadius, expected) << nameOf(style) << " " << cornerRadius;
        }
    }
    // Raising cornerRadiusCap to 20 lets 12 through unchanged. This shows the limit is read from
    // the tokens.
    ButtonTokens raisedCap;
    raisedCap.cornerRadius = 12;
    raisedCap.cornerRadiusCap = 20;
    EXPECT_EQ(buttonLook(Style::primary, raisedCap, {}).cornerRadius, 12);
}

TEST(ButtonLook, PressAndHoverPickTheirCurvesAndEnablingIsOutsideThem) {
    ButtonTokens tokens;
    // Two distinct curves let curveName tell fast from interactive in each result.
    tokens.motionFast = Animation::easeOut(0.3);
    tokens.motionInteractive = Animation::spring(0.5, 0.5);
    struct Case {
        NamedState from;
        NamedState to;
        const char* filledAndCosmetic;  // inner / outer
        const char* link;
        const char* scale;
    };
    // Hover moves the inner layer on the interactive curve, and presses move it on the fast one.
    // Disabling switches filled and cosmetic looks at once but fades the outer layer of link and
    // scale on the fast curve. Loading never animates.
    const Case cases[] = {
        {kRest, kHovered, "interactive / at once", "at once / fast", "interactive / at once"},
        {kHovered, kPressedHovered, "fast / at once", "at once / fast", "fast / at once"},
        // A release under the pointer springs back to the hover scale.
        {kPressedHovered, kHovered, "fast / at once", "at once / fast", "interactive / at once"},
        {kRest, kPressedHovered, "fast / at once", "at once / fast", "fast / at once"},
        {kRest, kDisabled, "at once / at once", "at once / fast", "at once / fast"},
        {kRest, kLoading, "at once / at once", "at once / at once", "at once / at once"},
    };
    // The lambda captures tokens by reference, so it sees the two curves set above.
    auto describe = [&tokens](Style style, const NamedState& from, const NamedState& to) {
        ButtonMotion motion = buttonMotion(style, tokens, from.state, to.state);
        return curveName(motion.inner, tokens) + " / " + curveName(motion.outer, tokens);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from.name) + " -> " + c.to.name);
        // These four styles are expected to agree on every transition, so they share one column of
        // the table.
        for (Style style : {Style::primary, Style::secondary, Style::destructive, Style::cosmetic}) {
            EXPECT_EQ(describe(style, c.from, c.to), c.filledAndCosmetic) << nameOf(style);
        }
        EXPECT_EQ(describe(Style::link, c.from, c.to), c.link);
        EXPECT_EQ(describe(Style::scale, c.from, c.to), c.scale);
    }
}
