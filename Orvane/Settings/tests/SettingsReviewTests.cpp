#include "SettingsFixture.h"

#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Settings/GeneralTab.h"
#include "Orvane/Settings/SettingsWindow.h"
#include "Platform/SystemAppearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;

namespace {

// Renders each tab of the settings window, as it opens, for looking at.
class SettingsReview : public SettingsFixture {};

TEST_F(SettingsReview, RendersEveryTabOfTheWindow) {
    grantPermissions();
    trust.keyboardReadable = false;
    launchAndSettle();
    workspace.running.push_back({"org.pqrs.Karabiner-Elements", "Karabiner-Elements", 7});
    ASSERT_FALSE(model->setToggleHotkey(hotkeykit::Hotkey{hotkeykit::KeyCode::k,
                                                          hotkeykit::ModifierSet{hotkeykit::ModifierSet::control,
                                                                                 hotkeykit::ModifierSet::option}}));
    model->setLaunchAtLoginError("Could not write the autostart entry.");
    loop.runUntilIdle();

    platform::SimulatedSystemAppearance appearance;
    appearance.setColorScheme(platform::ColorScheme::dark);
    // A desktop behind the window, so that its translucent material shows as it would.
    QWidget desktop;
    componentkit::ManualFrameClock clock;
    componentkit::EnvScope::on(&desktop).write(componentkit::env::frameClock, static_cast<componentkit::FrameClock*>(&clock));
    desktop.setAutoFillBackground(true);
    desktop.setPalette(QPalette(QColor(40, 44, 52)));
    auto* layout = new QVBoxLayout(&desktop);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* window = new SettingsWindow(services());
    theme(*window);
    componentkit::installSystemAppearance(window, appearance);
    layout->addWidget(window);
    desktop.resize(860, 640);
    desktop.show();
    loop.runUntilIdle();
    // A refused recording, so that its row shows at the window's default size.
    if (auto* general = window->findChild<GeneralTab*>())
        general->toggleHotkeyBinding().set(hotkeykit::Hotkey{
            hotkeykit::KeyCode::t, hotkeykit::ModifierSet{hotkeykit::ModifierSet::control, hotkeykit::ModifierSet::option}});
    loop.runUntilIdle();
    for (const char* tab : {"general", "rules", "advanced", "about"}) {
        window->view()->select(tab);
        // A widget laid into a shown parent shows on the next turn of Qt's event loop.
        QApplication::processEvents();
        clock.runUntilIdle();
        loop.runUntilIdle();
        QApplication::processEvents();
        // The layouts settle in rounds, as the loop on screen turns.
        for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString path = componentkit::reviewImagePath(QString("settings-window-") + tab);
        ASSERT_TRUE(componentkit::renderToPng(desktop, path));
        EXPECT_FALSE(QImage(path).isNull());
    }
}

}  // namespace
