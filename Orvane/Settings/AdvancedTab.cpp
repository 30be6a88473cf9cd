/*
 * Builds the Advanced settings tab as four groups of rows: trigger key, trigger behaviour, profile
 * file and a debug-log notice. The controls read and write the app model through bindings, and
 * every setter except the trigger key's edits the remap configuration, pushes it to the engine and
 * persists it, in that order. Two subscriptions, one to the observed configuration and one to the
 * engine's key-recording state, both call refresh(). refresh() re-reads every control and decides
 * whether the debug-log group and its Allow button are shown.
 */
#include "Orvane/Settings/AdvancedTab.h"

#include "HotkeyKit/Views/KeyboardMappingView.h"
#include "Orvane/Engine/PhysicalTriggerKey.h"
#include "Orvane/Settings/TabSupport.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsRow.h"

#include <algorithm>
#include <utility>

namespace orvane::settings {

using componentkit::Binding;
using hotkeykit::KeyCode;
using settingskitui::SettingsDivider;
using settingskitui::SettingsGroup;
using settingskitui::SettingsRow;

// The options are name tokens, which is what triggerKeyBinding stores, not display text;
// triggerKeyLabel turns a token into the words the selector shows.
std::vector<std::string> triggerKeyOptions() {
    std::vector<std::string> options;
    for (const auto& trigger : PhysicalTriggerKey::supportedTriggerKeys()) options.emplace_back(hotkeykit::name(trigger.key));
    return options;
}

std::string triggerKeyLabel(KeyCode key) {
    // The modifier keys come in pairs, so their labels say which side.
    static constexpr std::pair<KeyCode, const char*> kSidedLabels[] = {
        {KeyCode::command, "Left Super"},       {KeyCode::shift, "Left Shift"},
        {KeyCode::option, "Left Alt"},          {KeyCode::control, "Left Ctrl"},
        {KeyCode::rightCommand, "Right Super"}, {KeyCode::rightShift, "Right Shift"},
        {KeyCode::rightOption, "Right Alt"},    {KeyCode::rightControl, "Right Ctrl"},
    };
    // A linear search over the eight sided modifiers; any other key, such as a letter, falls
    // through to its generic display name.
    for (const auto& [sided, label] : kSidedLabels) {
        if (sided == key) return label;
    }
    return hotkeykit::keyName(key);
}

// Compares each supported trigger's name token exactly, so a token that no trigger has, or one
// differing only in case, comes back unchanged instead of labelled.
std::string triggerKeyLabel(const std::string& name) {
    for (const auto& trigger : PhysicalTriggerKey::supportedTriggerKeys()) {
        if (hotkeykit::name(trigger.key) == name) return triggerKeyLabel(trigger.key);
    }
    return name;
}

// The selector's options and holdModeBinding's getter, which yields rawValue of the stored mode,
// use these same case-name tokens, so the current mode always matches an option.
std::vector<std::string> holdModeOptions() {
    const auto& names = RawValueCases<OrvaneHoldMode>::names;
    return std::vector<std::string>(names.begin(), names.end());
}

std::string holdModeLabel(const std::string& option) {
    auto mode = fromRawValue<OrvaneHoldMode>(option);
    // Text that parses to no hold mode is displayed as given.
    if (!mode) return option;
    switch (*mode) {
        case OrvaneHoldMode::injectModifiers: return "Inject Modifiers";
        case OrvaneHoldMode::activateLayer: return "Activate Layer";
        case OrvaneHoldMode::injectAndLayer: return "Inject + Layer";
    }
    return option;
}

// Only the asking and refused states produce text, and only while debug logging is on; refresh()
// hides the whole Debug Log group whenever this returns nothing.
std::optional<std::string> debugLogNotice(bool debugLoggingEnabled, KeyRecording recording) {
    if (!debugLoggingEnabled) return std::nullopt;
    switch (recording) {
    case KeyRecording::asking:
        return "Debug logging records every key you type, so your desktop asks for your password first. "
               "Until you allow it, no key is recorded.";
    case KeyRecording::refused:
        return "Debug logging is on but records no key: recording the keys you type was not allowed. "
               "To allow it, choose Allow and enter your password when your desktop asks. After a no, "
               "your desktop asks again no sooner than 30 seconds later.";
    case KeyRecording::off:
    case KeyRecording::allowed: return std::nullopt;
    }
    return std::nullopt;
}

// All widgets are created before the subscriptions and the final refresh(), because refresh()
// dereferences every control pointer; that first refresh fills the controls and sets the notice's
// visibility.
AdvancedTab::AdvancedTab(OrvaneAppModel& model, ProfileTransfer& profiles, QWidget* parent)
    : QWidget(parent), model_(model), profiles_(profiles) {
    setObjectName("advancedTab");
    QVBoxLayout* column = tabColumn(this);

    // The selector stores name tokens but labels each one through triggerKeyLabel, so a right-hand
    // modifier's token is displayed as, for example, "Right Alt".
    trigger_ = new settingskitui::SettingsMenuSelector(triggerKeyBinding(), triggerKeyOptions(), std::nullopt,
                                                       [](const std::string& name) { return triggerKeyLabel(name); });
    addTabGroup(column, new SettingsGroup("Trigger Key", std::nullopt,
                                          {new SettingsRow("Trigger Key", QStringLiteral("Choose which key turns Orvane on"),
                                                           Qt::Horizontal, trigger_)}));

    // The stepper moves in kTapTimingStep steps between the two limits and formats the value, so
    // 200 is shown as "200 ms".
    tapTiming_ = new settingskitui::SettingsInlineStepper(tapTimingBinding(), kTapTimingMinimum, kTapTimingMaximum,
                                                          kTapTimingStep, 64,
                                                          [](int ms) { return std::to_string(ms) + " ms"; });
    holdMode_ = new settingskitui::SettingsMenuSelector(holdModeBinding(), holdModeOptions(), std::nullopt,
                                                        [](const std::string& option) { return holdModeLabel(option); });
    includeShift_ = settingsSwitch(includeShiftBinding());
    addTabGroup(column,
                new SettingsGroup("Trigger Behavior", std::nullopt,
                                  {new SettingsRow("Tap Timing", QStringLiteral("How long a quick tap can be"),
                                                   Qt::Horizontal, tapTiming_),
                                   new SettingsDivider,
                                   new SettingsRow("Hold Behavior", QStringLiteral("What happens when you hold the trigger key"),
                                                   Qt::Horizontal, holdMode_),
                                   new SettingsDivider,
                                   new SettingsRow("Include Shift", QStringLiteral("Adds Shift to injected Orvane modifiers"),
                                                   Qt::Horizontal, includeShift_)}));

    // Export and import call ProfileTransfer directly; this tab makes no refresh call for them, so
    // any update after an import reaches the controls only through the configuration subscription.
    export_ = settingsButton("Export", [this] { profiles_.exportProfile(); });
    import_ = settingsButton("Import", [this] { profiles_.importProfile(); });
    addTabGroup(column, new SettingsGroup("Profiles", std::nullopt,
                                          {new SettingsRow("Profile File", QStringLiteral("Move your Orvane setup between computers"),
                                                           Qt::Horizontal, controlStack({export_, import_}))}));

    debugLogNotice_ = messageText();
    // The resulting change of recording state comes back through the key-recording subscription,
    // which refreshes the notice and this button.
    allowKeyRecording_ = settingsButton("Allow", [this] { model_.askToRecordKeysAgain(); });
    allowKeyRecording_->setAccessibleName("Allow recording typed keys");
    auto* notice = new QWidget;
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    noticeColumn->addWidget(debugLogNotice_);
    noticeColumn->addWidget(allowKeyRecording_, 0, Qt::AlignLeft);
    debugLog_ = new SettingsGroup("Debug Log", std::nullopt,
                                  {new settingskitui::VerticalSettingsRow("Typed Keys", std::nullopt, notice)});
    addTabGroup(column, debugLog_);

    // Both observers ignore the value passed to them and re-read everything, so changes made
    // elsewhere and this tab's own edits show up alike.
    subscription_ = model_.observedConfiguration().observe([this](const RemapConfiguration&) { refresh(); });
    keyRecordingSubscription_ = model_.engineKeyRecording().observe([this](const KeyRecording&) { refresh(); });
    refresh();
}

Binding<std::string> AdvancedTab::triggerKeyBinding() {
    return Binding<std::string>(
        [this] {
            // An empty or unknown stored name reads as Caps Lock's token, so the selector always
            // has one of its options selected.
            auto trigger = PhysicalTriggerKey::fromTriggerKeyName(model_.remapConfiguration().triggerKeyName);
            return std::string(hotkeykit::name(trigger.value_or(PhysicalTriggerKey::capsLock()).key));
        },
        [this](const std::string& name) {
            auto key = hotkeykit::keyCodeFromName(name);
            // A name that is no key code, or a key outside the supported triggers, is dropped and
            // leaves the model unchanged.
            if (!key) return;
            auto triggers = PhysicalTriggerKey::supportedTriggerKeys();
            auto found = std::find_if(triggers.begin(), triggers.end(), [&](const auto& t) { return t.key == *key; });
            if (found == triggers.end()) return;
            // Unlike the other setters, this makes a single call, passing the whole table entry
            // rather than the name.
            model_.setTriggerKey(*found);
        });
}

Binding<int> AdvancedTab::tapTimingBinding() {
    return Binding<int>([this] { return int(model_.remapConfiguration().dualRoleThresholdMs); },
                        [this](const int& value) {
                            // For example, 90 becomes 100, 400 becomes 350 and 230 is kept.
                            int clamped = std::min(std::max(value, kTapTimingMinimum), kTapTimingMaximum);
                            model_.editConfiguration([clamped](RemapConfiguration& c) { c.dualRoleThresholdMs = clamped; });
                            // The edit comes first so the engine receives the new value, and
                            // persisting comes last.
                            model_.applyConfigurationToEngine();
                            model_.persistConfiguration();
                        });
}

Binding<std::string> AdvancedTab::holdModeBinding() {
    return Binding<std::string>(
        [this] { return std::string(rawValue(model_.remapConfiguration().holdMode)); },
        [this](const std::string& option) {
            auto mode = fromRawValue<OrvaneHoldMode>(option);
            // An unknown token leaves the stored mode unchanged.
            if (!mode) return;
            model_.editConfiguration([mode](RemapConfiguration& c) { c.holdMode = *mode; });
            model_.applyConfigurationToEngine();
            model_.persistConfiguration();
        });
}

Binding<bool> AdvancedTab::includeShiftBinding() {
    return Binding<bool>([this] { return model_.remapConfiguration().includeShiftInOrvaneModifiers; },
                         [this](const bool& on) {
                             model_.editConfiguration([on](RemapConfiguration& c) { c.includeShiftInOrvaneModifiers = on; });
                             model_.applyConfigurationToEngine();
                             model_.persistConfiguration();
                         });
}

// Called by both subscriptions and once at the end of construction; each control re-reads its
// binding.
void AdvancedTab::refresh() {
    trigger_->refresh();
    tapTiming_->refresh();
    holdMode_->refresh();
    includeShift_->refresh();
    auto notice = debugLogNotice(model_.remapConfiguration().debugLoggingEnabled, model_.engineKeyRecording().get());
    // Hidden, it keeps no stale words for a screen reader to find.
    debugLogNotice_->setText(notice ? QString::fromStdString(*notice) : QString());
    allowKeyRecording_->setVisible(model_.engineKeyRecording().get() == KeyRecording::refused);
    debugLog_->setVisible(notice.has_value());
}

}  // namespace orvane::settings
