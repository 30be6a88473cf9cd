#pragma once

// The application around the one model: the tray icon with its panel (or, on a desktop
// without a tray, the panel as a small window opened at start-up, so the application is never
// invisible) and the windows behind the router. Quitting stops the engine first.

#include "Orvane/App/WindowRouter.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/SettingsServices.h"
#include "Platform/SystemAppearance.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvane {

class OrvaneApp {
public:
    // Needs the QApplication. The model, the appearance and what the settings host refers to
    // must outlive the application object.
    OrvaneApp(OrvaneAppModel& model, platform::SystemAppearance& appearance, const settings::SettingsHost& settingsHost);
    ~OrvaneApp();
    OrvaneApp(const OrvaneApp&) = delete;
    OrvaneApp& operator=(const OrvaneApp&) = delete;

    OrvaneAppModel& model() { return model_; }
    WindowRouter& router() { return router_; }
    bool usesTray() const { return bool(tray_); }
    QWidget& panel() { return *panel_; }

    // Stops the engine, releasing what it holds down, then ends the event loop.
    void quit();

    static constexpr const char* kAccessibleName = "Orvane";

    // The asterisk on a tile that shows on light and dark panels alike.
    static QIcon trayIcon();

private:
    void showPanelFromTray();

    OrvaneAppModel& model_;
    WindowRouter router_;
    QObject context_;
    std::unique_ptr<QWidget> panel_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::function<bool()> panelJustDismissed_;
};

// Makes `panel` the tray's panel: a frameless window above the others that goes away when it
// loses the focus or on Escape, as a menu would. It is no popup, so that screen readers can
// explore it while it is open (popups are left out of the application's accessible windows).
// Says whether a click just closed it.
std::function<bool()> makeTrayPanel(QWidget& panel);

// Program entry: the Qt application, the host services, the model and the scenes.
int runOrvaneApp(int argc, char** argv);

}  // namespace orvane
