#pragma once

// The model, its windows behind a router and the settings host, as the application has them.

#include "ComponentKit/tests/WindowTestSupport.h"
#include "Orvane/App/Scenes.h"
#include "Orvane/App/WindowRouter.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/Settings/Clipboard.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "Orvane/Settings/SettingsServices.h"
#include "Platform/SystemAppearance.h"

#include <QApplication>
#include <QWidget>

namespace orvane {

class AppShellTest : public orvane::testing::ModelFixture {
protected:
    void SetUp() override {
        launchAndSettle();
        scenes::registerWindows(router, *model, appearance, settingsHost());
    }
    void TearDown() override { QApplication::processEvents(); }

    int topLevelWindowsNamed(const QString& name) {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) ++count;
        }
        return count;
    }

    // The settings window's host services; none of its panels is opened here.
    settings::SettingsHost settingsHost() {
        return {toasts, fileDialogs, profileFiles, clipboard, workspace, windows, settings::BundleInfo{}, settings::SystemInfo{}};
    }

    platform::SimulatedSystemAppearance appearance;
    componentkit::ToastManager toasts{loop};
    settings::QtFileDialogs fileDialogs;
    settings::HostProfileFiles profileFiles;
    settings::QtClipboard clipboard;
    componentkit::testing::SimWindowLocator windows;
    WindowRouter router;
};

}  // namespace orvane
