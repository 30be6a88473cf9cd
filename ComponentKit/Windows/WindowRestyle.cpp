/*
 * Sets window attributes for each restyle through the port's setters. The panel initializers and
 * applyWindowStyle give a window the floating or focusable role along with its collection
 * behaviour. The plain and transparent views make the window clear and shadowed. The plain view
 * does this once per live window, and the transparent view one main-loop turn after it is
 * constructed. The resign-active watcher holds an application observation from its construction
 * until its destruction.
 */
#include "ComponentKit/Windows/WindowRestyle.h"

namespace componentkit {

namespace {

constexpr CollectionBehavior kFloatingBehavior = collection_behavior::canJoinAllSpaces |
                                                 collection_behavior::stationary |
                                                 collection_behavior::fullScreenAuxiliary;

}  // namespace

void initializeFloatingPanel(Window& window, StyleMask mask) {
    window.setPanelKind(PanelKind::floating);
    window.setStyleMask(mask | style_mask::nonactivatingPanel);
    window.setCollectionBehavior(kFloatingBehavior);
    window.setFloatingPanel(true);
    window.setBecomesKeyOnlyIfNeeded(true);
}

void initializeFocusablePanel(Window& window, StyleMask mask) {
    window.setPanelKind(PanelKind::focusable);
    window.setStyleMask(mask);
    window.setCollectionBehavior(collection_behavior::fullScreenPrimary);
}

void applyWindowStyle(WindowStyle style, Window& window) {
    switch (style) {
        case WindowStyle::floating:
            window.setPanelKind(PanelKind::floating);
            // Unlike initializeFloatingPanel, this keeps the window's current mask and only adds
            // the non-activating bit. The focusable case leaves the mask untouched.
            window.setStyleMask(window.attributes().styleMask | style_mask::nonactivatingPanel);
            window.setCollectionBehavior(kFloatingBehavior);
            window.setFloatingPanel(true);
            window.setBecomesKeyOnlyIfNeeded(true);
            return;
        case WindowStyle::focusable:
            window.setPanelKind(PanelKind::focusable);
            window.setCollectionBehavior(collection_behavior::fullScreenPrimary);
            return;
        case WindowStyle::standard:
            return;
    }
}

void PlainWindowIntrospector::movedToWindow(Window* window) {
    if (!window) return;
    // A window that is already configured and still alive is skipped. An expired lifetime means
    // the stored pointer may now name a different window at the same address, so that window is
    // configured again.
    if (!configuredLifetime_.expired() && configured_ == window) return;
    window->setPanelKind(PanelKind::focusable);
    window->setOpaque(false);
    window->setBackgroundColor(Color::clear());
    window->setHasShadow(true);
    window->setMovableByWindowBackground(true);
    configured_ = window;
    configuredLifetime_ = window->lifetime();
}

TransparentWindowView::TransparentWindowView(platform::MainLoop& loop) {
    // Whatever window hosts the view when the turn comes; nothing once the view is gone.
    loop.post([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) configure(state->window);
    });
}

void TransparentWindowView::configure(Window* window) {
    if (!window) return;
    window->setOpaque(false);
    window->setBackgroundColor(Color::clear());
    window->setHasShadow(true);
    for (StandardButton button : {StandardButton::close, StandardButton::miniaturize, StandardButton::zoom}) {
        // Only a titled window has the buttons, so an untitled window gets no hidden flags set.
        if (window->hasStandardButton(button)) window->setStandardButtonHidden(button, true);
    }
}

ResignActiveWatcher::ResignActiveWatcher(WindowApplication& application, std::function<void()> onDismiss)
    : application_(application), handle_(application.observeWillResignActive(std::move(onDismiss))) {}

// Removing the observation in the destructor ensures onDismiss is no longer called once the
// watcher is destroyed.
ResignActiveWatcher::~ResignActiveWatcher() { application_.stopObservingWillResignActive(handle_); }

}  // namespace componentkit
