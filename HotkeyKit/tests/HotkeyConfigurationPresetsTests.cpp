/*
 * Tests `HotkeyConfig` and the library's preset values. When the sixth constructor argument is
 * nullopt, logging follows the fifth, debug flag: true gives enabled at debug and false gives
 * disabled at off. A logging configuration that is passed in is kept as given. The preset tests
 * pin each preset against explicit constructor or aggregate values, so changing a preset fails
 * here.
 */
#include "HotkeyKit/HotkeyConfigurationPresets.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
using L = HotkeyLogLevel;

namespace {

TEST(HotkeyConfig, LoggingFollowsDebugLoggingUnlessGiven) {
    EXPECT_EQ(HotkeyConfig(true, true, true, 0.1, true, std::nullopt, true).logging,
              (HotkeyLoggingConfiguration{true, L::debug}));
    EXPECT_EQ(HotkeyConfig(true, true, true, 0.1, false, std::nullopt, true).logging,
              (HotkeyLoggingConfiguration{false, L::off}));
    EXPECT_EQ(HotkeyConfig(true, true, true, 0.1, false, HotkeyLoggingConfiguration{true, L::trace}, true).logging,
              (HotkeyLoggingConfiguration{true, L::trace}));
}

TEST(HotkeyConfig, Presets) {
    EXPECT_EQ(HotkeyConfig::standard(), HotkeyConfig(true, true, true, 0.1, false, std::nullopt, true));
    EXPECT_EQ(HotkeyConfig::minimal(), HotkeyConfig(false, true, false, 0.1, false, std::nullopt, false));
    EXPECT_EQ(HotkeyConfig::debugging(), HotkeyConfig(true, true, true, 0.1, true, std::nullopt, true));
    // The presets are taken by address, so they are stored objects rather than temporaries, and
    // all three repeat at 0.1.
    for (const auto* config : {&HotkeyConfig::standard(), &HotkeyConfig::minimal(), &HotkeyConfig::debugging()})
        EXPECT_EQ(config->defaultRepeatInterval, 0.1);
}

TEST(LibraryPresets, PublishedValues) {
    // Strict validation is currently identical to standard.
    EXPECT_EQ(ValidationConfig::strict(), ValidationConfig::standard());
    EXPECT_EQ(ValidationConfig::permissive(), (ValidationConfig{false, true, true, true}));
    EXPECT_EQ(ConflictConfig::standard(), (ConflictConfig{true, false, true, true}));
    EXPECT_EQ(ConflictConfig::permissive(), (ConflictConfig{false, false, false, true}));
    EXPECT_EQ(ConflictConfig::strict(), (ConflictConfig{true, true, true, true}));
    EXPECT_EQ(TimerConfig::standard(), (TimerConfig{0.5, 30.0}));
    EXPECT_EQ(EventConfig::standard(), (EventConfig{0.0, 0}));

    const auto& ui = UIConfig::standard();
    EXPECT_EQ(ui.recorderButtonPadding, (UIConfig::RecorderButtonPadding{12, 8}));
    EXPECT_EQ(ui.opacity, (UIConfig::OpacityConfig{0.8, 0.6, 0.3}));
    EXPECT_EQ(ui.lineWidth, (UIConfig::LineWidthConfig{2, 1}));
    EXPECT_EQ(ui.animationDuration, 0.25);
    EXPECT_EQ(ui.cornerRadius, 6);
}

}  // namespace
