#pragma once

// The one application model: the stored settings, the observed configuration, the services
// (permissions, launch at login, updates) and the remap engine, kept in step. Every
// configuration edit mutates the observed configuration, pushes it into the engine (or syncs
// the engine's running state) and persists it. Everything runs on the main loop.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/Application/LaunchAtLoginManager.h"
#include "Orvane/Application/Observable.h"
#include "Orvane/Application/PermissionManager.h"
#include "Orvane/Application/StoredSetting.h"
#include "Orvane/Application/UpdateManager.h"
#include "Orvane/Configuration/BehaviorIdentity.h"
#include "Orvane/Configuration/ConfigurationModel.h"
#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Configuration/Profile.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/PhysicalTriggerKey.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RemapEngineControl.h"
#include "Platform/AccessTrust.h"
#include "Platform/Defaults.h"
#include "Platform/DesktopFrontmostStatus.h"
#include "Platform/LoginItems.h"
#include "Platform/MainLoop.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/StandardOutput.h"
#include "Platform/Uuid.h"
#include "Platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// What the model reaches the system through. Everything must outlive the model.
struct OrvaneAppServices {
    platform::Defaults& defaults;
    platform::AccessTrust& accessTrust;
    platform::LoginItems& loginItems;
    platform::Workspace& workspace;
    platform::MainLoop& loop;
    platform::ProcessEnvironment& environment;
    platform::StandardOutput& standardOutput;
    // The process's hotkey manager, asked for only once the hotkey library's logging
    // environment is set (the library reads it when its logger is first made).
    std::function<hotkeykit::HotkeyManager&()> hotkeyManager;
    OrvaneUpdateManager& updateManager;
    // Makes the engine the model drives: one in this process, or the input service's client.
    std::function<std::unique_ptr<RemapEngineControl>()> engine;
    // Where the frontmost application comes from, and the step the desktop asks for; none in
    // a host that cannot say.
    platform::DesktopFrontmostStatus* desktopFrontmost = nullptr;
};

// An engine in this process over `services`.
inline std::function<std::unique_ptr<RemapEngineControl>()> localEngine(RemapEngineServices services) {
    return [services] { return std::make_unique<RemapEngine>(services); };
}

// Why a shortcut was not stored as the toggle hotkey.
struct ToggleHotkeyError {
    std::string localizedDescription;
    friend bool operator==(const ToggleHotkeyError&, const ToggleHotkeyError&) = default;
};

class OrvaneAppModel final : public ConfigurationModel {
public:
    static constexpr const char* kOnboardingCompletedKey = "onboardingCompleted";
    static constexpr const char* kToggleHotkeyKey = "toggleOrvaneHotkey";
    static constexpr const char* kToggleHotkeyIdentifier = "orvane.toggle.enabled";
    static constexpr const char* kToggleHotkeyFailurePrefix = "[Orvane] Failed to register toggle hotkey: ";

    // The whole start-up: stored settings read, configuration decoded and persisted, services
    // refreshed, hotkey logging set, the engine synced, and the toggle-hotkey registration
    // queued for a later turn of the loop.
    explicit OrvaneAppModel(OrvaneAppServices services);
    ~OrvaneAppModel() override;
    OrvaneAppModel(const OrvaneAppModel&) = delete;
    OrvaneAppModel& operator=(const OrvaneAppModel&) = delete;

    // ---- Stored settings ----
    StoredSetting<std::string>& remapConfigurationJSONValue() { return remapConfigurationJSON_; }
    StoredSetting<bool>& onboardingCompletedValue() { return onboardingCompleted_; }
    StoredSetting<std::string>& toggleOrvaneHotkeyValue() { return toggleHotkeyText_; }

    // ---- Services ----
    PermissionManager& permissionManager() { return permissionManager_; }
    LaunchAtLoginManager& launchAtLoginManager() { return launchAtLoginManager_; }
    RemapEngineControl& remapEngine() { return *remapEngine_; }
    OrvaneUpdateManager& updateManager() { return services_.updateManager; }
    platform::MainLoop& loop() { return services_.loop; }

    // ---- Observed state ----
    const RemapConfiguration& remapConfiguration() const override { return configuration_.get(); }
    const Observable<RemapConfiguration>& observedConfiguration() const { return configuration_; }
    // Stored silently when equal, announced otherwise.
    void setRemapConfiguration(RemapConfiguration configuration) override;
    // An in-place edit by a view; always announced. The caller then pushes or syncs, and persists.
    void editConfiguration(const std::function<void(RemapConfiguration&)>& edit);

