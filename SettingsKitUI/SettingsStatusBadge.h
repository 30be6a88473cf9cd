#pragma once

// A tinted status badge for settings rows ("Granted", "Karabiner Detected"): the component
// library's status badge, always without a symbol.

#include "ComponentKit/Color.h"
#include "ComponentKit/Feedback/ControlStatusBadge.h"

#include <QWidget>

#include <string>

namespace settingskitui {

class SettingsStatusBadge final : public QWidget {
    Q_OBJECT

public:
    SettingsStatusBadge(std::string text, componentkit::Color tint, QWidget* parent = nullptr);

    componentkit::ControlStatusBadge* badge() const { return badge_; }

private:
    componentkit::ControlStatusBadge* badge_;
};

}  // namespace settingskitui
