/*
 * Tests `HotkeyDebugMode`, a gate in front of `HotkeyLogger`. Enabling and disabling push the
 * enabled flag and minimum level into the logger. `mode.log` forwards a record only when the mode
 * is on, the level passes the minimum, and the switch for the record kind allows it. The fixture's
 * logger writes JSON lines into a `CapturingUnifiedLog`, and `wrote` searches those lines. The
 * mode is built from the logger, so the logger's declaration must precede it.
 */
#include "HotkeyKit/HotkeyDebugMode.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
using L = HotkeyLogLevel;

namespace {

struct DebugModeFixture : ::testing::Test {
    std::shared_ptr<platform::CapturingUnifiedLog> log = std::make_shared<platform::CapturingUnifiedLog>();
    HotkeyLogger logger{log, std::make_shared<platform::VirtualClock>(), {true, L::info}};
    HotkeyDebugMode mode{logger};
    std::vector<std::string> sunk;

    LogSink sink() {
        return [this](const std::string& line) { sunk.push_back(line); };
    }
    // The search includes the surrounding quotes and key, so the text must equal the whole message
    // value.
    bool wrote(const std::string& text) const {
        for (const auto& message : log->messages())
            if (message.find("\"message\":\"" + text + "\"") != std::string::npos) return true;
        return false;
    }
};

}  // namespace

// The logger itself is enabled at info, yet nothing arrives because the mode starts off.
TEST_F(DebugModeFixture, StartsOffAndGatesNothingThrough) {
    EXPECT_FALSE(mode.current().isEnabled);
    EXPECT_EQ(mode.current().minimumLevel, L::debug);
    EXPECT_FALSE(mode.current().logAllKeyEvents);
    EXPECT_TRUE(mode.current().logRegistrationEvents);
    EXPECT_TRUE(mode.current().logConflicts);
    mode.log(L::error, HotkeyLogCategory::registration, DebugRecordKind::registration, "Registered hotkey 'x': K");
    mode.log(L::info, HotkeyLogCategory::system, DebugRecordKind::lifecycle, "Started Carbon hotkey monitoring");
    EXPECT_TRUE(log->records().empty());
}

TEST_F(DebugModeFixture, EnableWithNothingIsVerboseAndAnnouncesItself) {
    // `enable` with no argument selects trace and all key events, pushes `{true, trace}` into the
    // logger, and announces itself.
    mode.enable();
    EXPECT_TRUE(mode.current().isEnabled);
    EXPECT_EQ(mode.current().minimumLevel, L::trace);
    EXPECT_TRUE(mode.current().logAllKeyEvents);
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, L::trace}));
    EXPECT_TRUE(wrote("Debug mode enabled"));
}

TEST_F(DebugModeFixture, EnableAtInfoSwitchesOnQuietlyEvenWhenTheConfigurationSaysDisabled) {
    HotkeyDebugConfiguration configuration;
    configuration.minimumLevel = L::info;
    configuration.isEnabled = false;
    // Enabling forces `isEnabled` on whatever the configuration says; with the minimum at info, no
    // announcement record appears.
    mode.enable(configuration);
    EXPECT_TRUE(mode.current().isEnabled);
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, L::info}));
    EXPECT_TRUE(log->records().empty());
}

TEST_F(DebugModeFixture, DisableWhenNeverEnabledSilencesTheWholeLogger) {
    // Disabling an idle mode still pushes `{false, debug}` into the logger, so even an error
    // record is dropped afterwards.
    mode.disable();
    EXPECT_TRUE(log->records().empty());
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{false, L::debug}));
    logger.log(L::error, HotkeyLogCategory::monitor, "monitor record");
    EXPECT_TRUE(log->records().empty());
}

TEST_F(DebugModeFixture, DisableAnnouncesWhileStillOnAndKeepsTheSink) {
    auto configuration = HotkeyDebugConfiguration::verbose();
    configuration.logger = sink();
    mode.enable(configuration);
    mode.disable();
    // One line from enabling and one from disabling: the announcement is written before logging is
    // switched off.
    EXPECT_EQ(sunk.size(), 2u);
    EXPECT_TRUE(wrote("Debug mode disabled"));
    EXPECT_FALSE(mode.current().isEnabled);
    EXPECT_EQ(mode.current().minimumLevel, L::trace);
    // Disabling keeps the minimum level in both the mode and the logger.
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{false, L::trace}));
    logger.updateConfiguration({true, L::trace});
    logger.log(L::info, HotkeyLogCategory::general, "after");
    EXPECT_EQ(sunk.size(), 3u);  // the mode's sink stayed installed
}

TEST_F(DebugModeFixture, GateChecksLevelCeilingAndTheKindsSwitch) {
    HotkeyDebugConfiguration configuration;
    configuration.minimumLevel = L::debug;
    mode.enable(configuration);
    // Clearing drops the enable announcement so the counts below start at zero.
    log->clear();
    auto registration = [&] {
        mode.log(L::info, HotkeyLogCategory::registration, DebugRecordKind::registration, "reg");
    };
    auto keyEvent = [&](L level) { mode.log(level, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent, "key"); };

    registration();
    EXPECT_EQ(log->records().size(), 1u);
    // `current()` returns the live configuration, so switches flipped here act on the next
    // `mode.log`.
    mode.current().logRegistrationEvents = false;
    registration();
    EXPECT_EQ(log->records().size(), 1u);

    mode.current().logAllKeyEvents = true;
    keyEvent(L::trace);  // above the ceiling
    EXPECT_EQ(log->records().size(), 1u);
    keyEvent(L::warning);
    EXPECT_EQ(log->records().size(), 2u);
    // A warning key event reaches the platform log at fault level.
    EXPECT_EQ(log->records().back().level, platform::LogLevel::fault);
    mode.current().logAllKeyEvents = false;
    keyEvent(L::warning);
    EXPECT_EQ(log->records().size(), 2u);
}

TEST_F(DebugModeFixture, GatedRecordReplacesADirectlyInstalledSink) {
    mode.enable(HotkeyDebugConfiguration::verbose());
    std::vector<std::string> direct;
    logger.setSink([&](const std::string& line) { direct.push_back(line); });
    // `mode.log` installs the configuration's sink before writing, displacing the one set directly
    // on the logger.
    mode.current().logger = sink();
    mode.log(L::info, HotkeyLogCategory::system, DebugRecordKind::lifecycle, "Stopped hotkey monitoring");
    EXPECT_TRUE(direct.empty());
    EXPECT_EQ(sunk.size(), 1u);
    mode.current().logger = {};
    mode.log(L::info, HotkeyLogCategory::system, DebugRecordKind::lifecycle, "again");
    EXPECT_EQ(sunk.size(), 1u);  // cleared
}

TEST_F(DebugModeFixture, ConfigureLoggingAndResetLeaveTheOtherSideAlone) {
    mode.enable();
    // `configureLogging` changes only the logger, and `resetCurrent` only the mode.
    mode.configureLogging({true, L::error});
    EXPECT_TRUE(mode.current().isEnabled);
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, L::error}));
    mode.resetCurrent();
    EXPECT_FALSE(mode.current().isEnabled);
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, L::error}));
}

TEST(HotkeyDebugCategory, RawValuesAreCapitalised) {
    EXPECT_EQ(rawValue(HotkeyDebugCategory::keyEvent), "KeyEvent");
    EXPECT_EQ(hotkeyDebugCategoryFromRaw("Registration"), HotkeyDebugCategory::registration);
    // The lookup is case-sensitive, so the lower-case name is rejected.
    EXPECT_EQ(hotkeyDebugCategoryFromRaw("registration"), std::nullopt);
}
