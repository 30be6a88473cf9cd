/*
 * Keeps at most one settings window: showSettings builds a SettingsWindow holding a SettingsView,
 * or brings the existing window forward. The window reports its close and each move or resize
 * through callbacks that capture a QPointer, so a destroyed manager is never called. On close the
 * manager forgets the window and defers its deletion. While autosaving, the frame is written to
 * defaults as four numbers and restored when the next window is created.
 */
#include "SettingsKitUI/SettingsWindowManager.h"

#include <QEvent>
#include <QVBoxLayout>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace settingskitui {

using settingskit::SettingsSection;
using settingskit::SettingsSectionList;

// Example: "10 20 800 600" parses; "10 20 800" and "10 20 800 600 x" fail. The classic locale
// keeps the decimal point a period whatever the user's locale is.
std::optional<SavedWindowFrame> SavedWindowFrame::parse(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    SavedWindowFrame frame;
    if (!(in >> frame.x >> frame.y >> frame.width >> frame.height)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    for (double value : {frame.x, frame.y, frame.width, frame.height}) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    // Zero or negative sizes are rejected, so a stored frame can never shrink the window to
    // nothing.
    if (!(frame.width > 0 && frame.height > 0)) return std::nullopt;
    return frame;
}

std::string SavedWindowFrame::text() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Space-separated, in the same order and locale that parse reads back.
    out << x << ' ' << y << ' ' << width << ' ' << height;
    return out.str();
}

std::string SettingsWindowManager::frameDefaultsKey(const std::string& autosaveName) {
    // An autosave name "Main" gives the key "Window Frame Main".
    return "Window Frame " + autosaveName;
}

namespace {

// The configuration behind showSettings(container, sections).
class SimpleSettingsConfiguration final : public settingskit::SettingsConfiguration {
public:
    SimpleSettingsConfiguration(SettingsSectionList sections, std::string title, settingskit::WindowSize size)
        : sections_(std::move(sections)), title_(std::move(title)), size_(size) {}

    SettingsSectionList sections() const override { return sections_; }
    std::string windowTitle() const override { return title_; }
    settingskit::WindowSize initialWindowSize() const override { return size_; }
    double windowCornerRadius() const override { return 12; }

private:
    SettingsSectionList sections_;
    std::string title_;
    settingskit::WindowSize size_;
};

// The window: titled, closable and resizable, not minimisable. It tells its owner when it
// closes and whenever its frame changes.
class SettingsWindow final : public QWidget {
public:
    // The flag list has no minimise hint, which is what leaves the window without a minimise
    // button.
    SettingsWindow(std::function<void()> onClose, std::function<void()> onFrameChange)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMaximizeButtonHint),
          onClose_(std::move(onClose)),
          onFrameChange_(std::move(onFrameChange)) {}

    void setAutosaving(bool autosaving) { autosaving_ = autosaving; }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::Close: {
                // The base handler runs first, so the callbacks fire only when the close was
                // accepted.
                const bool result = QWidget::event(event);
                if (event->isAccepted() && onClose_) {
                    // The final frame is saved before autosaving stops. The callback is moved out
                    // and cleared before it runs, so a second close event cannot call it again.
                    if (autosaving_ && onFrameChange_) onFrameChange_();
                    autosaving_ = false;
                    auto onClose = std::move(onClose_);
                    onClose_ = nullptr;
                    onClose();
                }
                return result;
            }
            case QEvent::Move:
            case QEvent::Resize:
                // No return here: the event still goes on to the base handler below.
                if (autosaving_ && onFrameChange_) onFrameChange_();
                break;
            default: break;
        }
        return QWidget::event(event);
    }

private:
    std::function<void()> onClose_;
    std::function<void()> onFrameChange_;
    bool autosaving_ = false;
};

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

SettingsWindowManager::SettingsWindowManager(Services services, QObject* parent)
    : QObject(parent), services_(services) {}

// QPointer is null if the window was already deleted; deleting it here sends no close event, so no
// callbacks run.
SettingsWindowManager::~SettingsWindowManager() { delete window_.data(); }

void SettingsWindowManager::showSettings(std::shared_ptr<const settingskit::SettingsConfiguration> configuration,
                                         SettingsView::ContentBuilder content) {
    // A second call only brings the window forward; the new configuration and builder are dropped.
    if (window_) {
        bringToFront(window_);
        return;
    }
    const settingskit::WindowSize size = configuration->initialWindowSize();
    const QPointer<SettingsWindowManager> self(this);
    auto* window = new SettingsWindow(
        [self] {
            if (self) self->forget();
        },
        [self] {
            if (self) self->saveFrame();
        });
    window->setWindowTitle(QString::fromStdString(configuration->windowTitle()));
    auto* view = new SettingsView(std::move(configuration), std::move(content),
                                  SettingsWindowServices{services_.windows, services_.loop});
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(int(std::lround(size.width)), int(std::lround(size.height)));
    window_ = window;
    view_ = view;
    if (componentkit::Window* port = services_.windows.windowFor(window)) port->center();
    // After the centring, so that a saved frame takes its place.
    restoreFrame();
    // Switched on only after the frame is restored, so the resizes and moves made during setup
    // write nothing to defaults.
    window->setAutosaving(true);
    bringToFront(window);
}

void SettingsWindowManager::showSettings(const settingskit::SettingsContainer&, SettingsSectionList sections) {
    auto configuration = std::make_shared<SimpleSettingsConfiguration>(
        std::move(sections), settingskit::SettingsConfiguration::kDefaultWindowTitle,
        settingskit::SettingsConfiguration::kDefaultWindowSize);
    // Each section gets an empty widget as its page.
    showSettings(std::move(configuration), [](const SettingsSection&) { return new QWidget; });
}

void SettingsWindowManager::hideSettings() {
    // Closing delivers the close event, which calls forget through the window's callback.
    if (window_) window_->close();
    window_ = nullptr;
}

bool SettingsWindowManager::isSettingsVisible() const { return window_ && window_->isVisible(); }

void SettingsWindowManager::forget() {
    QWidget* window = window_;
    window_ = nullptr;
    view_ = nullptr;
    // Not while its own close event is being delivered.
    if (window) window->deleteLater();
}

void SettingsWindowManager::saveFrame() {
    if (!window_) return;
    const QRect rect = window_->geometry();
    // geometry() excludes the window manager's frame, so the saved values are the client area's
    // position and size.
    const SavedWindowFrame saved{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
    services_.defaults.set(frameDefaultsKey(kFrameAutosaveName), saved.text());
}

void SettingsWindowManager::restoreFrame() {
    const auto text = services_.defaults.string(frameDefaultsKey(kFrameAutosaveName));
    // With no saved text or no window nothing happens; text that fails to parse is ignored too,
    // and the window keeps its centred place.
    if (!text || !window_) return;
    const auto saved = SavedWindowFrame::parse(*text);
    if (!saved) return;
    window_->setGeometry(int(std::lround(saved->x)), int(std::lround(saved->y)), int(std::lround(saved->width)),
                         int(std::lround(saved->height)));
}

}  // namespace settingskitui
