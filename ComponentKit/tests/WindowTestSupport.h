#pragma once

// Simulated windows behind widgets: each top-level widget a test shows gets a SimWindow.

#include "ComponentKit/Windows/SimWindows.h"
#include "ComponentKit/Windows/WindowModifiers.h"

#include <QWidget>

#include <map>
#include <memory>

namespace componentkit::testing {

class SimWindowLocator final : public WindowLocator {
public:
    Window* windowFor(QWidget* widget) override { return &simFor(widget); }

    SimWindow& simFor(QWidget* widget) {
        auto& window = windows_[widget->window()];
        if (!window) window = std::make_unique<SimWindow>();
        return *window;
    }

    bool hasWindow(QWidget* topLevel) const { return windows_.count(topLevel) != 0; }

private:
    std::map<QWidget*, std::unique_ptr<SimWindow>> windows_;
};

}  // namespace componentkit::testing
