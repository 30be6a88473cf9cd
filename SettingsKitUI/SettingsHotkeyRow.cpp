/*
 * Builds a ShortcutPill from the shortcut and hands it to a horizontal ControlRow as the trailing
 * control; the row fills the widget through a zero-margin layout.
 */
#include "SettingsKitUI/SettingsHotkeyRow.h"

#include <QVBoxLayout>

namespace settingskitui {

using namespace componentkit;

SettingsHotkeyRow::SettingsHotkeyRow(const QString& title, const QString& description, const std::string& shortcut,
                                     QWidget* parent)
    : QWidget(parent) {
    pill_ = new ShortcutPill(shortcut);
    row_ = new ControlRow(title, description, Qt::Horizontal, pill_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
}

}  // namespace settingskitui
