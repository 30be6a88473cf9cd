/*
 * Wraps a ControlSection in a zero-margin layout and writes hasDividers false onto it through the
 * environment. Children passed at construction, and any added later, go to the section in the
 * order given.
 */
#include "SettingsKitUI/SettingsGroup.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/Tokens.h"

#include <QVBoxLayout>

namespace settingskitui {

SettingsGroup::SettingsGroup(const QString& title, const std::optional<QString>& subtitle,
                             const std::vector<QWidget*>& content, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    section_ = new componentkit::ControlSection(title, subtitle);
    // Written on the section, so sections nested in the content inherit it too.
    componentkit::EnvScope::on(section_).write(componentkit::env::hasDividers, false);
    layout->addWidget(section_);
    for (QWidget* child : content) section_->addWidget(child);
}

// Later rows land in the same section and inherit its divider setting.
void SettingsGroup::addWidget(QWidget* child) { section_->addWidget(child); }

}  // namespace settingskitui
