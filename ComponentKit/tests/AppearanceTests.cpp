/*
 * Links a widget tree's root to a platform::SimulatedSystemAppearance through
 * installSystemAppearance, then checks that reduce-motion, colour scheme and accent changes reach
 * the environment. Scene builds a root, a middle widget that writes a slow motion scale, an
 * adaptive widget carrying the motion-accessible and system-palette modifiers, and content below
 * them that reads through an EnvReader. Each test flips a simulated setting and checks what
 * readers below and outside the modifiers see and how many change notifications fire. Further
 * tests check that the bridge detaches when its root goes and that it drives the root's frame
 * clock.
 */
#include "ComponentKit/Animator.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace componentkit;
using platform::ColorScheme;

namespace {

// A scene root fed by the simulator, an outer motion scale, the two following modifiers, and
// a content widget below them with a reader that counts changes.
struct Scene {
    // The slow scale on middle is what content reads until reduce-motion lets the adaptive
    // modifier below it replace the scale. The reader's callback counts change notifications.
    Scene() {
        installSystemAppearance(&root, appearance);
        EnvScope::on(middle).append(writes::motionScale(slow));
        EnvScope::on(adaptive).append(writes::motionAccessible().then(writes::systemSemanticPalette()));
        reader = new EnvReader(content, [this] { ++changes; });
    }

    template <typename T>
    T read(const EnvKey<T>& key) {
        return reader->read(key);
    }

    // All six slots are 2 s linear curves, so a read of this scale is easy to tell apart from the
    // defaults and from MotionScale::reduced().
    static constexpr MotionScale slow{Animation::linear(2), Animation::linear(2), Animation::linear(2),
                                      Animation::linear(2), Animation::linear(2), Animation::linear(2)};
    platform::SimulatedSystemAppearance appearance;
    QWidget root;
    QWidget* middle = new QWidget(&root);
    QWidget* adaptive = new QWidget(middle);
    QWidget* content = new QWidget(adaptive);
    QWidget* plain = new QWidget(&root);  // under no modifier
    EnvReader* reader = nullptr;
    int changes = 0;
};

}  // namespace

// Reduce-motion swaps the whole scale for MotionScale::reduced() below the adaptive modifier, with
// one notification, while env::motionFast keeps its 0.1 s ease-out. Middle, above the modifier,
// still reads the slow scale, and turning the setting off restores it below.
TEST(SystemAppearance, ReduceMotionSwitchesTheMotionScaleBelowTheModifierOnly) {
    Scene scene;
    EXPECT_EQ(scene.read(env::motionScale), Scene::slow);
    EXPECT_EQ(scene.read(env::motionFast), Animation::easeOut(0.1));

    scene.appearance.setReduceMotion(true);
    EXPECT_EQ(scene.changes, 1);
    EXPECT_EQ(scene.read(env::motionScale), MotionScale::reduced());
    EXPECT_EQ(scene.read(env::motionFast), Animation::easeOut(0.1));
    EXPECT_EQ(Environment::read(scene.middle, env::motionScale), Scene::slow);

    scene.appearance.setReduceMotion(false);
    EXPECT_EQ(scene.read(env::motionScale), Scene::slow);
}

// The root forces the dark palette, but below the system-palette modifier the palette follows the
// simulated scheme, which starts light. Plain, outside the modifier, keeps the root's dark palette
// while the scheme is light. A separate root with only the bridge installed also reads dark, so
// installing the bridge writes no palette of its own there.
TEST(SystemAppearance, ColourSchemeSwitchesThePaletteBelowTheModifierButNotTheDefault) {
    Scene scene;
    EnvScope::on(&scene.root).append(writes::semanticPalette(SemanticPalette::dark()));  // overridden below the modifier
    EXPECT_EQ(scene.read(env::semanticPalette), SemanticPalette::light());

    scene.appearance.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(scene.read(env::semanticPalette), SemanticPalette::dark());
    EXPECT_EQ(scene.changes, 1);

    scene.appearance.setColorScheme(ColorScheme::light);
    EXPECT_EQ(scene.read(env::semanticPalette), SemanticPalette::light());
    EXPECT_EQ(Environment::read(scene.plain, env::semanticPalette), SemanticPalette::dark());

    QWidget bare;
    installSystemAppearance(&bare, scene.appearance);
    EXPECT_EQ(Environment::read(&bare, env::semanticPalette), SemanticPalette::dark());
}

// A red accent at half opacity resolves to red with alpha 0.5 at content. Primary resolves to
// white at 0.85 in dark and to black at 0.85 in light, and a fresh ColorContext is taken after the
// switch.
TEST(SystemAppearance, AccentAndSchemeReachColourResolution) {
    Scene scene;
    scene.appearance.setAccentColor({1, 0, 0});
    scene.appearance.setColorScheme(ColorScheme::dark);
    ColorContext context = ColorContext::at(scene.content);
    EXPECT_EQ(toQColor(Color::accent().opacity(0.5), context), QColor::fromRgbF(1, 0, 0, 0.5));
    EXPECT_EQ(toQColor(Color::primary(), context), QColor::fromRgbF(1, 1, 1, 0.85));

    scene.appearance.setColorScheme(ColorScheme::light);
    EXPECT_EQ(toQColor(Color::primary(), ColorContext::at(scene.content)), QColor::fromRgbF(0, 0, 0, 0.85));
}

// Destroying the root must remove its observer from the simulated appearance, so the later scheme
// change reaches no deleted widget.
TEST(SystemAppearance, TheBridgeStopsListeningWhenItsRootGoes) {
    platform::SimulatedSystemAppearance appearance;
    {
        QWidget root;
        installSystemAppearance(&root, appearance);
    }
    EXPECT_EQ(appearance.observerCount(), 0u);
    appearance.setColorScheme(ColorScheme::dark);  // must not touch the deleted root
}

// The root writes its own ManualFrameClock into the environment. Turning reduce-motion on disables
// that clock's animations, which finishes a running animation at its target at once and drops its
// subscription. Later animations land instantly until the setting is turned off again.
TEST(SystemAppearance, ReduceMotionSwitchesOffTheRootsFrameClock) {
    platform::SimulatedSystemAppearance appearance;
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    installSystemAppearance(&root, appearance);

    Animator running(clock, 0);
    running.animateTo(1, Animation::easeOut(1));
    clock.advance(0.1);
    ASSERT_LT(running.value(), 1);

    appearance.setReduceMotion(true);
    EXPECT_FALSE(clock.animationsEnabled());
    EXPECT_EQ(running.value(), 1);  // finished at once, not at its end
    EXPECT_FALSE(clock.hasSubscribers());

    Animator later(clock, 0);
    later.animateTo(5, Animation::spring(0.5, 0.8));
    EXPECT_EQ(later.value(), 5);

    appearance.setReduceMotion(false);
    later.animateTo(0, Animation::easeOut(1));
    EXPECT_TRUE(later.isAnimating());
}
