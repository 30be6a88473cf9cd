#pragma once

// One behaviour's card on the Rules tab: its on/off switch, a summary of the applications it
// is switched off in with "Select Apps" and (when there are any) "Clear", and for the symbol
// holds the choice of preset. The card holds no state: the tab hands it its content on every
// evaluation, and the card rebuilds only when what it shows changed shape.

#include "ComponentKit/Binding.h"
#include "Orvane/Configuration/SymbolHolds.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace componentkit {
class Button;
class ControlToggle;
}  // namespace componentkit

namespace settingskitui {
class SettingsGroup;
class SettingsMenuSelector;
class SettingsValueLabel;
}  // namespace settingskitui

namespace orvane::settings {

struct BehaviorCardContent {
    std::string name;
    std::string description;
    componentkit::Binding<bool> isEnabled = componentkit::Binding<bool>::constant(false);
    std::string scopeSummary;
    std::string scopeDescription;
    std::function<void()> onSelectApps;
    // Absent: no "Clear".
    std::function<void()> onClearExclusions;
    std::optional<SymbolHoldPreset> symbolPreset;
    // Receives the raw value of the picked preset. The "Preset" row shows only with both this
    // and a preset.
    std::function<void(const std::string&)> onSetSymbolPreset;
};

// "All Apps", or the count followed by " Excluded".
std::string scopeSummary(const std::vector<std::string>& excludedBundleIdentifiers);

// The preset menu's fixed labels, by raw value; empty for any other text.
std::string symbolPresetLabel(const std::string& rawValue);

class BehaviorCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kScopeDescription = "Disable this behavior in specific apps";
    static constexpr const char* kPresetSubtitle = "Choose a symbol layer starter layout";

    explicit BehaviorCard(BehaviorCardContent content, QWidget* parent = nullptr);

    void setContent(BehaviorCardContent content);
    const BehaviorCardContent& content() const { return content_; }

    settingskitui::SettingsGroup* group() const { return group_; }
    componentkit::ControlToggle* enabledSwitch() const { return toggle_; }
    settingskitui::SettingsValueLabel* summaryLabel() const { return summary_; }
    componentkit::Button* selectAppsButton() const { return selectApps_; }
    // Null when the card has no "Clear".
    componentkit::Button* clearButton() const { return clear_; }
    // Null when the card has no "Preset" row.
    settingskitui::SettingsMenuSelector* presetSelector() const { return preset_; }
    // The titles of the rows, top to bottom.
    std::vector<std::string> rowTitles() const { return rowTitles_; }

private:
    void rebuild();
    bool showsPreset() const { return content_.symbolPreset && content_.onSetSymbolPreset; }

    BehaviorCardContent content_;
    settingskitui::SettingsGroup* group_ = nullptr;
    componentkit::ControlToggle* toggle_ = nullptr;
    settingskitui::SettingsValueLabel* summary_ = nullptr;
    componentkit::Button* selectApps_ = nullptr;
    componentkit::Button* clear_ = nullptr;
    settingskitui::SettingsMenuSelector* preset_ = nullptr;
    std::vector<std::string> rowTitles_;
};

}  // namespace orvane::settings
