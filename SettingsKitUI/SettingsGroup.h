#pragma once

// A titled group of settings rows: the component library's section, with its automatic
// dividers switched off for everything inside it. Screens that want a separator between two
// rows place a SettingsDivider themselves.
//
//   auto* group = new SettingsGroup(tr("General"), std::nullopt, {
//       new SettingsRow(tr("Launch at login"), std::nullopt, Qt::Horizontal, toggle),
//       new SettingsDivider,
//       new SettingsRow(tr("Hotkey"), tr("Toggles the remapper"), Qt::Horizontal, recorder),
//   });

#include "ComponentKit/Forms/ControlSection.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace settingskitui {

class SettingsGroup final : public QWidget {
    Q_OBJECT

public:
    // `subtitle` becomes the section's footer; without one there is none. Takes ownership of
    // `content`, shown in order.
    SettingsGroup(const QString& title, const std::optional<QString>& subtitle, const std::vector<QWidget*>& content,
                  QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    componentkit::ControlSection* section() const { return section_; }

private:
    componentkit::ControlSection* section_;
};

}  // namespace settingskitui
