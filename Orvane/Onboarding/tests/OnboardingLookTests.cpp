/*
 * Checks the onboarding's visual pieces in two ways: pure look functions compared value by value
 * against expected tables, and live widgets driven by a ManualFrameClock. Each widget test writes
 * that clock into its root widget's environment through EnvScope, so animations move only when the
 * test calls advance or runUntilIdle. That lets presentedLook be read partway through a motion and
 * compared with targetLook at its end. The remaining tests cover the welcome feature text and
 * check that the flow background paints opaque and dark under both colour schemes.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/PermissionStep.h"
#include "Orvane/Onboarding/PresetStep.h"
#include "Orvane/Onboarding/ReadyStep.h"
#include "Orvane/Onboarding/WelcomeStep.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QVBoxLayout>

using namespace orvane::onboarding;
using namespace componentkit;
using Palette = OnboardingPalette;
using Style = OnboardingButtonStyle;

namespace {

// Both scales are fixed here, so every look call and the values expected from it use the same
// sizes.
const TypographyScale kType = TypographyScale::standard();
const SpacingScale kSpace = SpacingScale::standard();

}  // namespace

// Each style is checked at rest, pressed and disabled; the state is written as {pressed, enabled},
// as the case names show. The hero style keeps its at-rest look when disabled. The secondary style
// has no fill and shows a press by dropping to opacity 0.72, where the other styles shrink
// instead.
TEST(OnboardingButtonLook, EachStyleByPressedAndEnabled) {
    struct Case {
        const char* name;
        Style style;
        OnboardingButtonState state;
        Color label;
        // std::nullopt means no fill at all, which only the secondary cases expect.
        std::optional<Color> fill;
        double scale;
        double opacity;
    };
    const Case cases[] = {
        {"primary at rest", Style::primary, {false, true}, Color::black(), Color::white(0.92), 1, 1},
        {"primary pressed", Style::primary, {true, true}, Color::black(), Color::white(0.84), 0.985, 1},
        {"primary disabled", Style::primary, {false, false}, Color::black(0.45), Color::white(0.35), 1, 1},
        {"secondary at rest", Style::secondary, {false, true}, Palette::foregroundSubtle, std::nullopt, 1, 1},
        {"secondary pressed", Style::secondary, {true, true}, Palette::foregroundSubtle, std::nullopt, 1, 0.72},
        {"secondary disabled", Style::secondary, {false, false}, Palette::foregroundSubtle, std::nullopt, 1, 1},
        {"grant at rest", Style::permissionGrant, {false, true}, Color::white(), Color::accent().opacity(0.88), 1, 1},
        {"grant pressed", Style::permissionGrant, {true, true}, Color::white(), Color::accent().opacity(0.75), 0.985, 1},
        {"grant disabled", Style::permissionGrant, {false, false}, Color::white(), Color::accent().opacity(0.38), 1, 1},
        {"hero at rest", Style::hero, {false, true}, Color::black(), Color::white(0.92), 1, 1},
        {"hero pressed", Style::hero, {true, true}, Color::black(), Color::white(0.84), 0.97, 1},
        {"hero disabled", Style::hero, {false, false}, Color::black(), Color::white(0.92), 1, 1},
    };
    // SCOPED_TRACE names the failing case, since one table row can fail several of the checks
    // below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingButtonLook look = onboardingButtonLook(c.style, kType, kSpace, c.state);
        EXPECT_EQ(look.labelColor, c.label);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.scale, c.scale);
        EXPECT_EQ(look.opacity, c.opacity);
    }
    // Only the secondary style is outlined; primary and grant span the width; hero is a capsule.
    auto at = [](Style style) { return onboardingButtonLook(style, kType, kSpace, {}); };
    EXPECT_EQ(at(Style::secondary).stroke, (StrokeLook{Palette::borderSubtle, 1}));
    EXPECT_TRUE(at(Style::primary).fillsWidth && at(Style::permissionGrant).fillsWidth);
    EXPECT_FALSE(at(Style::secondary).fillsWidth || at(Style::hero).fillsWidth);
    EXPECT_TRUE(at(Style::hero).capsule);
    EXPECT_EQ(at(Style::hero).font, Font::system(15, FontWeight::semibold));
    EXPECT_EQ(at(Style::hero).paddingH, 24);
    EXPECT_EQ(at(Style::hero).paddingV, 13);
    EXPECT_EQ(at(Style::hero).pressMotion, Animation::easeOut(0.1));
    EXPECT_EQ(at(Style::primary).pressMotion, Animation::easeOut(0.08));
}

// Buttons under root pick up the manual clock from the environment, so the 0.08 s ease-out of the
// primary press can be sampled by hand.
TEST(OnboardingButton, PressEasesOutOverItsDurationAndWidthFollowsTheStyle) {
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* layout = new QVBoxLayout(&root);
    auto* primary = new OnboardingButton(Style::primary, QStringLiteral("Continue"), &root);
    auto* hero = new OnboardingButton(Style::hero, QStringLiteral("Get Started"), &root);
    layout->addWidget(primary);
    layout->addWidget(hero, 0, Qt::AlignHCenter);
    root.resize(600, 200);
    root.show();

    QTest::mousePress(primary, Qt::LeftButton);
    // Half of the 0.08 s duration has passed, so the scale must lie strictly between 1 and the
    // pressed 0.985.
    clock.advance(0.04);
    double midway = primary->presentedLook().scale;
    EXPECT_LT(midway, 1.0);
    EXPECT_GT(midway, 0.985);
    // The full 0.08 s has now passed, so the pressed values are reached exactly.
    clock.advance(0.04);
    EXPECT_EQ(primary->presentedLook().scale, 0.985);
    EXPECT_EQ(primary->presentedLook().fill, Color::white(0.84));
    QTest::mouseRelease(primary, Qt::LeftButton);
    // After release, running the clock until idle must leave presentedLook equal to targetLook,
    // back to the at-rest fill.
    clock.runUntilIdle();
    EXPECT_EQ(primary->presentedLook(), primary->targetLook());
    EXPECT_EQ(primary->presentedLook().fill, Color::white(0.92));

    // The root is 600 wide, so a primary button wider than 500 shows it fills the layout's width.
    // The centre-aligned hero keeps exactly its sizeHint width.
    EXPECT_GT(primary->width(), 500) << "the primary button takes the offered width";
    EXPECT_EQ(hero->width(), hero->sizeHint().width()) << "the hero hugs its padded label";
}

// A current index of 5 or -1 is out of range for 5 dots and highlights none. With a total of 0
// there are no dots at all.
TEST(OnboardingProgressDots, HighlightsTheCurrentDotOnly) {
    struct Case {
        int total;
        int current;
        int wide;  // -1 for none
    };
    const Case cases[] = {{5, 0, 0}, {5, 4, 4}, {5, 5, -1}, {5, -1, -1}, {0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " dots, current " << c.current);
        ProgressDotsLook look = progressDotsLook(c.total, c.current);
        ASSERT_EQ(int(look.dots.size()), c.total);
        EXPECT_EQ(look.spacing, 5);
        for (int i = 0; i < c.total; ++i) {
            // The highlighted dot is 16 wide at white(0.9); every other dot is 5 wide at
            // white(0.2).
            bool on = i == c.wide;
            EXPECT_EQ(look.dots[std::size_t(i)], (DotLook{on ? 16.0 : 5.0, 5, Color::white(on ? 0.9 : 0.2)})) << i;
        }
    }

    // A step change springs: the old dot shrinks while the new one widens.
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* dots = new OnboardingProgressDots(5, 0, &root);
    root.show();
    dots->setCurrent(1);
    // At 0.05 s both dots are expected between the narrow and wide widths, which shows they move
    // at the same time rather than one after the other.
    clock.advance(0.05);
    ProgressDotsLook midway = dots->presentedLook();
    EXPECT_GT(midway.dots[0].width, 5);
    EXPECT_LT(midway.dots[0].width, 16);
    EXPECT_GT(midway.dots[1].width, 5);
    clock.runUntilIdle();
    // Once idle, the widget must match the pure look for current 1 exactly.
    EXPECT_EQ(dots->presentedLook(), progressDotsLook(5, 1));
}

TEST(OnboardingChrome, BadgeChipCardAndPanelLooks) {
    // The badge shows the step's own symbol on muted tones until access is granted. Once granted,
    // it shows a green checkmark.
    PermissionBadgeLook missing = permissionBadgeLook(false, "keyboard.badge.eye");
    EXPECT_EQ(missing.symbol, "keyboard.badge.eye");
    EXPECT_EQ(missing.halo, Palette::foregroundMuted.opacity(0.05));
    EXPECT_EQ(missing.ring, Palette::foregroundMuted.opacity(0.18));
    EXPECT_EQ(missing.symbolColor, Palette::foreground);
    PermissionBadgeLook granted = permissionBadgeLook(true, "keyboard.badge.eye");
    EXPECT_EQ(granted.symbol, "checkmark") << "whatever the step's symbol";
    EXPECT_EQ(granted.halo, Palette::successGreen.opacity(0.1));
    EXPECT_EQ(granted.ring, Palette::successGreen.opacity(0.4));
    EXPECT_EQ(granted.symbolColor, Palette::successGreen);

    // Every chip colour comes from the tint passed in: the label in full, the fill at 0.1 and the
    // stroke at 0.25.
    StatusChipLook chip = statusChipLook(kType, kSpace, kAccessGrantedText, "checkmark.circle.fill", Palette::successGreen);
    EXPECT_EQ(chip.label.color, Palette::successGreen);
    EXPECT_EQ(chip.fill, Palette::successGreen.opacity(0.1));
    EXPECT_EQ(chip.stroke, (StrokeLook{Palette::successGreen.opacity(0.25), 1}));
    EXPECT_EQ(chip.label.font, Font::system(11, FontWeight::semibold));

    // The 0.8 in the tokens is what shows up as the card's stroke width below.
    PresetCardTokens tokens{kSpace, kType, 10, 0.8};
    for (bool selected : {true, false}) {
        // Selection changes the symbol, its colour and the fill opacity (0.9 against 0.45);
        // presetCards()[1] carries no badge.
        PresetCardLook card = presetCardLook(tokens, presetCards()[1], selected);
        EXPECT_EQ(card.symbol, selected ? "checkmark.circle.fill" : "circle");
        EXPECT_EQ(card.symbolColor, selected ? Palette::successGreen : Palette::foregroundMuted);
        EXPECT_EQ(card.background.fill, ShapeStyle(Palette::surface.opacity(selected ? 0.9 : 0.45)));
        EXPECT_EQ(card.background.stroke, (StrokeLook{Palette::borderSubtle, 0.8})) << "the outline never changes";
        EXPECT_FALSE(card.badge);
    }

    // The palette is the dark one, whatever the system's scheme.
    EXPECT_EQ(Palette::foreground, Color::white(0.9));
    EXPECT_EQ(Palette::borderSubtle, Color::white(0.08));
    EXPECT_EQ(panelLook().fill, ShapeStyle(Palette::surfaceCard));
}

// readyContentLook maps progress 0 to fully shown and progress 1 to invisible and raised 14
// points; the midpoint gives opacity 0.5.
TEST(ReadyStep, FarewellFadesAndRisesOnAnEaseInOutCurve) {
    EXPECT_EQ(readyContentLook(0), (ReadyContentLook{1, 0}));
    EXPECT_EQ(readyContentLook(1), (ReadyContentLook{0, -14}));
    EXPECT_NEAR(readyContentLook(0.5).opacity, 0.5, 1e-6);
    EXPECT_LT(easeInOut(0.1), 0.1) << "slow start";
    EXPECT_GT(easeInOut(0.9), 0.9) << "slow end";

    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    std::vector<std::chrono::nanoseconds> scheduled;
    // The scheduler only records the delays it is asked for and never runs the callback, so the
    // test checks just the request.
    auto* ready = new ReadyOnboardingStepView([] {}, [&](platform::Nanoseconds delay, std::function<void()>) {
        scheduled.push_back(delay);
    }, &root);
    // Calling finish twice must schedule the 830 ms delay only once.
    ready->finish();
    ready->finish();
    EXPECT_EQ(scheduled, std::vector<std::chrono::nanoseconds>{std::chrono::milliseconds(830)});
    // The fade takes 0.55 s: 0.275 s is its midpoint, with opacity about 0.5, and a second 0.275 s
    // reaches the end state.
    clock.advance(0.275);
    EXPECT_NEAR(ready->presentedLook().opacity, 0.5, 1e-3);
    clock.advance(0.275);
    EXPECT_EQ(ready->presentedLook(), (ReadyContentLook{0, -14}));
    OnboardingButton* button = ready->getStartedButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->targetLook(), onboardingButtonLook(Style::hero, kType, kSpace, {false, true}))
        << "it stops responding without a disabled look";
}

// The welcome feature details must never mention "bundle", and one of them must describe excluding
// apps by application ID.
TEST(WelcomeStep, TheFeaturesSpeakOfLinuxApplicationsNotBundles) {
    bool mentionsApplications = false;
    for (const WelcomeFeature& feature : welcomeFeatures()) {
        EXPECT_EQ(feature.detail.find("bundle"), std::string::npos) << feature.detail;
        mentionsApplications |= feature.detail == "Exclude specific apps by application ID.";
    }
    EXPECT_TRUE(mentionsApplications);
}

// The background is rendered over solid red under both schemes. A dark centre pixel whose red
// equals its green shows that the background is opaque and that none of the red shows through.
TEST(OnboardingChrome, TheWindowBackgroundIsDarkInEitherSchemeWithNothingBehindItShowing) {
    for (platform::ColorScheme scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        QWidget root;
        EnvScope::on(&root).write(env::colorScheme, scheme);
        auto* background = new OnboardingFlowBackground(&root);
        background->resize(40, 40);
        QImage image(background->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 0, 0));
        background->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor pixel = image.pixelColor(20, 20);
        EXPECT_LT(pixel.lightness(), 40);
        EXPECT_EQ(pixel.red(), pixel.green()) << "nothing of the red behind";
    }
}
