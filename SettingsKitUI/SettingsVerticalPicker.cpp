/*
 * Wraps one option picker in a vertical layout whose margins come from environment tokens. The
 * private constructor makes the picker with a constant selection and no options, and the header's
 * template constructor then supplies them through setOptions. Margins are applied once here and
 * again on every environment change.
 */
#include "SettingsKitUI/SettingsVerticalPicker.h"

#include "ComponentKit/Tokens.h"

#include <QVBoxLayout>

#include <cmath>

namespace settingskitui {

using namespace componentkit;

SettingsVerticalPicker::SettingsVerticalPicker(QWidget* parent) : QWidget(parent) {
    picker_ = new ControlOptionPicker(Binding<int>::constant(0), std::vector<int>{}, [](int) { return std::string(); });
    // White, not the accent: the selected tile's symbol, fill and border.
    EnvScope::on(picker_).write(env::tintColor, Color::white());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_);
    // Made after the layout, because its callback runs applyInsets, which reaches the layout
    // through layout() and needs it to exist.
    env_ = new EnvReader(this, [this] { applyInsets(); });
    applyInsets();
}

QMarginsF SettingsVerticalPicker::insets() {
    const double horizontal = env_->read(env::horizontalPadding);
    const double vertical = env_->read(env::spacing).sm;
    return QMarginsF(horizontal, vertical, horizontal, vertical);
}

void SettingsVerticalPicker::applyInsets() {
    const QMarginsF margins = insets();
    // Contents margins are whole pixels, so each token is rounded: a padding of 12.5 becomes 13.
    layout()->setContentsMargins(int(std::lround(margins.left())), int(std::lround(margins.top())),
                                 int(std::lround(margins.right())), int(std::lround(margins.bottom())));
}

}  // namespace settingskitui
