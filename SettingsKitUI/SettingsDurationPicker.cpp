#include "SettingsKitUI/SettingsDurationPicker.h"

#include "ComponentKit/Buttons/ButtonStyle.h"
#include "ComponentKit/Tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace settingskitui {

using namespace componentkit;

const std::vector<DurationPreset>& defaultDurationPresets() {
    static const std::vector<DurationPreset> presets = {
        {"15m", 15}, {"25m", 25}, {"30m", 30}, {"45m", 45}, {"60m", 60}};
    return presets;
}

SettingsDurationPicker::SettingsDurationPicker(const QString& title, const std::optional<QString>& description,
                                               Binding<int> minutes, int lower, int upper,
                                               std::optional<std::vector<DurationPreset>> presets, QWidget* parent)
    : QWidget(parent),
      minutes_(std::move(minutes)),
      lower_(lower),
      upper_(upper),
      presets_(presets ? std::move(*presets) : defaultDurationPresets()) {
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stack_ = new QHBoxLayout(content);
    stack_->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        shownSelected_.push_back(isSelected(i));
        buttons_.push_back(makeButton(i, shownSelected_.back()));
        stack_->addWidget(buttons_.back(), 0, Qt::AlignVCenter);
    }
    // The buttons sit at the leading edge.
    stack_->addStretch(1);
    env_ = new EnvReader(content, [this] { stack_->setSpacing(int(std::lround(gap()))); });
    stack_->setSpacing(int(std::lround(gap())));
    // Vertical even without a description: the presets always stand below the title.
    row_ = new ControlRow(title, description, Qt::Vertical, content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
}

bool SettingsDurationPicker::isSelected(std::size_t index) const { return minutes_.get() == presets_.at(index).value; }

double SettingsDurationPicker::gap() { return env_->read(env::spacing).sm; }

Button* SettingsDurationPicker::makeButton(std::size_t index, bool selected) {
    auto* button = new Button(QString::fromStdString(presets_[index].label));
    EnvScope::on(button).append(
        writes::buttonStyle(selected ? ComponentButtonStyle::primary : ComponentButtonStyle::secondary));
    connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
    return button;
}

void SettingsDurationPicker::choose(std::size_t index) {
    // No check against the range: a preset outside it is stored as it is.
    minutes_.set(presets_.at(index).value);
    refresh();
}

void SettingsDurationPicker::refresh() {
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        const bool selected = isSelected(i);
        if (selected == shownSelected_[i]) continue;
        // A new button for the other style, as a fresh branch: hover and press start over.
        Button* old = buttons_[i];
        buttons_[i] = makeButton(i, selected);
        delete stack_->replaceWidget(old, buttons_[i]);  // the old layout item is ours
        old->hide();
        old->deleteLater();  // it may be the button whose click brought us here
        shownSelected_[i] = selected;
    }
}

}  // namespace settingskitui
