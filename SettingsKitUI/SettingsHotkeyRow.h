#pragma once

// A read-only settings row for a shortcut chosen elsewhere: title and description leading, the
// shortcut text, exactly as given, in a small pill trailing. It has no action.

#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ShortcutPill.h"

#include <QString>
#include <QWidget>

#include <string>

namespace settingskitui {

class SettingsHotkeyRow final : public QWidget {
    Q_OBJECT

public:
    // An empty description is still shown as one.
    SettingsHotkeyRow(const QString& title, const QString& description, const std::string& shortcut,
                      QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ShortcutPill* pill() const { return pill_; }

private:
    componentkit::ControlRow* row_;
    componentkit::ShortcutPill* pill_;
};

}  // namespace settingskitui
