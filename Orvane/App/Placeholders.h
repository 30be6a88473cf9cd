#pragma once

// Stand-ins for the screens until they arrive: each reads and drives the model the way the
// real screen will, with plain widgets.

#include "Orvane/App/WindowRouter.h"
#include "Orvane/Application/OrvaneAppModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

class MenuBarPanelPlaceholder final : public QWidget {
public:
    MenuBarPanelPlaceholder(OrvaneAppModel& model, WindowRouter& router, std::function<void()> quit);

protected:
    // Every time it is shown: permissions re-read, launch at login refreshed, engine synced.
    void showEvent(QShowEvent* event) override;

private:
    void refreshStatus();

    OrvaneAppModel& model_;
    QLabel* status_ = nullptr;
    QCheckBox* masterSwitch_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

class SettingsPlaceholder final : public QWidget {
public:
    SettingsPlaceholder(OrvaneAppModel& model, std::function<void()> openOnboarding);
};

}  // namespace orvane
