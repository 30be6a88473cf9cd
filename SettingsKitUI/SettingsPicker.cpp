/*
 * Builds the picker row around a ControlPicker and keeps the picker's display style in step with
 * the environment. The private constructor starts the picker with a constant binding and no
 * options; the template constructor then gives it the real options through setOptions.
 */
#include "SettingsKitUI/SettingsPicker.h"

#include "ComponentKit/Tokens.h"

#include <QVBoxLayout>

namespace settingskitui {

using namespace componentkit;

SettingsPicker::SettingsPicker(const QString& title, const std::optional<QString>& description,
                               std::optional<PickerStyle> style, QWidget* parent)
    : QWidget(parent), style_(style) {
    picker_ = new ControlPicker(Binding<int>::constant(0), std::vector<int>{}, [](int) { return std::string(); });
    row_ = new ControlRow(title, description, description ? Qt::Vertical : Qt::Horizontal, picker_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    // applyStyle runs now and again on each environment change, so a configuration an ancestor
    // writes later still reaches the picker.
    env_ = new EnvReader(this, [this] { applyStyle(); });
    applyStyle();
}

PickerStyle SettingsPicker::effectiveStyle() {
    return effectivePickerStyle(style_, env_->read(keys::settingsPickerConfiguration));
}

void SettingsPicker::applyStyle() {
    // Written on the picker itself, so the row's own style beats any configuration above.
    EnvScope::on(picker_).write(componentkit::env::pickerDisplayStyle, pickerDisplayStyle(effectiveStyle()));
}

}  // namespace settingskitui
