/*
 * Builds a whole-number settings row by widening the int binding to the 64-bit binding the
 * component stepper takes, then putting the stepper trailing in a horizontal control row.
 */
#include "SettingsKitUI/SettingsStepper.h"

#include <QVBoxLayout>

#include <cstdint>

namespace settingskitui {

using namespace componentkit;

SettingsStepper::SettingsStepper(const QString& title, const std::optional<QString>& description, Binding<int> value,
                                 int lower, int upper, int step, std::optional<std::string> unit,
                                 std::optional<bool> showValue, platform::MainLoop& loop, QWidget* parent)
    : QWidget(parent) {
    // The stepper writes only values inside [lower, upper], so they always fit an int.
    Binding<std::int64_t> wide([value] { return std::int64_t(value.get()); },
                               [value](const std::int64_t& v) { value.set(int(v)); });
    // An absent showValue becomes true, so the value is shown unless the caller passes false; the
    // loop reference goes straight through.
    stepper_ = new ControlStepper(std::move(wide), lower, upper, step, std::move(unit), showValue.value_or(true), loop);
    row_ = new ControlRow(title, description, Qt::Horizontal, stepper_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
}

}  // namespace settingskitui
