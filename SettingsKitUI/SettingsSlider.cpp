/*
 * Builds the slider row for double values: a component slider sits trailing in a horizontal
 * control row, and that row fills this widget through a margin-free layout.
 */
#include "SettingsKitUI/SettingsSlider.h"

#include <QVBoxLayout>

namespace settingskitui {

using namespace componentkit;

SettingsSlider::SettingsSlider(const QString& title, const std::optional<QString>& description, Binding<double> value,
                               double lower, double upper, std::optional<double> step, std::optional<std::string> unit,
                               bool showValue, int precision, QWidget* parent)
    : QWidget(parent) {
    slider_ = new ControlSlider(std::move(value), lower, upper, step, std::move(unit), showValue, precision);
    row_ = new ControlRow(title, description, Qt::Horizontal, slider_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the row to the layout reparents it to this widget, which then owns it.
    layout->addWidget(row_);
}

}  // namespace settingskitui
