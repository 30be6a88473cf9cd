#pragma once

// The Advanced tab: the trigger key among the twelve supported triggers, the tap timing, what
// holding the trigger does, whether Shift joins the injected modifiers, and the profile
// buttons. Every edit is written, pushed into the engine and persisted at once; none runs the
// engine sync, so a stopped engine stays stopped.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "HotkeyKit/KeyCode.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "SettingsKitUI/SettingsInlineStepper.h"
#include "SettingsKitUI/SettingsMenuSelector.h"

#include <QLabel>
#include <QWidget>

#include <optional>

#include <string>
#include <vector>

namespace orvane::settings {

inline constexpr int kTapTimingMinimum = 100;
inline constexpr int kTapTimingMaximum = 350;
inline constexpr int kTapTimingStep = 10;

// The name tokens of the supported triggers, in the trigger table's order.
std::vector<std::string> triggerKeyOptions();
// "Left Cmd" ... "Right Ctrl" for the eight modifier keys, else the key's display name.
std::string triggerKeyLabel(hotkeykit::KeyCode key);
// The label of the supported trigger whose name token equals `name` exactly; `name` itself
// when none does.
std::string triggerKeyLabel(const std::string& name);
// The hold modes' case names, in declaration order.
std::vector<std::string> holdModeOptions();
// "Inject Modifiers", "Activate Layer", "Inject + Layer"; any other text unchanged.
std::string holdModeLabel(const std::string& option);

// Why debug logging records no key, and what to do about it; nothing while there is nothing to
// say (debug logging off, or its lines allowed).
std::optional<std::string> debugLogNotice(bool debugLoggingEnabled, KeyRecording recording);

class AdvancedTab final : public QWidget {
    Q_OBJECT

public:
    AdvancedTab(OrvaneAppModel& model, ProfileTransfer& profiles, QWidget* parent = nullptr);

    // The trigger's name token; a stored name that is no supported trigger reads "capslock".
    componentkit::Binding<std::string> triggerKeyBinding();
    // Writes are clamped to 100...350 first.
    componentkit::Binding<int> tapTimingBinding();
    componentkit::Binding<std::string> holdModeBinding();
    componentkit::Binding<bool> includeShiftBinding();

    settingskitui::SettingsMenuSelector* triggerKeySelector() const { return trigger_; }
    settingskitui::SettingsInlineStepper* tapTimingStepper() const { return tapTiming_; }
    settingskitui::SettingsMenuSelector* holdModeSelector() const { return holdMode_; }
    componentkit::ControlToggle* includeShiftSwitch() const { return includeShift_; }
    componentkit::Button* exportButton() const { return export_; }
    componentkit::Button* importButton() const { return import_; }
    // Shown only while debugLogNotice() has something to say.
    QWidget* debugLogGroup() const { return debugLog_; }
    QLabel* debugLogNoticeLabel() const { return debugLogNotice_; }
    componentkit::Button* allowKeyRecordingButton() const { return allowKeyRecording_; }

private:
    void refresh();

    OrvaneAppModel& model_;
    ProfileTransfer& profiles_;
    settingskitui::SettingsMenuSelector* trigger_ = nullptr;
    settingskitui::SettingsInlineStepper* tapTiming_ = nullptr;
    settingskitui::SettingsMenuSelector* holdMode_ = nullptr;
    componentkit::ControlToggle* includeShift_ = nullptr;
    componentkit::Button* export_ = nullptr;
    componentkit::Button* import_ = nullptr;
    QWidget* debugLog_ = nullptr;
    QLabel* debugLogNotice_ = nullptr;
    componentkit::Button* allowKeyRecording_ = nullptr;
    Subscription subscription_;
    Subscription keyRecordingSubscription_;
};

}  // namespace orvane::settings
