/*
 * Tests the application model over ModelFixture's simulators. The tests cover first-launch
 * defaults and stored-text handling, when the engine runs given permissions, conflicting remappers
 * and the stored switch, and the reporting of settings-save failures. They also cover
 * launch-at-login and onboarding state, and how the hotkey logging environment and debug mode
 * follow an override variable and the stored debug flag.
 */
#include "ModelFixture.h"

#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <filesystem>

using namespace orvane;
using orvane::testing::ModelFixture;
using namespace std::chrono_literals;

// No permissions are granted here. Both probes run at least once, the engine stays off, and
// running applications are never scanned.
TEST_F(ModelFixture, FirstLaunchStoresTheDefaultsAndWaitsForPermissions) {
    auto& m = launch();
    const auto& c = m.remapConfiguration();
    EXPECT_TRUE(c.remapperEnabled);
    EXPECT_EQ(c.dualRoleThresholdMs, 200);
    EXPECT_EQ(c.holdMode, OrvaneHoldMode::injectAndLayer);
    EXPECT_EQ(c.triggerKeyName, "capslock");
    EXPECT_TRUE(c.includeShiftInOrvaneModifiers);
    ASSERT_EQ(c.behaviors.size(), 3u);
    EXPECT_EQ(c.behaviors[0].name(), "HJKL Navigation");
    EXPECT_EQ(storedJSON(), c.jsonText());
    EXPECT_GE(trust.postingReads, 1);
    EXPECT_GE(trust.keyboardProbes, 1);
    EXPECT_FALSE(m.remapEngine().isRunning());
    EXPECT_FALSE(m.engineRunning().get());
    EXPECT_EQ(workspace.runningScans, 0) << "no scan while a permission is missing";
    EXPECT_EQ(m.launchAtLoginStatus().get(), LaunchAtLoginStatus::disabled);
    EXPECT_EQ(m.updateManager().isInitialized().get(), true);
}

// Text that does not parse is replaced by the defaults, and those defaults are written back.
TEST_F(ModelFixture, InvalidStoredTextIsReplacedByTheDefaults) {
    defaults.set("remapConfigurationJSON", std::string("{not json"));
    auto& m = launch();
    EXPECT_EQ(m.remapConfiguration().behaviors.size(), 3u);
    EXPECT_EQ(storedJSON(), m.remapConfiguration().jsonText());
}

// A threshold of 20 ms is raised to 100. The key name "a" stays in the configuration, but because
// it names no trigger the engine falls back to Caps Lock.
TEST_F(ModelFixture, StoredConfigurationIsReadAndNormalised) {
    defaults.set("remapConfigurationJSON", std::string(R"({"dualRoleThresholdMs": 20, "triggerKeyName": "a"})"));
    grantPermissions();
    auto& m = launch();
    EXPECT_EQ(m.remapConfiguration().dualRoleThresholdMs, 100);
    EXPECT_EQ(m.remapConfiguration().triggerKeyName, "a") << "a key name that is no trigger is kept";
    EXPECT_EQ(m.remapEngine().configuration().trigger, PhysicalTriggerKey::capsLock());
    EXPECT_TRUE(m.remapEngine().isRunning());
}

TEST_F(ModelFixture, StoredSwitchOffKeepsTheEngineStopped) {
    defaults.set("remapConfigurationJSON", std::string(R"({"remapperEnabled": false})"));
    grantPermissions();
    auto& m = launch();
    EXPECT_FALSE(m.remapEngine().isRunning());
    EXPECT_FALSE(m.remapEngine().configuration().isEnabled);
}

// One application is matched by its bundle identifier and one, with an empty identifier, by its
// name alone; both are reported as Karabiner. Clearing the list lets the next sync start the
// engine again.
TEST_F(ModelFixture, EngineRunsWithBothPermissionsAndStopsForAConflictingRemapper) {
    grantPermissions();
    auto& m = launch();
    EXPECT_TRUE(m.remapEngine().isRunning());
    EXPECT_TRUE(m.engineRunning().get());

    const platform::RunningApplication conflicts[] = {{"org.pqrs.Karabiner-Elements.Settings", "Settings", 7},
                                                      {"", "Karabiner-EventViewer", 8}};
    for (const auto& app : conflicts) {
        workspace.running = {app};
        m.syncEngineState();
        EXPECT_FALSE(m.remapEngine().isRunning()) << app.localizedName;
        EXPECT_EQ(m.conflictingRemapperName(), "Karabiner");
        workspace.running.clear();
        m.syncEngineState();
        EXPECT_TRUE(m.remapEngine().isRunning());
    }
}

// Scanning waits for both permissions. refresh alone does not start the engine. The next sync
// scans once, finds Karabiner, and keeps the engine off.
TEST_F(ModelFixture, RunningApplicationsAreNotScannedWhileAPermissionIsMissing) {
    trust.postingTrusted = true;
    workspace.running = {{"org.pqrs.karabiner", "Karabiner", 3}};
    auto& m = launch();
    m.syncEngineState();
    EXPECT_EQ(workspace.runningScans, 0);
    trust.keyboardReadable = true;
    m.permissionManager().refresh();
    EXPECT_FALSE(m.remapEngine().isRunning()) << "a permission granted later takes effect at the next sync";
    m.syncEngineState();
    EXPECT_EQ(workspace.runningScans, 1);
    EXPECT_FALSE(m.remapEngine().isRunning());
}

