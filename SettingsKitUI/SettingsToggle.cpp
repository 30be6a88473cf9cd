/*
 * Builds a switch row: the toggle takes the binding and sits trailing in a horizontal control row,
 * which fills this widget through a margin-free layout.
 */
#include "SettingsKitUI/SettingsToggle.h"

#include <QVBoxLayout>

namespace settingskitui {

using namespace componentkit;

SettingsToggle::SettingsToggle(const QString& title, const std::optional<QString>& description, Binding<bool> isOn,
                               QWidget* parent)
    : QWidget(parent) {
    toggle_ = new ControlToggle(std::move(isOn));
    row_ = new ControlRow(title, description, Qt::Horizontal, toggle_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
}

}  // namespace settingskitui
