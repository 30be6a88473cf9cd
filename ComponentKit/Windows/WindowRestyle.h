#pragma once

// Panels and the restyles a view applies to the window that hosts it. Each restyle is told
// each time its view moves into a window (or out of one, with null) and acts on that window.
// The Qt side that watches widgets and calls these lives in WindowModifiers.h.

#include "ComponentKit/Windows/WindowPort.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <memory>

namespace componentkit {

// The panel initialisers, run on a freshly made window with the rectangle and mask asked for.
// A floating panel adds `nonactivatingPanel` to the mask, joins every space, floats and takes
// keys only when needed; a focusable panel keeps the mask and is a full-screen primary.
void initializeFloatingPanel(Window& window, StyleMask mask);
void initializeFocusablePanel(Window& window, StyleMask mask);

enum class WindowStyle { floating, focusable, standard };

// Turns `window` into a panel of that kind in place: no initialiser runs, so a focusable
// restyle keeps the mask. `standard` changes nothing and undoes nothing.
void applyWindowStyle(WindowStyle style, Window& window);

// Makes its window a clear, shadowed focusable panel that moves with its background, once
// per window: moving back into the window it configured last does nothing.
class PlainWindowIntrospector {
public:
    void movedToWindow(Window* window);

private:
    const Window* configured_ = nullptr;
    std::weak_ptr<const void> configuredLifetime_;
};

// Makes its window clear and shadowed and hides the three standard buttons: one loop turn
// after it is made, and at once on every update. It remembers nothing of earlier runs.
class TransparentWindowView {
public:
    explicit TransparentWindowView(platform::MainLoop& loop);

    void movedToWindow(Window* window) { state_->window = window; }
    void update() { configure(state_->window); }

    static void configure(Window* window);

private:
    struct State {
        Window* window = nullptr;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Applies its style every time it moves into a window; a new style waits for the next move.
class WindowStyleIntrospector {
public:
    explicit WindowStyleIntrospector(WindowStyle style) : style_(style) {}

    void setStyle(WindowStyle style) { style_ = style; }
    WindowStyle style() const { return style_; }
    void movedToWindow(Window* window) {
        if (window) applyWindowStyle(style_, *window);
    }

private:
    WindowStyle style_;
};

// Calls back once each time the application is about to stop being the active one.
class ResignActiveWatcher {
public:
    ResignActiveWatcher(WindowApplication& application, std::function<void()> onDismiss);
    ~ResignActiveWatcher();
    ResignActiveWatcher(const ResignActiveWatcher&) = delete;
    ResignActiveWatcher& operator=(const ResignActiveWatcher&) = delete;

private:
    WindowApplication& application_;
    ObserverList::Handle handle_;
};

}  // namespace componentkit