    const Observable<LaunchAtLoginStatus>& launchAtLoginStatus() const { return launchAtLoginStatus_; }
    const Observable<std::optional<std::string>>& launchAtLoginError() const { return launchAtLoginError_; }
    void setLaunchAtLoginError(std::optional<std::string> error) { launchAtLoginError_.set(std::move(error)); }
    const Observable<platform::Uuid>& onboardingSessionID() const { return onboardingSessionID_; }
    void setOnboardingSessionID(platform::Uuid id) { onboardingSessionID_.set(id); }
    // Whether the engine runs now, including when it stopped itself.
    const Observable<bool>& engineRunning() const { return engineRunning_; }
    // The keyboards whose keys are not remapped although the engine runs (another program
    // holds them), by name.
    const Observable<std::vector<std::string>>& keyboardsNotRemapped() const { return keyboardsNotRemapped_; }
    // The keyboards left alone by choice, each with why, in words.
    const Observable<std::vector<std::string>>& keyboardsLeftAlone() const { return keyboardsLeftAlone_; }
    // While another program controls the input service instead of this app: which, in words.
    const Observable<std::optional<std::string>>& engineControlledElsewhere() const {
        return engineControlledElsewhere_;
    }
    // While debug logging is on: whether its lines may name the keys typed (the user allows
    // it to the desktop when the input service runs the engine).
    const Observable<KeyRecording>& engineKeyRecording() const { return engineKeyRecording_; }
    void askToRecordKeysAgain() { remapEngine_->askToRecordKeysAgain(); }
    // True while the last change to the stored settings could not be saved (a full disk, a
    // settings path that is not a file); the settings log the failure once. For a screen to show.
    const Observable<bool>& settingsSaveFailed() const { return settingsSaveFailed_; }
    // Why, while saving fails: the text the screens show. It changes once per run of failures
    // (and again when the reason does), so a screen that speaks at each change speaks once.
    const Observable<std::optional<std::string>>& settingsSaveError() const { return settingsSaveError_; }

    // ---- Mechanisms ----
    void syncEngineState() override;
    void applyConfigurationToEngine();
    void persistConfiguration() override;
    void refreshLaunchAtLoginStatus();
    // Read afresh at every call.
    std::optional<std::string> conflictingRemapperName() const;
    // A Wayland session, where the toggle shortcut and the frontmost application see only X11
    // windows (the screens say so). Read once at start-up.
    bool waylandSession() const { return waylandSession_; }
    platform::DesktopFrontmostStatus* desktopFrontmost() const { return services_.desktopFrontmost; }

    // ---- Configuration operations ----
    std::vector<RemapBehaviorDescriptor> behaviorDescriptors() const;
    static RemapBehaviorDescriptor behaviorDescriptor(const RemapBehaviorConfiguration& behavior);
    void setTriggerKey(const PhysicalTriggerKey& trigger);
    void applyOnboardingPreset(OnboardingPreset preset);
    void setBehaviorEnabled(const platform::Uuid& id, bool isEnabled);
    std::vector<std::string> excludedBundleIdentifiersForBehavior(const platform::Uuid& id) const;
    void setBehaviorAppScope(const std::vector<std::string>& bundleIdentifiers, const platform::Uuid& id);
    std::optional<SymbolHoldPreset> symbolPresetForBehavior(const platform::Uuid& id) const;
    std::vector<SymbolHoldBinding> symbolBindingsForBehavior(const platform::Uuid& id) const;
    void setSymbolPreset(SymbolHoldPreset preset, const platform::Uuid& id);
    void setSymbolBinding(const platform::Uuid& id, hotkeykit::KeyCode source, SymbolHoldSymbol symbol);
    void resetSymbolBindings(const platform::Uuid& id);
    void toggleRemapper();

