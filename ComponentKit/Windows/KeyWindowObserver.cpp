/*
 * Tracks key-window status through a State held by shared_ptr. Posted tasks and window callbacks
 * keep only weak references, so they do nothing once the observer is gone. Each move drops the old
 * observation before posting a first read and subscribing to changes.
 */
#include "ComponentKit/Windows/KeyWindowObserver.h"

namespace componentkit {

KeyWindowObserver::KeyWindowObserver(platform::MainLoop& loop, Write write)
    : loop_(loop), state_(std::make_shared<State>()) {
    state_->write = std::move(write);
}

KeyWindowObserver::~KeyWindowObserver() { stopObserving(); }

void KeyWindowObserver::stopObserving() {
    // The window's lifetime token guards the unsubscribe, so a window already destroyed is not
    // touched.
    if (state_->handle != 0 && !state_->windowLifetime.expired()) state_->window->stopObservingKey(state_->handle);
    state_->handle = 0;
    state_->window = nullptr;
    state_->windowLifetime.reset();
}

void KeyWindowObserver::movedToWindow(Window* window) {
    stopObserving();
    std::weak_ptr<State> weak = state_;
    if (!window) {
        loop_.post([weak] {
            if (auto state = weak.lock()) state->write(false);
        });
        return;
    }
    state_->window = window;
    state_->windowLifetime = window->lifetime();
    // Read when the turn comes, from the window the view is in by then.
    loop_.post([weak] {
        auto state = weak.lock();
        // By this turn the observer may be destroyed, or the window may have died.
        if (!state || state->windowLifetime.expired()) return;
        state->write(state->window->isKeyWindow());
    });
    state_->handle = window->observeKey([weak](bool isKey) {
        if (auto state = weak.lock()) state->write(isKey);
    });
}

}  // namespace componentkit