// Because the HID service refuses to open, the engine fails when the trigger change restarts it.
// The observer hears exactly one false.
TEST_F(ModelFixture, EngineThatStopsItselfIsSeenByTheModel) {
    grantPermissions();
    auto& m = launch();
    std::vector<bool> seen;
    auto subscription = m.engineRunning().observe([&](bool running) { seen.push_back(running); });
    hid.refuseOpen();
    m.setTriggerKey(*PhysicalTriggerKey::fromTriggerKeyName("rightcommand"));
    EXPECT_FALSE(m.remapEngine().isRunning());
    EXPECT_FALSE(m.engineRunning().get());
    EXPECT_EQ(seen, std::vector<bool>{false});
}

// Quitting stops the engine and leaves no live event taps in the session.
TEST_F(ModelFixture, QuittingStopsTheEngine) {
    grantPermissions();
    auto& m = launch();
    ASSERT_TRUE(m.remapEngine().isRunning());
    m.prepareForQuit();
    EXPECT_FALSE(m.remapEngine().isRunning());
    EXPECT_EQ(session.liveTaps(), 0);
}

// Persisting an unchanged configuration rewrites the same text and sends no configuration notice.
TEST_F(ModelFixture, PersistingTwiceStoresTheSameTextWithoutNotice) {
    auto& m = launch();
    int notices = 0;
    auto subscription = m.observedConfiguration().observe([&](const RemapConfiguration&) { ++notices; });
    auto before = storedJSON();
    m.persistConfiguration();
    m.persistConfiguration();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(storedJSON(), before);
}

// The failing write at launch leaves the flag true. The later observer hears false from the
// successful write and true from the failed onboarding write. The second failure adds no notice
// because the value is already true.
TEST_F(ModelFixture, AFailedSettingsWriteIsSeenByTheModelUntilOneSucceeds) {
    defaults.setWritesFail(true);
    auto& m = launch();  // the start-up persists the configuration
    EXPECT_TRUE(m.settingsSaveFailed().get());

    defaults.setWritesFail(false);
    std::vector<bool> heard;
    auto subscription = m.settingsSaveFailed().observe([&](bool failed) { heard.push_back(failed); });
    m.setRemapperEnabled(false);
    defaults.setWritesFail(true);
    m.completeOnboarding();
    m.setRemapperEnabled(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m.onboardingCompletedValue().get());  // kept in memory all the same
}

// Three failing writes in a row report the message once. A success clears it to nullopt, and the
// next failure reports the message again.
TEST_F(ModelFixture, AFailedSaveSaysWhyOncePerRunOfFailures) {
    auto& m = launch();
    EXPECT_EQ(m.settingsSaveError().get(), std::nullopt);
    std::vector<std::optional<std::string>> heard;
    auto subscription = m.settingsSaveError().observe([&](const auto& error) { heard.push_back(error); });
    defaults.setWritesFail(true);
    m.setRemapperEnabled(false);
    m.completeOnboarding();
    m.setRemapperEnabled(true);
    defaults.setWritesFail(false);
    m.setRemapperEnabled(false);
    defaults.setWritesFail(true);
    m.setRemapperEnabled(true);
    const std::optional<std::string> failure("Settings could not be saved: the disk refused the write");
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{failure, std::nullopt, failure}));
}

// Making the settings path a directory makes the write fail. The error text is not empty and
// appears in the last log message.
TEST(SettingsSaveFailure, TheReasonIsTheFilesOwn) {
    testkit::TemporaryFolder folder;
    platform::CapturingUnifiedLog log;
    platform::FileDefaults defaults(folder.path() + "/Orvane/com.plexwyn.Orvane.json", log);
    std::filesystem::create_directories(folder.path() + "/Orvane/com.plexwyn.Orvane.json");  // the path became a folder
    defaults.set("onboardingCompleted", true);
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_FALSE(defaults.lastWriteError().empty());
    EXPECT_NE(log.messages().back().find(defaults.lastWriteError()), std::string::npos) << log.messages().back();
}

// A refresh with no change sends no notice. A refused register sets the error without changing the
// status. A successful register clears the error and notifies once.
TEST_F(ModelFixture, LaunchAtLoginStatusNotifiesOnlyWhenItChanges) {
    auto& m = launch();
    int notices = 0;
    auto subscription = m.launchAtLoginStatus().observe([&](LaunchAtLoginStatus) { ++notices; });
    m.refreshLaunchAtLoginStatus();
    EXPECT_EQ(notices, 0);

    loginItems.registerError = platform::LoginItemError{"Operation not permitted"};
    m.setLaunchAtLoginEnabled(true);
    EXPECT_EQ(m.launchAtLoginError().get(), "Operation not permitted");
    EXPECT_EQ(notices, 0);
    loginItems.registerError.reset();
    m.setLaunchAtLoginEnabled(true);
    EXPECT_EQ(m.launchAtLoginError().get(), std::nullopt);
    EXPECT_EQ(m.launchAtLoginStatus().get(), LaunchAtLoginStatus::enabled);
    EXPECT_EQ(notices, 1);
}

