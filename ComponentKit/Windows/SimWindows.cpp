/*
 * Gives the simulator its behaviour: frames change at once, key state tells observers only when it
 * really changes, and the application moves key status from one window to another.
 */
#include "ComponentKit/Windows/SimWindows.h"

namespace componentkit {

SimWindow::SimWindow(Rect frame, WindowAttributes attributes) : Window(attributes), frame_(frame) {}

void SimWindow::setFrameOrigin(Point origin) {
    frame_.x = origin.x;
    frame_.y = origin.y;
}

void SimWindow::setContentSize(Size size) {
    frame_.width = size.width;
    // Example: 400×300 content with titleBarHeight 28 gives a 400×328 frame.
    frame_.height = size.height + titleBarHeight;
}

void SimWindow::animateFrame(Rect target, double duration, CubicBezier curve) {
    animations.push_back({target, duration, curve});
    frame_ = target;
}

void SimWindow::setKey(bool key) {
    if (key_ == key) return;
    key_ = key;
    notifyKeyChanged(key);
}

std::optional<Screen> SimScreens::mainScreen() const {
    if (screens_.empty()) return std::nullopt;
    // An index past the end falls back to the first screen.
    return screens_[mainIndex_ < screens_.size() ? mainIndex_ : 0];
}

void SimApplication::makeKey(SimWindow* window) {
    if (key_ == window) return;
    SimWindow* old = key_;
    key_ = window;
    // The old window is told first, so observers never see two key windows at once.
    if (old) old->setKey(false);
    if (window) window->setKey(true);
}

}  // namespace componentkit
