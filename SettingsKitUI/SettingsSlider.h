#pragma once

// A settings row for a value of a continuous range: title and description leading, the
// component slider trailing. The row stays horizontal with or without a description.
//
//   new SettingsSlider<float>(tr("Opacity"), std::nullopt, opacity, 0.f, 1.f, 0.25f, "%", true, 0);

#include "ComponentKit/Binding.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlSlider.h"

#include <QString>
#include <QWidget>

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

namespace settingskitui {

class SettingsSlider final : public QWidget {
    Q_OBJECT

public:
    // `step` absent means any value of the range. `precision` is the value text's number of
    // decimals, `unit` follows it after a blank.
    template <std::floating_point T>
    SettingsSlider(const QString& title, const std::optional<QString>& description, componentkit::Binding<T> value,
                   std::type_identity_t<T> lower, std::type_identity_t<T> upper,
                   std::optional<std::type_identity_t<T>> step, std::optional<std::string> unit, bool showValue,
                   int precision, QWidget* parent = nullptr)
        : SettingsSlider(title, description, asDouble(std::move(value)), double(lower), double(upper),
                         step ? std::optional<double>(double(*step)) : std::nullopt, std::move(unit), showValue,
                         precision, parent) {}

    SettingsSlider(const QString& title, const std::optional<QString>& description,
                   componentkit::Binding<double> value, double lower, double upper, std::optional<double> step,
                   std::optional<std::string> unit, bool showValue, int precision, QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ControlSlider* slider() const { return slider_; }

private:
    template <std::floating_point T>
    static componentkit::Binding<double> asDouble(componentkit::Binding<T> value) {
        if constexpr (std::is_same_v<T, double>) {
            return value;
        } else {
            return componentkit::Binding<double>([value] { return double(value.get()); },
                                                 [value](const double& v) { value.set(T(v)); });
        }
    }

    componentkit::ControlRow* row_;
    componentkit::ControlSlider* slider_;
};

}  // namespace settingskitui
