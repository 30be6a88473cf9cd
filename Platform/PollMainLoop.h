#pragma once

// A main loop over poll(2) for programs without a toolkit: posted items, delayed and repeating
// items, and descriptor watches, all run on the thread that calls run(). Once its tables have
// grown to the program's size, a turn allocates nothing: watches and timers live in reused
// vectors and the poll set is rebuilt only when a watch is added or cancelled.

#include "Platform/MainLoop.h"

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class PollMainLoop final : public MainLoop {
public:
    explicit PollMainLoop(const Clock& clock);
    ~PollMainLoop() override;
    PollMainLoop(const PollMainLoop&) = delete;
    PollMainLoop& operator=(const PollMainLoop&) = delete;

    void post(Task task) override;
    Token postAfter(Nanoseconds delay, Task task) override;
    Token postRepeating(Nanoseconds interval, Task task) override;
    Token watchReadable(int fd, Task onReadable) override;
    Token watchReadableFirst(int fd, Task onReadable) override;
    void cancel(Token token) override;
    bool takeReadableThisTurn(int fd) override;
    const Clock& clock() const override { return clock_; }

    // Turns until quit() is called from an item; returns at once when quit() came first.
    void run();
    void quit() { quitting_ = true; }
    // One turn: waits at most `maxWait` (negative: until something is due), then runs what is
    // ready. Returns the number of items run.
    std::size_t runOnce(Nanoseconds maxWait);
    std::size_t watchCount() const;

private:
    struct Timer {
        std::int64_t due;
        std::uint64_t sequence;
        std::uint32_t slot;
        std::uint32_t generation;
        std::int64_t interval;
    };
    struct Slot {
        std::uint32_t generation = 0;
        bool live = false;
        Task task;
    };
    struct Watch {
        int fd;
        std::uint32_t slot;
        std::uint32_t generation;
        bool first;
    };

    Token issue(Task task, std::uint32_t& slot);
    Token addWatch(int fd, Task onReadable, bool first);
    bool isLive(std::uint32_t slot, std::uint32_t generation) const;
    void release(std::uint32_t slot);
    static bool later(const Timer& a, const Timer& b);
    std::size_t runPosted();
    std::size_t runTimers(std::int64_t now);
    void rebuildPollSet();

    const Clock& clock_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Timer> timers_;  // a heap on due time, then sequence
    std::vector<Task> posted_;
    std::vector<Task> running_;
    std::vector<Watch> watches_;
    std::vector<pollfd> pollSet_;
    std::vector<Watch> pollWatches_;  // parallel to pollSet_
    bool pollSetDirty_ = true;
    // While ready watches run: the one running, by its place in the poll set.
    bool dispatching_ = false;
    std::size_t dispatchIndex_ = 0;
    std::uint64_t nextSequence_ = 0;
    bool quitting_ = false;
};

}  // namespace platform
