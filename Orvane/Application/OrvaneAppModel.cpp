/*
 * Builds and drives the application model. The constructor routes engine callbacks and
 * settings-save results into Observables, loads the stored configuration (falling back to the
 * normalized default), then persists, refreshes permissions and launch at login, configures hotkey
 * logging and syncs the engine. Later edits change `configuration_` and then either sync or push
 * to the engine before persisting. The destructor clears the callbacks that capture `this` in the
 * access-trust service, the defaults and the engine, so none runs on a destroyed model.
 */
#include "Orvane/Application/OrvaneAppModel.h"

#include "Platform/DesktopSession.h"

#include "Orvane/Application/StoredConfiguration.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Platform/Text.h"

namespace orvane {

namespace {

// Normalized here so that the fallback configuration has the same form that persistConfiguration
// would write.
RemapConfiguration defaultConfiguration() { return RemapConfiguration::defaultConfiguration().normalized(); }

struct HotkeyLoggingFlags {
    bool logAllKeyEvents = false;
    bool logRegistrationAndConflicts = true;
};

// For example, "trace" logs every key event plus registrations and conflicts, "warning" logs
// neither, and "info" logs only registrations and conflicts.
HotkeyLoggingFlags loggingFlags(const std::string& level) {
    if (level == "trace") return {true, true};
    if (level == "warning" || level == "error") return {false, false};
    return {false, true};  // debug, info, off and any other text
}

}  // namespace

OrvaneAppModel::OrvaneAppModel(OrvaneAppServices services)
    : services_(services),
      waylandSession_(platform::isWaylandSession(services.environment)),
      remapConfigurationJSON_(services.defaults, std::string(kRemapConfigurationStorageKey), ""),
      onboardingCompleted_(services.defaults, kOnboardingCompletedKey, false),
      toggleHotkeyText_(services.defaults, kToggleHotkeyKey, ""),
      permissionManager_(services.accessTrust, services.workspace, services.loop),
      launchAtLoginManager_(services.loginItems),
      configuration_(defaultConfiguration()),
      onboardingSessionID_(platform::Uuid::random()),
      remapEngine_(services.engine()) {
    remapEngine_->setRunningObserver([this](bool running) { engineRunning_.set(running); });
    remapEngine_->setKeyboardsNotRemappedObserver(
        [this] {
            keyboardsNotRemapped_.set(remapEngine_->keyboardsNotRemapped());
            keyboardsLeftAlone_.set(remapEngine_->keyboardsLeftAlone());
        });
    remapEngine_->setControlledElsewhereObserver(
        [this] { engineControlledElsewhere_.set(remapEngine_->controlledElsewhere()); });
    // Seeded before subscribing, so the Observable starts from the engine's actual value instead
    // of its `allowed` default.
    engineKeyRecording_.set(remapEngine_->keyRecording());
    remapEngine_->setKeyRecordingObserver([this] { engineKeyRecording_.set(remapEngine_->keyRecording()); });
    // Because Observable::set stays silent on an equal value, the error text is announced only
    // when the failure begins, ends or its reason changes. An empty error from the defaults
    // becomes "unknown reason".
    auto readSaveState = [this] {
        const auto& defaults = services_.defaults;
        settingsSaveError_.set(defaults.lastWriteSucceeded()
                                   ? std::nullopt
                                   : std::optional<std::string>("Settings could not be saved: " +
                                                                (defaults.lastWriteError().empty() ? std::string("unknown reason")
                                                                                                   : defaults.lastWriteError())));
        settingsSaveFailed_.set(!defaults.lastWriteSucceeded());
    };
    // Run once now so the save state is right before any write, then again after every change the
    // defaults report.
    readSaveState();
    settingsObserver_ = services_.defaults.addObserver(readSaveState);

    // If the stored JSON does not decode, the default configuration is used.
    auto stored = decodeStoredConfiguration(remapConfigurationJSON_.get());
    setRemapConfiguration(stored ? std::move(*stored) : defaultConfiguration());
    services_.updateManager.start();
    // Writing back straight after loading makes the stored text match the normalized
    // configuration.
    persistConfiguration();
    permissionManager_.refresh();
    // Must come before the toggle hotkey is registered, because the hotkey library reads its
    // logging environment when it first creates its logger.
    configureHotkeyLogging();
    refreshLaunchAtLoginStatus();
    syncEngineState();
    scheduleToggleHotkeyRegistration();
    // A change in access trust rechecks permissions and re-evaluates the engine, so a permission
    // granted while the app runs can start it.
    services_.accessTrust.setChangeObserver([this] {
        permissionManager_.refresh();
        syncEngineState();
    });
}

OrvaneAppModel::~OrvaneAppModel() {
    services_.accessTrust.setChangeObserver({});
    services_.defaults.removeObserver(settingsObserver_);
    remapEngine_->setRunningObserver({});
    remapEngine_->setKeyboardsNotRemappedObserver({});
    remapEngine_->setControlledElsewhereObserver({});
}

void OrvaneAppModel::setRemapConfiguration(RemapConfiguration configuration) {
    configuration_.set(std::move(configuration));
}

void OrvaneAppModel::editConfiguration(const std::function<void(RemapConfiguration&)>& edit) {
    configuration_.mutate(edit);
}

void OrvaneAppModel::syncEngineState() {
    // The configuration is pushed first, so an engine that is about to start already runs with the
    // current settings.
    applyConfigurationToEngine();
    // In this order, stopping at the first that fails: the scan of running applications runs
    // only when everything else allows the engine.
    bool shouldRun = remapConfiguration().remapperEnabled && permissionManager_.hasAccessibility().get() &&
                     permissionManager_.hasInputMonitoring().get() && !conflictingRemapperName();
    if (shouldRun) remapEngine_->start();
    else remapEngine_->stop();
}

void OrvaneAppModel::applyConfigurationToEngine() {
    remapEngine_->update(RemapEngineConfiguration::from(remapConfiguration()));
}

void OrvaneAppModel::persistConfiguration() {
    // Goes through set, so observers hear about it only if normalization actually changed
    // something. When jsonText yields nothing, the stored text is left as it was.
    setRemapConfiguration(remapConfiguration().normalized());
    if (auto text = remapConfiguration().jsonText()) remapConfigurationJSON_.set(*text);
}

void OrvaneAppModel::refreshLaunchAtLoginStatus() { launchAtLoginStatus_.set(launchAtLoginManager_.status()); }

std::optional<std::string> OrvaneAppModel::conflictingRemapperName() const {
    return orvane::conflictingRemapperName(services_.workspace);
}

void OrvaneAppModel::configureHotkeyLogging() {
    std::string level;
    // The environment variable overrides the configuration after trimming and lowercasing, so "
    // Trace\n" becomes "trace". If nothing is left, the level is "debug" when debug logging is on
    // and "off" otherwise.
    if (auto value = services_.environment.get("ORVANE_HOTKEY_LOG_LEVEL")) {
        level = platform::text::lowercased(platform::text::trimmingWhitespaceAndNewlines(*value));
    }
    bool debugLogging = remapConfiguration().debugLoggingEnabled;
    if (level.empty()) level = debugLogging ? "debug" : "off";

    services_.environment.set("HOTKEYKIT_LOG_LEVEL", level);
    // The library is marked enabled for every level except "off", including warning and error.
    services_.environment.set("HOTKEYKIT_LOG_ENABLED", level == "off" ? "0" : "1");
    // Debug mode follows the configuration's flag alone. With the flag off, an environment level
    // of "trace" still ends in disableDebugMode.
    if (!debugLogging) {
        hotkeykit::HotkeyManager::disableDebugMode();
        return;
    }
    auto flags = loggingFlags(level);
    hotkeykit::HotkeyDebugConfiguration configuration;
    configuration.isEnabled = true;
    configuration.minimumLevel = hotkeykit::HotkeyLogLevel::debug;
    configuration.logAllKeyEvents = flags.logAllKeyEvents;
    configuration.logRegistrationEvents = flags.logRegistrationAndConflicts;
    configuration.logConflicts = flags.logRegistrationAndConflicts;
    hotkeykit::HotkeyManager::enableDebugMode(configuration);
}

void OrvaneAppModel::setRemapperEnabled(bool enabled) {
    // The engine is synced (pushed, then started or stopped) before the new state is persisted.
    editConfiguration([enabled](RemapConfiguration& c) { c.remapperEnabled = enabled; });
    syncEngineState();
    persistConfiguration();
}

void OrvaneAppModel::setLaunchAtLoginEnabled(bool enabled) {
    auto error = launchAtLoginManager_.setEnabled(enabled);
    // A success clears any earlier error text. The status is then re-read from the service in both
    // cases rather than assumed from `enabled`.
    setLaunchAtLoginError(error ? std::optional<std::string>(error->localizedDescription) : std::nullopt);
    refreshLaunchAtLoginStatus();
}

void OrvaneAppModel::completeOnboarding() {
    onboardingCompleted_.set(true);
    syncEngineState();
}

ProfileImportSummary OrvaneAppModel::importProfile(std::string_view data) { return orvane::importProfile(*this, data); }

std::string OrvaneAppModel::exportProfile() { return orvane::exportProfile(*this, services_.loop.clock()); }

// Stopped here explicitly, rather than left to the engine's destruction.
void OrvaneAppModel::prepareForQuit() { remapEngine_->stop(); }

}  // namespace orvane
