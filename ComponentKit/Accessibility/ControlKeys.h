#pragma once

// The keys of self-drawn controls, as Qt's own controls of the same kind take them.

#include <cstddef>
#include <optional>

class QAbstractButton;
class QKeyEvent;

namespace componentkit {

// Space, Return, Enter or Select without Control, Alt or Meta: presses a button, toggles a switch.
bool isPressKey(const QKeyEvent* event);

// Enter and Return click `button` as Space does (QAbstractButton itself takes only Space); true
// when the key was taken.
bool clickOnEnter(QAbstractButton* button, QKeyEvent* event);

// Arrows within a row or column of options: Left and Up go back, Right and Down forward, Home and
// End to the ends; no wrap. Nothing for other keys. From no current option, forward starts at
// the first and back at the last.
std::optional<std::size_t> movedChoice(const QKeyEvent* event, std::optional<std::size_t> current, std::size_t count);

// Steps a key asks of a stepper: Up and Down one, Page Up and Page Down ten. Nothing otherwise.
std::optional<int> stepperSteps(const QKeyEvent* event);

}  // namespace componentkit
