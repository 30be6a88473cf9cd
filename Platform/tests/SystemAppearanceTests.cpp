/*
 * Tests the simulated system appearance: each setter tells observers only when the value really
 * changes, and an observer may remove observers while it is being told.
 */
#include "Platform/SystemAppearance.h"

#include <gtest/gtest.h>

using platform::ColorScheme;
using platform::SimulatedSystemAppearance;

TEST(SimulatedSystemAppearance, NotifiesOncePerActualChange) {
    SimulatedSystemAppearance appearance;
    int told = 0;
    appearance.addObserver([&told] { ++told; });
    // These values equal the starting ones, so none of them counts as a change.
    appearance.setColorScheme(ColorScheme::light);
    appearance.setReduceMotion(false);
    appearance.setAccentColor(SimulatedSystemAppearance::kDefaultAccent);
    EXPECT_EQ(told, 0);

    appearance.setColorScheme(ColorScheme::dark);
    appearance.setReduceMotion(true);
    appearance.setAccentColor({1, 0, 0});
    EXPECT_EQ(told, 3);
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(appearance.reduceMotion());
    EXPECT_EQ(appearance.accentColor(), (platform::RgbColor{1, 0, 0}));
}

TEST(SimulatedSystemAppearance, AnObserverMayRemoveItselfOrOthersWhileBeingTold) {
    SimulatedSystemAppearance appearance;
    int first = 0;
    int second = 0;
    // Starts at 0 because the first observer captures it by reference before it is assigned.
    SimulatedSystemAppearance::ObserverId secondId = 0;
    SimulatedSystemAppearance::ObserverId firstId = appearance.addObserver([&] {
        ++first;
        appearance.removeObserver(firstId);
        appearance.removeObserver(secondId);
    });
    secondId = appearance.addObserver([&] { ++second; });
    // The first observer removes both before the second is reached, and the second change tells no
    // one.
    appearance.setReduceMotion(true);
    appearance.setReduceMotion(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}
