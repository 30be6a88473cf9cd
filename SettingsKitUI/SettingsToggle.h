#pragma once

#include "ComponentKit/Binding.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlToggle.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace settingskitui {

// A settings row with a switch trailing; flipping it writes the binding and nothing else.
class SettingsToggle final : public QWidget {
    Q_OBJECT

public:
    SettingsToggle(const QString& title, const std::optional<QString>& description, componentkit::Binding<bool> isOn,
                   QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ControlToggle* toggle() const { return toggle_; }

private:
    componentkit::ControlRow* row_;
    componentkit::ControlToggle* toggle_;
};

}  // namespace settingskitui
