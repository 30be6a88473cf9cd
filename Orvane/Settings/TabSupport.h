#pragma once

// Building blocks shared by the settings tabs.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/ControlToggle.h"

#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace orvane::settings {

// The tab's own column: top-leading, the full width, groups `spacing.lg` apart, no padding.
// Groups are added with addTabGroup(), which keeps the stretch at the bottom.
QVBoxLayout* tabColumn(QWidget* tab);
void addTabGroup(QVBoxLayout* column, QWidget* group);

// A row of controls, centred vertically, `spacing.sm` apart.
QWidget* controlStack(std::initializer_list<QWidget*> controls);

// A settings switch: no label of its own, the row names it.
componentkit::ControlToggle* settingsSwitch(componentkit::Binding<bool> isOn);

// A settings button in the secondary style.
componentkit::Button* settingsButton(const QString& title, std::function<void()> action);

// A caption in the secondary colour for outside text (dates, states): plain text, selectable,
// one line, right-aligned beside its row's title.
QLabel* captionText();

// The same caption for a message that must be read whole (an error, a notice): it sits under
// its row's title, left-aligned, at the row's width, on as many lines as it needs.
QLabel* messageText();

}  // namespace orvane::settings
