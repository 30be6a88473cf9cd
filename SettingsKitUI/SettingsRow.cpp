/*
 * Both row types wrap a ControlRow in a layout with no margins, so the widget is exactly the size
 * of the form row.
 */
#include "SettingsKitUI/SettingsRow.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/Tokens.h"

#include <QVBoxLayout>

namespace settingskitui {

namespace {

QVBoxLayout* bareLayout(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& subtitle, Qt::Orientation axis,
                         QWidget* content, QWidget* parent)
    : QWidget(parent) {
    // addWidget below reparents the ControlRow, and with it content, to this widget.
    row_ = new componentkit::ControlRow(title, subtitle, axis, content);
    // Only whether there is a subtitle matters, not its text.
    componentkit::EnvScope::on(row_).write(componentkit::env::minControlHeight,
                                           subtitle ? kHeightWithSubtitle : kHeightWithoutSubtitle);
    bareLayout(this)->addWidget(row_);
}

VerticalSettingsRow::VerticalSettingsRow(const QString& title, const std::optional<QString>& description,
                                         QWidget* content, QWidget* parent)
    : QWidget(parent) {
    // Writes no minimum height, so the row keeps whatever height its surroundings give it.
    row_ = new componentkit::ControlRow(title, description, Qt::Vertical, content);
    bareLayout(this)->addWidget(row_);
}

}  // namespace settingskitui
