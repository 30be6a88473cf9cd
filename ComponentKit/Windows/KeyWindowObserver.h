#pragma once

// Keeps a flag in step with whether the window hosting a view is the key window. Each move
// into a window replaces the earlier observation; the first answer comes one loop turn later,
// so a view starts out as if its window were not key.

#include "ComponentKit/Windows/WindowPort.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <memory>

namespace componentkit {

class KeyWindowObserver {
public:
    using Write = std::function<void(bool isKey)>;

    KeyWindowObserver(platform::MainLoop& loop, Write write);
    ~KeyWindowObserver();
    KeyWindowObserver(const KeyWindowObserver&) = delete;
    KeyWindowObserver& operator=(const KeyWindowObserver&) = delete;

    // Null: the view left its window; the flag becomes false on the next turn.
    void movedToWindow(Window* window);

private:
    struct State {
        Write write;
        Window* window = nullptr;
        std::weak_ptr<const void> windowLifetime;
        ObserverList::Handle handle = 0;
    };

    void stopObserving();

    platform::MainLoop& loop_;
    std::shared_ptr<State> state_;
};

}  // namespace componentkit
