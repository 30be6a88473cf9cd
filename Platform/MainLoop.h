#pragma once

#include "Platform/Clock.h"

#include <cstdint>
#include <functional>

namespace platform {

// The one loop everything important runs on. Nothing posted to it may block.
class MainLoop {
public:
    using Task = std::function<void()>;

    // Identifies a delayed or repeating item. A default token names nothing.
    struct Token {
        std::uint64_t value = 0;
        explicit operator bool() const { return value != 0; }
        friend bool operator==(Token, Token) = default;
    };

    virtual ~MainLoop() = default;

    // Runs `task` on a later turn; items posted earlier run first.
    virtual void post(Task task) = 0;
    // Runs `task` once after `delay`. Cancelling the token before then means it never runs.
    virtual Token postAfter(Nanoseconds delay, Task task) = 0;
    // Runs `task` every `interval` until cancelled.
    virtual Token postRepeating(Nanoseconds interval, Task task) = 0;
    // Runs `onReadable` on a later turn whenever `fd` has data to read, again on each turn while
    // data remains, until the token is cancelled. The caller keeps the descriptor open meanwhile.
    virtual Token watchReadable(int fd, Task onReadable) = 0;
    // As watchReadable, for a descriptor that must never wait behind the others (a keyboard):
    // a loop that orders its watches serves these first in every turn.
    virtual Token watchReadableFirst(int fd, Task onReadable) { return watchReadable(fd, std::move(onReadable)); }
    // For a watch callback that reads other watched descriptors too: whether `fd` was found
    // readable in the turn under way and its own callback has not run yet. When true, that
    // callback does not run in this turn: the caller reads `fd` now. A loop that cannot tell
    // says true and runs the callback anyway (it then finds nothing).
    virtual bool takeReadableThisTurn(int fd) {
        (void)fd;
        return true;
    }
    // Idempotent; cancelling a token that already ran or was never issued does nothing. Cancels
    // delayed and repeating items and watches alike.
    virtual void cancel(Token token) = 0;
    // Clock whose monotonic time the loop's delays are measured in.
    virtual const Clock& clock() const = 0;
};

}  // namespace platform
