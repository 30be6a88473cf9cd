/*
 * Runs timed items from a binary heap ordered by due time and then by posting sequence; watches
 * are kept in a separate list. Every item and watch holds a slot whose generation is bumped when
 * the slot is released, so tokens and heap items from an older generation are ignored. Cancelling
 * a timed item only marks its slot; the item is dropped when it reaches the heap's front. All
 * running goes through runNextDueBy, which also moves the virtual clock.
 */
#include "Platform/VirtualMainLoop.h"

#include <algorithm>
#include <utility>

namespace platform {

// Inverts the order, so the std heap functions keep the earliest item at the front, with ties
// going to the lower sequence.
bool VirtualMainLoop::later(const Item& a, const Item& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}

std::uint32_t VirtualMainLoop::acquireSlot() {
    if (!freeSlots_.empty()) {
        auto slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    slots_.push_back({});
    return std::uint32_t(slots_.size() - 1);
}

void VirtualMainLoop::releaseSlot(std::uint32_t slot) {
    slots_[slot].live = false;
    // Bumping the generation makes every existing token and heap item for this slot stale.
    ++slots_[slot].generation;
    freeSlots_.push_back(slot);
}

MainLoop::Token VirtualMainLoop::schedule(std::int64_t due, std::int64_t interval, Task task) {
    auto slot = acquireSlot();
    slots_[slot].live = true;
    // For slot 2 in generation 5 the token is (5 << 32) | 3, and cancel subtracts the one again.
    auto generation = slots_[slot].generation;
    heap_.push_back({due, nextSequence_++, slot, generation, interval, std::move(task)});
    std::push_heap(heap_.begin(), heap_.end(), later);
    // Token 0 is "none", so the slot is stored one above its index.
    return Token{(std::uint64_t(generation) << 32) | (std::uint64_t(slot) + 1)};
}

void VirtualMainLoop::post(Task task) { schedule(clock_.monotonicNanos(), 0, std::move(task)); }

MainLoop::Token VirtualMainLoop::postAfter(Nanoseconds delay, Task task) {
    // A negative delay counts as zero, so the item runs now, after the items already posted for
    // now.
    return schedule(clock_.monotonicNanos() + std::max<std::int64_t>(0, delay.count()), 0, std::move(task));
}

MainLoop::Token VirtualMainLoop::postRepeating(Nanoseconds interval, Task task) {
    // An interval below one is raised to one, so each re-arm lands after now and runUntilIdle
    // cannot loop forever.
    auto step = std::max<std::int64_t>(1, interval.count());
    return schedule(clock_.monotonicNanos() + step, step, std::move(task));
}

MainLoop::Token VirtualMainLoop::watchReadable(int fd, Task onReadable) {
    auto slot = acquireSlot();
    slots_[slot].live = true;
    auto generation = slots_[slot].generation;
    watches_.push_back({fd, slot, generation, std::move(onReadable)});
    return Token{(std::uint64_t(generation) << 32) | (std::uint64_t(slot) + 1)};
}

void VirtualMainLoop::cancel(Token token) {
    if (!token) return;
    auto slot = std::uint32_t(token.value & 0xffffffffu) - 1;
    auto generation = std::uint32_t(token.value >> 32);
    // A token whose generation no longer matches its slot is ignored, and so is one whose slot was
    // never made.
    if (slot >= slots_.size() || slots_[slot].generation != generation) return;
    auto watch = std::find_if(watches_.begin(), watches_.end(),
                              [&](const Watch& w) { return w.slot == slot && w.generation == generation; });
    if (watch != watches_.end()) {
        watches_.erase(watch);
        releaseSlot(slot);
        return;
    }
    // The heap item stays where it is until it reaches the front.
    slots_[slot].live = false;
}

void VirtualMainLoop::signalReadable(int fd) {
    if (!isWatched(fd)) return;
    auto found = std::find_if(signalled_.begin(), signalled_.end(), [fd](const auto& s) { return s.first == fd; });
    if (found == signalled_.end()) signalled_.push_back({fd, 1});
    else ++found->second;
    post([this, fd] {
        auto pending = std::find_if(signalled_.begin(), signalled_.end(), [fd](const auto& s) { return s.first == fd; });
        // Served already by a callback that took it.
        if (pending == signalled_.end() || pending->second == 0) return;
        --pending->second;
        runWatch(fd);
    });
}

bool VirtualMainLoop::takeReadableThisTurn(int fd) {
    auto pending = std::find_if(signalled_.begin(), signalled_.end(), [fd](const auto& s) { return s.first == fd; });
    if (pending == signalled_.end() || pending->second == 0) return false;
    // Zeroing the count makes the items already posted for this descriptor return without running
    // the watch.
    pending->second = 0;
    return true;
}

bool VirtualMainLoop::isWatched(int fd) const {
    return std::any_of(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
}

void VirtualMainLoop::runWatch(int fd) {
    auto watch = std::find_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
    if (watch == watches_.end()) return;
    // A copy: the task may cancel its own watch.
    auto task = watch->task;
    task();
}

bool VirtualMainLoop::runNextDueBy(std::int64_t limit) {
    while (!heap_.empty()) {
        if (heap_.front().due > limit) return false;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Item item = std::move(heap_.back());
        heap_.pop_back();
        // A generation mismatch means the slot was released and reused since then, so the slot
        // must not be touched.
        if (!slots_[item.slot].live || slots_[item.slot].generation != item.generation) {
            // Cancelled: its slot was kept until now so the token stayed unique.
            if (slots_[item.slot].generation == item.generation) releaseSlot(item.slot);
            continue;
        }
        // Time never moves back: an item due at or before now runs at the current time.
        if (item.due > clock_.monotonicNanos()) clock_.setMonotonic(item.due);
        if (item.interval > 0) {
            // Run a copy so the task may cancel its own token; re-arm only if it did not.
            auto task = item.task;
            task();
            if (slots_[item.slot].live && slots_[item.slot].generation == item.generation) {
                // The next due time counts from the scheduled time, not from when the item ran.
                // The new sequence puts the item after the items already due then.
                item.due += item.interval;
                item.sequence = nextSequence_++;
                heap_.push_back(std::move(item));
                std::push_heap(heap_.begin(), heap_.end(), later);
            } else if (slots_[item.slot].generation == item.generation) {
                releaseSlot(item.slot);
            }
        } else {
            // A one-shot item releases its slot before it runs, so cancelling its own token from
            // inside the task is ignored.
            releaseSlot(item.slot);
            item.task();
        }
        return true;
    }
    return false;
}

std::size_t VirtualMainLoop::runUntilIdle() {
    std::size_t count = 0;
    while (runNextDueBy(clock_.monotonicNanos())) ++count;
    return count;
}

std::size_t VirtualMainLoop::advanceBy(Nanoseconds d) {
    auto target = clock_.monotonicNanos() + std::max<std::int64_t>(0, d.count());
    std::size_t count = 0;
    while (runNextDueBy(target)) ++count;
    clock_.setMonotonic(target);
    return count;
}

bool VirtualMainLoop::runOne() {
    if (heap_.empty()) return false;
    // No limit, so time jumps to the next item's due time however far away it is.
    return runNextDueBy(INT64_MAX);
}

std::size_t VirtualMainLoop::pendingCount() const {
    return std::size_t(std::count_if(heap_.begin(), heap_.end(), [this](const Item& item) {
        return slots_[item.slot].live && slots_[item.slot].generation == item.generation;
    }));
}

}  // namespace platform
