/*
 * Checks ControlStatusBadge's look as it is read from the environment. The capsule's fill and
 * border opacities are three times the fill and border tokens, and the border is drawn inside at
 * the border width. The paddings and the gap come from the spacing scale. The label colour stays
 * legible on the fill in light and dark schemes and keeps the tint where the tint already reads. A
 * symbol widens the badge by its size plus the gap, and later token writes resize badges that
 * already exist.
 */
#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ControlStatusBadge.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"

#include <gtest/gtest.h>

using namespace componentkit;

namespace {

// The tint for the first tests; its red channel of 0.2 shows the fill keeps the tint's colour and
// changes only its alpha.
const Color kGreen = Color::rgb(0.2, 0.78, 0.35);

}  // namespace

TEST(StatusBadge, FillAndBorderAreThreeTimesTheTokensUnderEachPreset) {
    struct Case {
        const char* name;
        EnvChain writes;
        double fill;
        double border;
        double borderWidth;
        double paddingH;
        double paddingV;
    };
    // The settings preset gives 3 × 0.035 = 0.105. Own tokens of 0.1 and 0.2 give 0.3 and 0.6, and
    // the compact scale gives paddings of 4 and 2.
    const std::vector<Case> cases = {
        {"default tokens", EnvChain(), 0.15, 0.24, 0.8, 8, 4},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), 0.105, 0.24, 0.8, 8, 4},
        {"own tokens",
         EnvChain().write(env::fillOpacity, 0.1).write(env::borderOpacity, 0.2).write(env::borderWidth, 2.0).write(
             env::spacing, SpacingScale::compact()),
         0.3, 0.6, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        // The writes are in place before the badge is built, so its first look already uses them.
        EnvScope::on(&root).append(c.writes);
        auto* badge = new ControlStatusBadge("Granted", kGreen, std::nullopt, &root);
        const StatusBadgeLook look = badge->look();
        ASSERT_TRUE(look.capsule.fill && look.capsule.fill->color());
        EXPECT_DOUBLE_EQ(look.capsule.fill->color()->alpha(), c.fill);
        EXPECT_EQ(look.capsule.fill->color()->red(), 0.2);
        ASSERT_TRUE(look.capsule.stroke);
        EXPECT_DOUBLE_EQ(look.capsule.stroke->color.alpha(), c.border);
        EXPECT_EQ(look.capsule.stroke->width, c.borderWidth);
        EXPECT_EQ(look.capsule.stroke->placement, StrokePlacement::inside);
        EXPECT_EQ(look.paddingH, c.paddingH);
        EXPECT_EQ(look.paddingV, c.paddingV);
        EXPECT_EQ(look.gap, c.paddingV);  // the xs step, as the vertical padding
        EXPECT_EQ(look.label.text, "Granted");
        EXPECT_EQ(look.label.font, Font::system(11, FontWeight::medium));
    }
}

TEST(StatusBadge, ItsTextReadsAtFourAndAHalfToOneInBothSchemesAndKeepsATintThatReads) {
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == platform::ColorScheme::dark ? "dark" : "light");
        for (const Color& tint : {kGreen, Color::systemGreen(), Color::systemOrange(), Color::systemRed(),
                                  Color::secondary(), Color::accent()}) {
            QWidget root;
            EnvScope::on(&root).write(env::colorScheme, scheme);
            auto* badge = new ControlStatusBadge("Needs Access", tint, "exclamationmark.triangle.fill", &root);
            const StatusBadgeLook look = badge->look();
            // The label must reach kLegibleContrast against the fill. Where the tint itself
            // reaches it, the label keeps the tint unchanged, and the symbol always takes the
            // label's colour.
            const ColorContext colors{scheme};
            SCOPED_TRACE(toHex(tint, colors));
            const Color fill = *look.capsule.fill->color();
            EXPECT_GE(contrastOnBackdrop(look.label.color, fill, colors), kLegibleContrast);
            EXPECT_EQ(look.symbolColor, look.label.color);
            if (contrastOnBackdrop(tint, fill, colors) >= kLegibleContrast) {
                EXPECT_EQ(look.label.color, tint);
            }
        }
    }
    // The orange that read at about 2:1 on the light scheme's cards is darkened, not replaced.
    QWidget root;
    auto* orange = new ControlStatusBadge("Not Granted", Color::systemOrange(), std::nullopt, &root);
    // The badge uses the default scheme here; the darkened orange keeps its hue within 0.02 but
    // falls below 0.8 brightness.
    const Hsba hue = hsbaComponents(orange->look().label.color);
    EXPECT_NEAR(hue.hue, hsbaComponents(Color::systemOrange()).hue, 0.02);
    EXPECT_LT(hue.brightness, 0.8);
}

TEST(StatusBadge, ASymbolTakesRoomBeforeTheTextAndTokenChangesResizeTheBadge) {
    QWidget root;
    auto* plain = new ControlStatusBadge("Karabiner Detected", Color::systemOrange(), std::nullopt, &root);
    auto* withSymbol = new ControlStatusBadge("Karabiner Detected", Color::systemOrange(), "exclamationmark.triangle.fill",
                                              &root);
    EXPECT_FALSE(plain->look().symbol.has_value());
    EXPECT_EQ(withSymbol->look().symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(withSymbol->look().symbolFont, Font::system(10, FontWeight::semibold));
    // The symbol adds its 10-point size plus the 4-point xs gap, so 14.
    EXPECT_EQ(withSymbol->sizeHint().width() - plain->sizeHint().width(), 10 + 4);

    const QSize standard = plain->sizeHint();
    EnvScope::on(&root).write(env::spacing, SpacingScale::relaxed());  // sm 12, xs 6
    // Both paddings grow on each side: horizontally 8 to 12, so 2 × 4 wider, and vertically 4 to
    // 6, so 2 × 2 taller.
    EXPECT_EQ(plain->sizeHint().width() - standard.width(), 2 * (12 - 8));
    EXPECT_EQ(plain->sizeHint().height() - standard.height(), 2 * (6 - 4));
}
