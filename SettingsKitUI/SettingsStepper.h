#pragma once

// A settings row for a whole number: title and description leading, the component stepper
// trailing, whose buttons repeat while held. A step that would leave the range does nothing.
//
//   new SettingsStepper(tr("Retries"), std::nullopt, retries, 0, 10, 1, " times", std::nullopt, loop);

#include "ComponentKit/Binding.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlStepper.h"
#include "Platform/MainLoop.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace settingskitui {

class SettingsStepper final : public QWidget {
    Q_OBJECT

public:
    // `showValue` absent shows the value. Held buttons repeat on `loop`, which must outlive the
    // row.
    SettingsStepper(const QString& title, const std::optional<QString>& description, componentkit::Binding<int> value,
                    int lower, int upper, int step, std::optional<std::string> unit, std::optional<bool> showValue,
                    platform::MainLoop& loop, QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ControlStepper* stepper() const { return stepper_; }

private:
    componentkit::ControlRow* row_;
    componentkit::ControlStepper* stepper_;
};

}  // namespace settingskitui
