#pragma once

// A settings row that offers every case of an enumeration as a segmented row or a menu. The
// style is the row's own when it has one, else the `settingsPickerConfiguration` that an
// ancestor writes, else segmented. The row stacks its control below the title when it has a
// description and puts it beside the title otherwise.
//
//   enum class Layout { compact, regular };   // with AllCases<Layout> and description(Layout)
//   new SettingsPicker<Layout>(tr("Layout"), std::nullopt, layout);
//   EnvScope::on(page).write(settingskitui::keys::settingsPickerConfiguration, {true, PickerStyle::menu});

#include "ComponentKit/Binding.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Pickers/ControlPicker.h"
#include "ComponentKit/StyleEnums.h"

#include <QString>
#include <QWidget>

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace settingskitui {

enum class PickerStyle { menu, segmented };

struct SettingsPickerConfiguration {
    // Carried for pickers; no picker of the library reads it yet.
    bool showsIcons = true;
    PickerStyle style = PickerStyle::segmented;
    friend constexpr bool operator==(const SettingsPickerConfiguration&, const SettingsPickerConfiguration&) = default;
};

// The library's own tokens, apart from the component library's `env`.
namespace keys {
inline constexpr componentkit::EnvKey<SettingsPickerConfiguration> settingsPickerConfiguration{
    "settingsPickerConfiguration", SettingsPickerConfiguration{}};
}  // namespace keys

// The style a picker shows: its own, else the configuration's.
constexpr PickerStyle effectivePickerStyle(std::optional<PickerStyle> own, const SettingsPickerConfiguration& configuration) {
    return own.value_or(configuration.style);
}

constexpr componentkit::PickerDisplayStyle pickerDisplayStyle(PickerStyle style) {
    switch (style) {
        case PickerStyle::menu: return componentkit::PickerDisplayStyle::menu;
        case PickerStyle::segmented: return componentkit::PickerDisplayStyle::segmented;
    }
    return componentkit::PickerDisplayStyle::segmented;
}

// An enumeration whose cases componentkit::AllCases lists in declaration order.
template <typename Option>
concept CaseIterable = std::equality_comparable<Option> && requires { componentkit::AllCases<Option>::values; };

// ...and that describes each case for display, by a `description(option)` found by lookup.
template <typename Option>
concept DescribedCase = CaseIterable<Option> && requires(const Option& option) {
    { description(option) } -> std::convertible_to<std::string>;
};

template <CaseIterable Option>
std::vector<Option> everyCase() {
    const auto& values = componentkit::AllCases<Option>::values;
    return std::vector<Option>(values.begin(), values.end());
}

class SettingsPicker final : public QWidget {
    Q_OBJECT

public:
    // `icons` names a system symbol per option; options it lacks show none, and without it no
    // option shows one.
    template <DescribedCase Option>
    SettingsPicker(const QString& title, const std::optional<QString>& descriptionText,
                   componentkit::Binding<Option> selection, std::optional<PickerStyle> style = std::nullopt,
                   std::type_identity_t<std::optional<std::unordered_map<Option, std::string>>> icons = std::nullopt,
                   QWidget* parent = nullptr)
        : SettingsPicker(title, descriptionText, style, parent) {
        componentkit::ControlPicker::Symbols<Option> symbols;
        if (icons) {
            symbols = [icons = *icons](const Option& option) -> std::optional<std::string> {
                auto found = icons.find(option);
                if (found == icons.end()) return std::nullopt;
                return found->second;
            };
        }
        picker_->setOptions(
            std::move(selection), everyCase<Option>(),
            [](const Option& option) { return std::string(description(option)); }, std::move(symbols));
    }

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ControlPicker* picker() const { return picker_; }
    PickerStyle effectiveStyle();

private:
    SettingsPicker(const QString& title, const std::optional<QString>& description, std::optional<PickerStyle> style,
                   QWidget* parent);
    void applyStyle();

    std::optional<PickerStyle> style_;
    componentkit::ControlRow* row_;
    componentkit::ControlPicker* picker_;
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
