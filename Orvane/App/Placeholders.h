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

class SettingsPlaceholder final : public QWidget {
public:
    SettingsPlaceholder(OrvaneAppModel& model, std::function<void()> openOnboarding);
};

}  // namespace orvane
