/*
 * Holds the port's shared bookkeeping: an observer list keyed by increasing handles, and window
 * setters that store attributes and tell the adapter only on a real change. The application's
 * resign-active observers are built on the same list. Every setter funnels through one assign
 * step, so attributesChanged runs once per changed field and never for a value the field already
 * holds.
 */
#include "ComponentKit/Windows/WindowPort.h"

namespace componentkit {

ObserverList::Handle ObserverList::add(Callback callback) {
    // Handles start at 1 and only grow, so a removed handle is never handed out again. Removing a
    // stale handle erases nothing.
    Handle handle = next_++;
    callbacks_.emplace(handle, std::move(callback));
    return handle;
}

void ObserverList::remove(Handle handle) { callbacks_.erase(handle); }

void ObserverList::notify(bool value) {
    // Walking the map directly would break if a callback erased its own entry. A snapshot of
    // handles, with a fresh lookup for each turn, lets callbacks add or remove observers during
    // the notice.
    std::vector<Handle> handles;
    handles.reserve(callbacks_.size());
    for (const auto& entry : callbacks_) handles.push_back(entry.first);
    for (Handle handle : handles) {
        auto found = callbacks_.find(handle);
        if (found == callbacks_.end()) continue;
        Callback callback = found->second;  // the callback may remove itself
        callback(value);
    }
}

template <typename T>
void Window::assign(T& field, T value) {
    // An unchanged value returns before attributesChanged, so adapters are not asked to mirror
    // something that did not move.
    if (field == value) return;
    field = std::move(value);
    attributesChanged();
}

void Window::setPanelKind(PanelKind kind) {
    switch (kind) {
        case PanelKind::floating: assign(attributes_.role, WindowRole::floatingPanel); return;
        case PanelKind::focusable: assign(attributes_.role, WindowRole::focusablePanel); return;
    }
}

void Window::setStyleMask(StyleMask mask) { assign(attributes_.styleMask, mask); }
void Window::setCollectionBehavior(CollectionBehavior behavior) { assign(attributes_.collectionBehavior, behavior); }
void Window::setFloatingPanel(bool value) { assign(attributes_.isFloatingPanel, value); }
void Window::setBecomesKeyOnlyIfNeeded(bool value) { assign(attributes_.becomesKeyOnlyIfNeeded, value); }
void Window::setOpaque(bool value) { assign(attributes_.isOpaque, value); }
void Window::setBackgroundColor(Color color) { assign(attributes_.backgroundColor, color); }
void Window::setHasShadow(bool value) { assign(attributes_.hasShadow, value); }
void Window::setMovableByWindowBackground(bool value) { assign(attributes_.isMovableByWindowBackground, value); }

// The argument is ignored: every button counts as present exactly when the mask includes titled.
bool Window::hasStandardButton(StandardButton) const { return (attributes_.styleMask & style_mask::titled) != 0; }

bool Window::isStandardButtonHidden(StandardButton button) const {
    return attributes_.buttonHidden[static_cast<std::size_t>(button)];
}

void Window::setStandardButtonHidden(StandardButton button, bool hidden) {
    assign(attributes_.buttonHidden[static_cast<std::size_t>(button)], hidden);
}

ObserverList::Handle WindowApplication::observeWillResignActive(std::function<void()> callback) {
    return resignObservers_.add([callback = std::move(callback)](bool) { callback(); });
}

}  // namespace componentkit
