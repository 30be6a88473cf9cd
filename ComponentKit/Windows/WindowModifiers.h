#pragma once

// The window restyles as they attach to widgets. Each helper is owned by the widget it is
// attached to and acts on that widget's top-level window, through the port, whenever the
// widget moves into another top-level one. A parentless widget is its own window, except
// one taken out of a window, which is in none until it is shown.
//
//   plainWindow(root, windows);
//   auto* transparent = transparentWindow(panel, windows, loop);
//   transparent->logic().update();

#include "ComponentKit/Windows/KeyWindowObserver.h"
#include "ComponentKit/Windows/WindowPort.h"
#include "ComponentKit/Windows/WindowRestyle.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace componentkit {

// Finds the port window behind a top-level widget.
class WindowLocator {
public:
    virtual ~WindowLocator() = default;
    virtual Window* windowFor(QWidget* topLevel) = 0;
};

// Tells `onMove` the window of `widget` when it is attached and each time the widget's
// top-level window changes (seen when it is re-parented or shown); null when it has none.
class WindowTracker final : public QObject {
public:
    using OnMove = std::function<void(Window*)>;

    WindowTracker(QWidget* widget, WindowLocator& locator, OnMove onMove);

    // Looks again; called by the tracker itself on re-parenting and showing.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    WindowLocator& locator_;
    OnMove onMove_;
    QPointer<QWidget> host_;
    bool checked_ = false;
};

// A restyle's logic attached to a widget.
template <typename Logic>
class WindowModifier final : public QObject {
public:
    WindowModifier(QWidget* content, WindowLocator& locator, std::unique_ptr<Logic> logic)
        : QObject(content), logic_(std::move(logic)) {
        auto* tracker = new WindowTracker(content, locator, [this](Window* window) { logic_->movedToWindow(window); });
        tracker->setParent(this);
    }

    Logic& logic() { return *logic_; }

private:
    std::unique_ptr<Logic> logic_;
};

using PlainWindowModifier = WindowModifier<PlainWindowIntrospector>;
using TransparentWindowModifier = WindowModifier<TransparentWindowView>;
using WindowStyleModifier = WindowModifier<WindowStyleIntrospector>;

// A clear, shadowed focusable panel, movable by its background, configured once per window.
PlainWindowModifier* plainWindow(QWidget* content, WindowLocator& locator);
// Clear and shadowed with its standard buttons hidden, a loop turn from now and on update().
TransparentWindowModifier* transparentWindow(QWidget* content, WindowLocator& locator, platform::MainLoop& loop);
// A floating or focusable panel each time the content moves into a window.
WindowStyleModifier* windowStyle(QWidget* content, WindowStyle style, WindowLocator& locator);
// Calls `onDismiss` each time the application is about to stop being the active one, for as
// long as `content` lives.
void dismissOnResignActive(QWidget* content, WindowApplication& application, std::function<void()> onDismiss);

}  // namespace componentkit