// Permissions are granted and refreshed before onboarding completes, so the sync it triggers
// starts the engine.
TEST_F(ModelFixture, CompletingOnboardingStoresTheFlagAndSyncs) {
    auto& m = launch();
    EXPECT_FALSE(m.onboardingCompletedValue().get());
    grantPermissions();
    m.permissionManager().refresh();
    m.completeOnboarding();
    EXPECT_TRUE(defaults.boolean("onboardingCompleted"));
    EXPECT_TRUE(m.remapEngine().isRunning());
}

// Setting the current identifier again sends nothing; only the new random identifier sends a
// notice.
TEST_F(ModelFixture, OnboardingSessionNotifiesOnlyForANewIdentifier) {
    auto& m = launch();
    int notices = 0;
    auto subscription = m.onboardingSessionID().observe([&](const platform::Uuid&) { ++notices; });
    m.setOnboardingSessionID(m.onboardingSessionID().get());
    m.setOnboardingSessionID(platform::Uuid::random());
    EXPECT_EQ(notices, 1);
}

namespace {

// override is the value of ORVANE_HOTKEY_LOG_LEVEL, where nullopt leaves it unset, and
// debugLogging is the stored flag. The rest are the expected values of HOTKEYKIT_LOG_LEVEL and
// HOTKEYKIT_LOG_ENABLED and the expected debug-mode settings.
struct LoggingCase {
    std::optional<std::string> override;
    bool debugLogging;
    std::string level;
    std::string enabled;
    bool debugMode;
    bool allKeyEvents;
    bool registrationEvents;
};

// Newlines and tabs in the override are replaced so each case prints on one line in gtest output.
void PrintTo(const LoggingCase& c, std::ostream* out) {
    std::string shown = c.override.value_or("none");
    for (char& ch : shown) {
        if (ch == '\n' || ch == '\t') ch = '_';
    }
    *out << "override[" << shown << "] debugLogging=" << c.debugLogging;
}

class HotkeyLoggingTest : public ModelFixture, public ::testing::WithParamInterface<LoggingCase> {};

}  // namespace

TEST_P(HotkeyLoggingTest, EnvironmentTableAndDebugMode) {
    const auto& c = GetParam();
    if (c.override) environment.set("ORVANE_HOTKEY_LOG_LEVEL", *c.override);
    // HOTKEYKIT_LOG_LEVEL starts as "stale", so every case shows that the model overwrites it.
    environment.set("HOTKEYKIT_LOG_LEVEL", "stale");
    defaults.set("remapConfigurationJSON",
                 std::string(c.debugLogging ? R"({"debugLoggingEnabled": true})" : R"({"debugLoggingEnabled": false})"));
    launch();
    EXPECT_EQ(environment.get("HOTKEYKIT_LOG_LEVEL"), c.level);
    EXPECT_EQ(environment.get("HOTKEYKIT_LOG_ENABLED"), c.enabled);
    const auto& mode = hotkeykit::HotkeyDebugMode::shared().current();
    EXPECT_EQ(mode.isEnabled, c.debugMode);
    if (c.debugMode) {
        EXPECT_EQ(mode.minimumLevel, hotkeykit::HotkeyLogLevel::debug);
        EXPECT_FALSE(mode.logger);
        EXPECT_EQ(mode.logAllKeyEvents, c.allKeyEvents);
        EXPECT_EQ(mode.logRegistrationEvents, c.registrationEvents);
        EXPECT_EQ(mode.logConflicts, c.registrationEvents);
    }
}

// Overrides are trimmed and lowercased, so "  TRACE\n" becomes "trace". The unknown "chatty" is
// kept. A blank override with debug logging gives "debug", but without debug logging it gives
// "off" and "0". "off" gives "0" while debug mode stays on. Every key event is logged only at
// trace, and registration events are logged at every level except warning and error.
INSTANTIATE_TEST_SUITE_P(
    Levels, HotkeyLoggingTest,
    ::testing::Values(LoggingCase{"  TRACE\n", true, "trace", "1", true, true, true},
                      LoggingCase{"debug", true, "debug", "1", true, false, true},
                      LoggingCase{"Info", true, "info", "1", true, false, true},
                      LoggingCase{"warning", true, "warning", "1", true, false, false},
                      LoggingCase{"error", true, "error", "1", true, false, false},
                      LoggingCase{"off", true, "off", "0", true, false, true},
                      LoggingCase{"chatty", true, "chatty", "1", true, false, true},
                      LoggingCase{" \t\n", true, "debug", "1", true, false, true},
                      LoggingCase{" ", false, "off", "0", false, false, false},
                      LoggingCase{std::nullopt, false, "off", "0", false, false, false},
                      LoggingCase{"trace", false, "trace", "1", false, false, false}));
