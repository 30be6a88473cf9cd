#pragma once

#include "Platform/MainLoop.h"

#include <cstddef>
#include <vector>

namespace platform {

// Deterministic loop for tests: items run in order of due time, then of posting. Time moves
// only through advanceBy() and runUntil(); "now" is each item's due time while it runs.
class VirtualMainLoop final : public MainLoop {
public:
    VirtualMainLoop() = default;
    VirtualMainLoop(const VirtualMainLoop&) = delete;
    VirtualMainLoop& operator=(const VirtualMainLoop&) = delete;

    void post(Task task) override;
    Token postAfter(Nanoseconds delay, Task task) override;
    Token postRepeating(Nanoseconds interval, Task task) override;
    Token watchReadable(int fd, Task onReadable) override;
    void cancel(Token token) override;
    const Clock& clock() const override { return clock_; }

    // Test hook standing in for the kernel: `fd` has data now. Its watch, if any, runs as a
    // posted item; a watch cancelled before then does not run.
    void signalReadable(int fd);
    // A descriptor signalled and not yet served counts as readable in the turn under way.
    bool takeReadableThisTurn(int fd) override;
    bool isWatched(int fd) const;

    VirtualClock& virtualClock() { return clock_; }

    // Runs every item that is due now, including items those items post for now.
    // Returns the number of items run.
    std::size_t runUntilIdle();
    // Moves time forward by `d`, running each item as its due time is reached.
    std::size_t advanceBy(Nanoseconds d);
    // Runs the single next item, moving time to its due time. False when there is none.
    bool runOne();
    // Items waiting, cancelled ones excluded.
    std::size_t pendingCount() const;

private:
    struct Item {
        std::int64_t due;
        std::uint64_t sequence;
        std::uint32_t slot;
        std::uint32_t generation;
        std::int64_t interval;  // 0 for a one-shot item
        Task task;
    };
    struct Watch {
        int fd;
        std::uint32_t slot;
        std::uint32_t generation;
        Task task;
    };
    struct Slot {
        std::uint32_t generation = 0;
        bool live = false;
    };

    Token schedule(std::int64_t due, std::int64_t interval, Task task);
    std::uint32_t acquireSlot();
    void releaseSlot(std::uint32_t slot);
    bool runNextDueBy(std::int64_t limit);
    void runWatch(int fd);
    static bool later(const Item& a, const Item& b);

    VirtualClock clock_;
    std::vector<Item> heap_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Watch> watches_;
    // Signals posted and not yet served, by descriptor.
    std::vector<std::pair<int, int>> signalled_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace platform
