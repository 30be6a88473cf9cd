#pragma once

// Every case of an enumeration as a row of tiles, the case's symbol over its title, the chosen
// one accented in white whatever tint lies above. Titles and symbols come from two maps; a
// case missing from `titles` shows no title, and with an empty `icons` no tile has a symbol.
//
//   new SettingsVerticalPicker<Layout>(layout, {{Layout::grid, "square.grid.2x2"}}, {{Layout::grid, "Grid"}});

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Pickers/ControlOptionPicker.h"
#include "SettingsKitUI/SettingsPicker.h"

#include <QMargins>
#include <QWidget>

#include <string>
#include <unordered_map>

namespace settingskitui {

class SettingsVerticalPicker final : public QWidget {
    Q_OBJECT

public:
    template <CaseIterable Option>
    SettingsVerticalPicker(componentkit::Binding<Option> selection, std::unordered_map<Option, std::string> icons,
                           std::unordered_map<Option, std::string> titles, QWidget* parent = nullptr)
        : SettingsVerticalPicker(parent) {
        componentkit::ControlOptionPicker::Symbol<Option> symbol;
        if (!icons.empty()) symbol = [icons](const Option& option) { return lookup(icons, option); };
        picker_->setOptions(
            std::move(selection), everyCase<Option>(), [titles](const Option& option) { return lookup(titles, option); },
            std::move(symbol));
    }

    componentkit::ControlOptionPicker* picker() const { return picker_; }
    // Left and right the horizontal padding token, above and below the spacing scale's `sm`.
    QMarginsF insets();

private:
    explicit SettingsVerticalPicker(QWidget* parent);
    void applyInsets();

    template <typename Option>
    static std::string lookup(const std::unordered_map<Option, std::string>& map, const Option& option) {
        auto found = map.find(option);
        return found == map.end() ? std::string() : found->second;
    }

    componentkit::ControlOptionPicker* picker_;
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
