/*
 * Connects the window restyles to widgets. A tracker filters its widget's re-parent and show
 * events. Whenever the widget's top-level window changes, the tracker reports the port window that
 * the locator finds for it. Each factory wraps a restyle's logic in a modifier parented to the
 * content, so the logic lives as long as that widget. The resign-active helper ties a watcher's
 * observation to the content's lifetime in the same way, by parenting a holder to it.
 */
#include "ComponentKit/Windows/WindowModifiers.h"

#include <QEvent>

namespace componentkit {

WindowTracker::WindowTracker(QWidget* widget, WindowLocator& locator, OnMove onMove)
    : QObject(widget), widget_(widget), locator_(locator), onMove_(std::move(onMove)) {
    widget->installEventFilter(this);
    check();
}

void WindowTracker::check() {
    QWidget* top = widget_->window();
    // A widget taken out of its window is in none until it is shown as a window of its own.
    const bool removed = top == widget_ && checked_ && host_ != widget_ && !widget_->isVisible();
    QWidget* next = removed ? nullptr : top;
    if (checked_ && next == host_) return;
    checked_ = true;
    host_ = next;
    onMove_(next ? locator_.windowFor(next) : nullptr);
}

bool WindowTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) check();
    return false;
}

PlainWindowModifier* plainWindow(QWidget* content, WindowLocator& locator) {
    return new PlainWindowModifier(content, locator, std::make_unique<PlainWindowIntrospector>());
}

TransparentWindowModifier* transparentWindow(QWidget* content, WindowLocator& locator, platform::MainLoop& loop) {
    return new TransparentWindowModifier(content, locator, std::make_unique<TransparentWindowView>(loop));
}

WindowStyleModifier* windowStyle(QWidget* content, WindowStyle style, WindowLocator& locator) {
    return new WindowStyleModifier(content, locator, std::make_unique<WindowStyleIntrospector>(style));
}

namespace {

class ResignActiveHolder final : public QObject {
public:
    ResignActiveHolder(QWidget* content, WindowApplication& application, std::function<void()> onDismiss)
        : QObject(content), watcher_(application, std::move(onDismiss)) {}

private:
    ResignActiveWatcher watcher_;
};

}  // namespace

void dismissOnResignActive(QWidget* content, WindowApplication& application, std::function<void()> onDismiss) {
    new ResignActiveHolder(content, application, std::move(onDismiss));
}

}  // namespace componentkit
