/*
 * Wraps the component status badge, with no symbol, in a fixed-size, margin-free widget.
 */
#include "SettingsKitUI/SettingsStatusBadge.h"

#include <QVBoxLayout>

namespace settingskitui {

SettingsStatusBadge::SettingsStatusBadge(std::string text, componentkit::Color tint, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // std::nullopt is the absent symbol, so no caller can add one.
    badge_ = new componentkit::ControlStatusBadge(std::move(text), tint, std::nullopt);
    layout->addWidget(badge_);
}

}  // namespace settingskitui
