/*
 * Turns key events into what self-drawn controls do with them: whether a key presses, where an
 * arrow moves a choice among `count` options, and how many steps a stepper takes.
 */
#include "ComponentKit/Accessibility/ControlKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace componentkit {

namespace {

constexpr int kPageSteps = 10;

bool plain(const QKeyEvent* event) {
    // Shift is not checked, so Shift+Space still counts as a press and Shift+arrows still move a
    // choice.
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

}  // namespace

bool isPressKey(const QKeyEvent* event) {
    if (!plain(event)) return false;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select: return true;
        default: return false;
    }
}

bool clickOnEnter(QAbstractButton* button, QKeyEvent* event) {
    if (!isPressKey(event) || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) return false;
    // A held Return clicks only once, but its repeats are still reported as taken so nothing else
    // acts on them.
    if (event->isAutoRepeat()) return true;
    button->click();
    return true;
}

std::optional<std::size_t> movedChoice(const QKeyEvent* event, std::optional<std::size_t> current, std::size_t count) {
    if (!plain(event) || count == 0) return std::nullopt;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            // A missing or out-of-range current counts as outside the row, so with count 3 and
            // current 5, Left gives 2.
            if (!current || *current >= count) return count - 1;
            return *current == 0 ? 0 : *current - 1;
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (!current || *current >= count) return 0;
            // Stops at the last option: with count 3 and current 2, Right stays at 2.
            return *current + 1 < count ? *current + 1 : *current;
        case Qt::Key_Home: return 0;
        case Qt::Key_End: return count - 1;
        default: return std::nullopt;
    }
}

std::optional<int> stepperSteps(const QKeyEvent* event) {
    if (!plain(event)) return std::nullopt;
    switch (event->key()) {
        case Qt::Key_Up: return 1;
        case Qt::Key_Down: return -1;
        case Qt::Key_PageUp: return kPageSteps;
        case Qt::Key_PageDown: return -kPageSteps;
        default: return std::nullopt;
    }
}

}  // namespace componentkit
