#include "Orvane/App/OrvaneApp.h"

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Pickers/FramedMenu.h"
#include "ComponentKit/SchemePalette.h"
#include "Orvane/MenuBar/MenuBarPanel.h"

#include "Orvane/App/HostServices.h"
#include "Orvane/App/QuitSignals.h"
#include "Orvane/App/Scenes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Closing the stand-in panel window leaves nothing on screen, so it quits instead.
class QuitOnClose final : public QObject {
public:
    QuitOnClose(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) quit_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> quit_;
};

// Hides the tray panel once it is no longer the active window, or on Escape.
class PanelDismisser final : public QObject {
public:
    using QObject::QObject;
    // A click on the tray icon takes the focus from the panel before the icon hears it: that
    // click closed the panel, and must not open it again.
    bool justDismissed() const { return dismissed_.isValid() && dismissed_.elapsed() < 400; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* panel = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowDeactivate && panel->isVisible()) {
            panel->hide();
            dismissed_.start();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                   static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            panel->hide();
            return true;
        }
        return false;
    }

private:
    QElapsedTimer dismissed_;
};

}  // namespace

std::function<bool()> makeTrayPanel(QWidget& panel) {
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // No title bar shows it; a screen reader says it.
    panel.setWindowTitle(OrvaneApp::kAccessibleName);
    QPointer<PanelDismisser> dismisser = new PanelDismisser(&panel);
    panel.installEventFilter(dismisser);
    return [dismisser] { return dismisser && dismisser->justDismissed(); };
}

QIcon OrvaneApp::trayIcon() {
    // Panels come light and dark, and a theme's symbolic icon is drawn for one of them: a white
    // asterisk on a dark rounded tile stands out on either.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF tile(0.5, 0.5, size - 1, size - 1);
        painter.setPen(QPen(QColor(255, 255, 255, 90), std::max(1.0, size / 32.0)));
        painter.setBrush(QColor(32, 32, 36, 235));
        painter.drawRoundedRect(tile, size * 0.22, size * 0.22);
        // Drawn rather than taken from the icon theme, which has no asterisk of its own.
        QRectF glyph = tile.adjusted(size * 0.24, size * 0.24, -size * 0.24, -size * 0.24);
        painter.setPen(QPen(Qt::white, std::max(1.5, size / 9.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            double angle = M_PI / 2 + i * M_PI / 3;
            QPointF offset(glyph.width() / 2 * std::cos(angle), glyph.height() / 2 * std::sin(angle));
            painter.drawLine(glyph.center() + offset, glyph.center() - offset);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

OrvaneApp::OrvaneApp(OrvaneAppModel& model, platform::SystemAppearance& appearance,
                     const settings::SettingsHost& settingsHost)
    : model_(model) {
    QApplication::setQuitOnLastWindowClosed(false);
    // The asterisk tile is the application's icon: every window without one of its own shows
    // it, and the welcome page draws it.
    QApplication::setWindowIcon(trayIcon());
    // Qt's own menus and dialogs draw from the palette: it follows the scheme as our views do.
    new componentkit::WindowSchemeFollower(appearance, &context_);
    scenes::registerWindows(router_, model_, appearance, settingsHost);
    panel_ = scenes::makeMenuBarPanel(model_, router_, appearance, [this] { quit(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context_, [this] { model_.prepareForQuit(); });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        panelJustDismissed_ = makeTrayPanel(*panel_);
        trayMenu_ = std::make_unique<componentkit::FramedMenu>();
        trayMenu_->addAction("Show Orvane", [this] { showPanelFromTray(); });
        trayMenu_->addAction("Settings…", [this] { router_.open(scenes::kSettingsId); });
        trayMenu_->addSeparator();
        trayMenu_->addAction("Quit Orvane", [this] { quit(); });
        tray_ = std::make_unique<QSystemTrayIcon>(trayIcon());
        tray_->setToolTip(kAccessibleName);
        tray_->setContextMenu(trayMenu_.get());
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, &context_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                                 showPanelFromTray();
                             }
                         });
        tray_->show();
    } else {
        panel_->setWindowFlags(Qt::Window);
        panel_->setWindowTitle(kAccessibleName);
        panel_->setWindowIcon(trayIcon());
        panel_->installEventFilter(new QuitOnClose([this] { quit(); }, &context_));
        panel_->resize(320, panel_->sizeHint().height());
        panel_->show();
    }
}

OrvaneApp::~OrvaneApp() {
    if (tray_) tray_->hide();
}

void OrvaneApp::showPanelFromTray() {
    if (panel_->isVisible() || (panelJustDismissed_ && panelJustDismissed_())) {
        panel_->hide();
        return;
    }
    // Read the state first, so the panel is placed at the size it shows with.
    if (auto* panel = dynamic_cast<menubar::MenuBarPanel*>(panel_.get())) panel->refreshState();
    panel_->adjustSize();
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    QPoint position = anchor.isValid() ? anchor.bottomLeft() : QCursor::pos();
    if (QScreen* screen = QGuiApplication::screenAt(position)) {
        QRect area = screen->availableGeometry();
        position.setX(std::clamp(position.x(), area.left(), area.right() - panel_->width()));
        position.setY(std::clamp(position.y(), area.top(), area.bottom() - panel_->height()));
    }
    panel_->move(position);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OrvaneApp::quit() {
    model_.prepareForQuit();
    QCoreApplication::quit();
}

int runOrvaneApp(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orvane");
    componentkit::installWindowAccessibility();
    // No display name: Qt would append it to every window title that does not end with it,
    // and the settings window would read "Orvane Settings — Orvane".
    // The launcher's desktop entry: a Wayland desktop matches the windows to it, and its icon.
    QGuiApplication::setDesktopFileName("com.plexwyn.Orvane");
    HostServices host;
    OrvaneAppModel model(host.services());
    OrvaneApp app(model, host.appearance(), host.settingsHost());
    QuitSignals quitSignals([&app] { app.quit(); });
    return QApplication::exec();
}

}  // namespace orvane
