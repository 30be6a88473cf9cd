#pragma once

// A settings row for a duration in whole minutes, chosen from a row of preset buttons below
// the title: the preset equal to the value is drawn as the primary button, the others as
// secondary ones. The presets are the only way to change the value, and they are stored as
// given: the range bounds nothing.
//
//   new SettingsDurationPicker(tr("Focus length"), std::nullopt, minutes, 5, 120);

#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlRow.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;

namespace settingskitui {

struct DurationPreset {
    std::string label;
    int value = 0;
    friend bool operator==(const DurationPreset&, const DurationPreset&) = default;
};

// "15m", "25m", "30m", "45m", "60m".
const std::vector<DurationPreset>& defaultDurationPresets();

class SettingsDurationPicker final : public QWidget {
    Q_OBJECT

public:
    // Absent presets are the defaults; a given list, even an empty one, is kept as it is.
    SettingsDurationPicker(const QString& title, const std::optional<QString>& description,
                           componentkit::Binding<int> minutes, int lower, int upper,
                           std::optional<std::vector<DurationPreset>> presets = std::nullopt,
                           QWidget* parent = nullptr);

    const std::vector<DurationPreset>& presets() const { return presets_; }
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    componentkit::ControlRow* row() const { return row_; }
    // One per preset, in order; a change of selection replaces the buttons it concerns.
    const std::vector<componentkit::Button*>& buttons() const { return buttons_; }
    bool isSelected(std::size_t index) const;
    // Between the buttons: the spacing scale's `sm`.
    double gap();

    // What a click on preset `index` does.
    void choose(std::size_t index);
    // Shows the bound value again after someone else wrote it.
    void refresh();

private:
    componentkit::Button* makeButton(std::size_t index, bool selected);

    componentkit::Binding<int> minutes_;
    int lower_;
    int upper_;
    std::vector<DurationPreset> presets_;
    componentkit::ControlRow* row_;
    QHBoxLayout* stack_;
    std::vector<componentkit::Button*> buttons_;
    std::vector<bool> shownSelected_;
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