    // The same operations by the identifier the behaviour summaries carry.
    std::vector<std::string> excludedBundleIdentifiersForBehavior(const RemapBehaviorID& id) const {
        return excludedBundleIdentifiersForBehavior(id.rawValue);
    }
    void setBehaviorAppScope(const std::vector<std::string>& bundleIdentifiers, const RemapBehaviorID& id) {
        setBehaviorAppScope(bundleIdentifiers, id.rawValue);
    }
    std::optional<SymbolHoldPreset> symbolPresetForBehavior(const RemapBehaviorID& id) const {
        return symbolPresetForBehavior(id.rawValue);
    }
    std::vector<SymbolHoldBinding> symbolBindingsForBehavior(const RemapBehaviorID& id) const {
        return symbolBindingsForBehavior(id.rawValue);
    }
    void setSymbolPreset(SymbolHoldPreset preset, const RemapBehaviorID& id) { setSymbolPreset(preset, id.rawValue); }
    void setSymbolBinding(const RemapBehaviorID& id, hotkeykit::KeyCode source, SymbolHoldSymbol symbol) {
        setSymbolBinding(id.rawValue, source, symbol);
    }
    void resetSymbolBindings(const RemapBehaviorID& id) { resetSymbolBindings(id.rawValue); }

    // The master switch of the menu-bar panel and the General tab: edit, sync, persist.
    void setRemapperEnabled(bool enabled);
    // Launch at login switched by the General tab: the error text or none, then a refresh.
    void setLaunchAtLoginEnabled(bool enabled);
    // The end of onboarding: the stored flag set, then the engine synced.
    void completeOnboarding();

    // ---- Profiles ----
    // Throws OrvaneProfileTransferError; the configuration stays as it was.
    ProfileImportSummary importProfile(std::string_view data);
    std::string exportProfile();

    // ---- Toggle hotkey ----
    std::optional<hotkeykit::Hotkey> storedToggleHotkey() const;
    // Stores the shortcut's text and queues its registration; none clears it. A shortcut whose
    // text does not read back as the same hotkey is refused: nothing is stored or registered.
    [[nodiscard]] std::optional<ToggleHotkeyError> setToggleHotkey(const std::optional<hotkeykit::Hotkey>& hotkey);
    // Why the stored shortcut could not be registered (another program holds it, the desktop
    // reserves it, no hot-key service); none while it is registered or none is stored.
    const Observable<std::optional<std::string>>& toggleHotkeyRegistrationError() const {
        return toggleHotkeyRegistrationError_;
    }

    // ---- Quitting ----
    // Stops the engine, releasing what it holds down, before the application ends.
    void prepareForQuit();

private:
    void configureHotkeyLogging();
    // Registrations run one at a time on the loop; one queued item serves every request made
    // before it runs, and reads the latest stored text.
    void scheduleToggleHotkeyRegistration();
    void registerToggleHotkey();
    // The first behaviour with the identifier, in stored order.
    std::optional<std::size_t> behaviorIndex(const platform::Uuid& id) const;
    const RemapBehaviorConfiguration* findBehavior(const platform::Uuid& id) const;
    // The common form of a behaviour edit: edit the found behaviour in place, push, persist.
    void editBehavior(const platform::Uuid& id, const std::function<void(RemapBehaviorConfiguration&)>& edit);
    void pushAndPersist();

    OrvaneAppServices services_;
    bool waylandSession_ = false;
    StoredSetting<std::string> remapConfigurationJSON_;
    StoredSetting<bool> onboardingCompleted_;
    StoredSetting<std::string> toggleHotkeyText_;
    PermissionManager permissionManager_;
    LaunchAtLoginManager launchAtLoginManager_;
    Observable<RemapConfiguration> configuration_;
    Observable<LaunchAtLoginStatus> launchAtLoginStatus_{LaunchAtLoginStatus::disabled};
    Observable<std::optional<std::string>> launchAtLoginError_;
    Observable<platform::Uuid> onboardingSessionID_;
    Observable<bool> engineRunning_{false};
    Observable<std::vector<std::string>> keyboardsNotRemapped_;
    Observable<std::optional<std::string>> engineControlledElsewhere_;
    Observable<KeyRecording> engineKeyRecording_{KeyRecording::allowed};
    Observable<std::vector<std::string>> keyboardsLeftAlone_;
    Observable<bool> settingsSaveFailed_{false};
    Observable<std::optional<std::string>> settingsSaveError_;
    Observable<std::optional<std::string>> toggleHotkeyRegistrationError_;
    platform::Defaults::ObserverId settingsObserver_ = 0;
    std::unique_ptr<RemapEngineControl> remapEngine_;
    bool registrationQueued_ = false;
    // Loop items and hotkey actions hold this weakly and do nothing once the model is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace orvane
