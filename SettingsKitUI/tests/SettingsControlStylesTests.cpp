/*
 * Tests the settings-specific control styles. MetallicToggle's size, bound value and spring-driven
 * thumb are checked in a live form, and its look for each state as a pure function. The
 * action-button variants are checked against the library's button styles, and the input field's
 * padding and colours with and without the settings preset.
 */
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsControlStyles.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;

// The toggle writes through a Binding to a local bool, so a click is seen by reading on.
TEST(MetallicToggle, ThumbMovesTenPointsEitherWayOnTheSpring) {
    FormWindow window;
    bool on = false;
    auto* toggle = window.add(new MetallicToggle(Binding<bool>([&] { return on; }, [&](const bool& v) { on = v; })));
    toggle->setText(QStringLiteral("A title that is never shown"));
    window.activate();
    // The size stays 44 × 24 even with text set, because the title is never laid out.
    EXPECT_EQ(toggle->sizeHint(), QSize(44, 24)) << "the title takes no room";
    EXPECT_EQ(toggle->thumbOffset(), -10);
    EXPECT_EQ(toggle->targetLook().trackFill, Color::white(0.1));

    // After the click the bound value and the target look change at once, while thumbOffset moves
    // over several frames on the spring. Only settle() brings it to +10.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(on);
    EXPECT_EQ(toggle->targetLook().trackFill, MetallicToggleStyle::kDefaultOnColor);
    window.clock.advanceFrames(3);
    EXPECT_GT(toggle->thumbOffset(), -10);
    EXPECT_LT(toggle->thumbOffset(), 10) << "moving, not jumping";
    window.settle();
    EXPECT_EQ(toggle->thumbOffset(), 10);

    // A second click reverses both the value and the thumb to −10.
    QTest::mouseClick(toggle, Qt::LeftButton);
    window.settle();
    EXPECT_FALSE(on);
    EXPECT_EQ(toggle->thumbOffset(), -10);
}

// Only the track colour depends on the style; border top goes from 0.15 off to 0.2 on, and border
// bottom and thumb shadow are the same in every case.
TEST(MetallicToggle, LookOfBothStates) {
    const MetallicToggleStyle custom{Color::rgb(0.9, 0.2, 0.1)};
    struct Case {
        const char* name;
        MetallicToggleStyle style;
        bool on;
        Color track;
        double offset;
        Color borderTop;
    };
    const Case cases[] = {
        {"default off", {}, false, Color::white(0.1), -10, Color::white(0.15)},
        {"default on", {}, true, Color::rgb(0.3, 0.85, 0.4), 10, Color::white(0.2)},
        {"custom on", custom, true, Color::rgb(0.9, 0.2, 0.1), 10, Color::white(0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetallicToggleLook look = metallicToggleLook(c.style, c.on);
        EXPECT_EQ(look.trackFill, c.track);
        EXPECT_EQ(look.thumbOffset, c.offset);
        EXPECT_EQ(look.borderTop, c.borderTop);
        EXPECT_EQ(look.borderBottom, Color::white(0.1));
        EXPECT_EQ(look.thumbShadow, (Shadow{Color::black(0.15), 1, 0, 1}));
    }
    EXPECT_EQ(MetallicToggleStyle::kAnimation, Animation::spring(0.2, 0.7, 0));
}

// Both buttons are disabled so the disabled look is compared as well. regular matches the
// library's secondary style and destructive matches destructive.
TEST(SettingsActionButtonStyle, DrawsExactlyAsTheLibrarysButtons) {
    struct Case {
        SettingsActionButtonStyle::Variant variant;
        ComponentButtonStyle library;
    };
    for (const Case& c : {Case{SettingsActionButtonStyle::Variant::regular, ComponentButtonStyle::secondary},
                          Case{SettingsActionButtonStyle::Variant::destructive, ComponentButtonStyle::destructive}}) {
        // A fresh window per case keeps one variant's buttons from sharing layout or environment
        // with the next.
        FormWindow window;
        auto* styled = window.add(new Button(QStringLiteral("Delete")));
        auto* library = window.add(new Button(QStringLiteral("Delete")));
        SettingsActionButtonStyle{c.variant}.apply(styled);
        EnvScope::on(library).append(componentkit::writes::buttonStyle(c.library));
        styled->setEnabled(false);
        library->setEnabled(false);
        EXPECT_EQ(styled->buttonStyle(), c.library);
        EXPECT_EQ(styled->targetLook(), library->targetLook());
    }
}

// outside has no tokens written and shows the defaults: padding 10 by 6, fill 0.05, stroke 0.08.
TEST(SettingsInputField, TakesItsMetricsFromTheTokens) {
    FormWindow window;
    auto* outside = window.add(new SettingsInputField(new QLineEdit));
    auto* themed = new QWidget;
    new QVBoxLayout(themed);
    window.add(themed);
    // The preset and the controlPaddingH override are written on themed before inside is added, so
    // inside reads them when it joins.
    EnvScope::on(themed).append(componentkit::writes::componentPreset(ComponentPreset::settings));
    EnvScope::on(themed).write(env::controlPaddingH, 14.0);
    auto* inside = new SettingsInputField(new QLineEdit);
    themed->layout()->addWidget(inside);
    window.activate();

    const Color primary = Color::primary();
    const SettingsInputFieldLook plain = outside->look();
    EXPECT_EQ(plain.paddingH, 10);
    EXPECT_EQ(plain.paddingV, 6);
    EXPECT_EQ(plain.background,
              (ShapeLook{6, ShapeStyle(primary.opacity(0.05)), StrokeLook{primary.opacity(0.08), 0.8, StrokePlacement::inside}}));
    EXPECT_EQ(plain.font, Font::system(12, FontWeight::regular));
    EXPECT_EQ(plain.textColor, primary.opacity(0.9));
    EXPECT_EQ(outside->layout()->contentsMargins(), QMargins(10, 6, 10, 6));
    EXPECT_FALSE(outside->field()->hasFrame());

    const SettingsInputFieldLook followed = inside->look();
    // The override changes only the horizontal padding to 14, with vertical staying 6. The preset
    // lowers the fill to 0.035, and the layout margins follow the look.
    EXPECT_EQ(followed.paddingH, 14);
    EXPECT_EQ(followed.background.fill, ShapeStyle(primary.opacity(0.035)));
    EXPECT_EQ(inside->layout()->contentsMargins(), QMargins(14, 6, 14, 6));
}
