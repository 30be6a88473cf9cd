/*
 * Implements the poll-based loop: each delayed, repeating or watched item takes a slot in a reused
 * table, and its token packs the slot with that slot's generation, so a token from an earlier use
 * of the slot never matches. Timers sit in a heap ordered by due time, then by issue order, and
 * cancelled ones stay there until they surface. Each turn polls the watches, then runs due timers,
 * then the items posted before the turn began.
 */
#include "Platform/PollMainLoop.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {

namespace {
// Slot plus one keeps every token nonzero, as a default token names nothing: slot 0 with
// generation 1 gives (1 << 32) | 1.
constexpr std::uint64_t tokenValue(std::uint32_t slot, std::uint32_t generation) {
    return (std::uint64_t(generation) << 32) | std::uint64_t(slot + 1);
}
}  // namespace

PollMainLoop::PollMainLoop(const Clock& clock) : clock_(clock) {
    slots_.reserve(64);
    freeSlots_.reserve(64);
    timers_.reserve(64);
    posted_.reserve(64);
    running_.reserve(64);
    watches_.reserve(32);
    pollSet_.reserve(32);
    pollWatches_.reserve(32);
}

PollMainLoop::~PollMainLoop() = default;

// The standard heap puts its greatest element first, so ordering by "later" puts the earliest due
// time at the front, and among equal due times the one scheduled first.
bool PollMainLoop::later(const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
}

// Reuses the most recently freed slot before growing the table; bumping the generation on each
// issue makes the tokens of the slot's earlier uses stale.
MainLoop::Token PollMainLoop::issue(Task task, std::uint32_t& slot) {
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    auto& entry = slots_[slot];
    ++entry.generation;
    entry.live = true;
    entry.task = std::move(task);
    return Token{tokenValue(slot, entry.generation)};
}

bool PollMainLoop::isLive(std::uint32_t slot, std::uint32_t generation) const {
    return slot < slots_.size() && slots_[slot].live && slots_[slot].generation == generation;
}

void PollMainLoop::release(std::uint32_t slot) {
    auto& entry = slots_[slot];
    entry.live = false;
    entry.task = nullptr;
    freeSlots_.push_back(slot);
}

void PollMainLoop::post(Task task) { posted_.push_back(std::move(task)); }

MainLoop::Token PollMainLoop::postAfter(Nanoseconds delay, Task task) {
    std::uint32_t slot = 0;
    auto token = issue(std::move(task), slot);
    // A negative delay counts as zero.
    timers_.push_back(Timer{clock_.monotonicNanos() + std::max<std::int64_t>(delay.count(), 0), nextSequence_++, slot,
                            slots_[slot].generation, 0});
    std::push_heap(timers_.begin(), timers_.end(), later);
    return token;
}

MainLoop::Token PollMainLoop::postRepeating(Nanoseconds interval, Task task) {
    std::uint32_t slot = 0;
    auto token = issue(std::move(task), slot);
    // An interval under 1 ns is raised to 1, so a repeating item always moves its due time
    // forward.
    auto step = std::max<std::int64_t>(interval.count(), 1);
    timers_.push_back(Timer{clock_.monotonicNanos() + step, nextSequence_++, slot, slots_[slot].generation, step});
    std::push_heap(timers_.begin(), timers_.end(), later);
    return token;
}

MainLoop::Token PollMainLoop::watchReadable(int fd, Task onReadable) { return addWatch(fd, std::move(onReadable), false); }

MainLoop::Token PollMainLoop::watchReadableFirst(int fd, Task onReadable) {
    return addWatch(fd, std::move(onReadable), true);
}

MainLoop::Token PollMainLoop::addWatch(int fd, Task onReadable, bool first) {
    std::uint32_t slot = 0;
    auto token = issue(std::move(onReadable), slot);
    watches_.push_back(Watch{fd, slot, slots_[slot].generation, first});
    pollSetDirty_ = true;
    return token;
}

void PollMainLoop::cancel(Token token) {
    if (!token) return;
    // Undoes tokenValue: the low half minus one is the slot, the high half the generation; a stale
    // or foreign token fails isLive and is ignored.
    auto slot = std::uint32_t(token.value & 0xFFFFFFFFu) - 1;
    auto generation = std::uint32_t(token.value >> 32);
    if (!isLive(slot, generation)) return;
    release(slot);
    // Timers are dropped lazily when they come due; a watch leaves the poll set now, so a
    // closed descriptor is never polled.
    auto found = std::find_if(watches_.begin(), watches_.end(),
                              [&](const Watch& w) { return w.slot == slot && w.generation == generation; });
    if (found != watches_.end()) {
        watches_.erase(found);
        pollSetDirty_ = true;
    }
}

std::size_t PollMainLoop::watchCount() const { return watches_.size(); }

void PollMainLoop::rebuildPollSet() {
    pollSet_.clear();
    pollWatches_.clear();
    // Ready watches run in poll-set order: the ones that come first lead it.
    for (bool first : {true, false}) {
        for (const auto& watch : watches_) {
            if (watch.first != first) continue;
            pollSet_.push_back(pollfd{watch.fd, POLLIN, 0});
            pollWatches_.push_back(watch);
        }
    }
    pollSetDirty_ = false;
}

std::size_t PollMainLoop::runPosted() {
    if (posted_.empty()) return 0;
    // Items posted by these run on the next turn, after what is ready then.
    running_.swap(posted_);
    std::size_t count = running_.size();
    for (std::size_t i = 0; i < running_.size(); ++i) {
        auto task = std::move(running_[i]);
        task();
    }
    running_.clear();
    return count;
}

std::size_t PollMainLoop::runTimers(std::int64_t now) {
    std::size_t count = 0;
    while (!timers_.empty() && timers_.front().due <= now) {
        std::pop_heap(timers_.begin(), timers_.end(), later);
        Timer timer = timers_.back();
        timers_.pop_back();
        if (!isLive(timer.slot, timer.generation)) continue;
        ++count;
        if (timer.interval > 0) {
            // Rescheduled before it runs, so that it may cancel itself.
            timer.due = std::max(timer.due + timer.interval, now);
            timer.sequence = nextSequence_++;
            timers_.push_back(timer);
            std::push_heap(timers_.begin(), timers_.end(), later);
            // The task stays in its slot: call it there, guarding against a cancel inside.
            auto task = std::move(slots_[timer.slot].task);
            task();
            // Put back only if the slot still holds this item: a cancel inside the call frees it,
            // and a slot reissued meanwhile has a new generation.
            if (isLive(timer.slot, timer.generation)) slots_[timer.slot].task = std::move(task);
        } else {
            auto task = std::move(slots_[timer.slot].task);
            // Released before the call, so the task cancelling its own token does nothing and the
            // slot is free for items it issues.
            release(timer.slot);
            task();
        }
    }
    return count;
}

std::size_t PollMainLoop::runOnce(Nanoseconds maxWait) {
    auto now = clock_.monotonicNanos();
    // A negative maxWait stays negative here, meaning no bound unless a timer or a posted item
    // sets one.
    std::int64_t wait = maxWait.count();
    // Items already posted must run this turn, so poll only checks readiness and does not sleep.
    if (!posted_.empty()) wait = 0;
    // Drop cancelled timers at the top so they do not shorten the wait.
    while (!timers_.empty() && !isLive(timers_.front().slot, timers_.front().generation)) {
        std::pop_heap(timers_.begin(), timers_.end(), later);
        timers_.pop_back();
    }
    if (!timers_.empty()) {
        auto untilDue = std::max<std::int64_t>(timers_.front().due - now, 0);
        wait = wait < 0 ? untilDue : std::min(wait, untilDue);
    }
    if (pollSetDirty_) rebuildPollSet();
    int timeoutMs = -1;
    if (wait >= 0) {
        // Rounded up, so that a timer is never polled for early and then spun on.
        auto ms = (wait + 999'999) / 1'000'000;
        // For example, 1'500'000 ns becomes 2 ms and 1 ns becomes 1 ms; a huge wait is capped at
        // INT_MAX because poll takes an int.
        timeoutMs = int(std::min<std::int64_t>(ms, INT_MAX));
    }
    // Timeout -1 blocks until a descriptor is ready. When poll returns -1, no watch runs, but
    // timers and posted items still do.
    int ready = ::poll(pollSet_.data(), nfds_t(pollSet_.size()), timeoutMs);
    std::size_t count = 0;
    if (ready > 0) {
        dispatching_ = true;
        for (std::size_t i = 0; i < pollSet_.size(); ++i) {
            // Set before the revents check, so takeReadableThisTurn scans only the entries after
            // the one being served.
            dispatchIndex_ = i;
            if (pollSet_[i].revents == 0) continue;
            const auto watch = pollWatches_[i];
            // A watch cancelled by an earlier callback of this turn does not run.
            if (!isLive(watch.slot, watch.generation)) continue;
            ++count;
            auto& task = slots_[watch.slot].task;
            // The callback may cancel its own watch: keep the task alive through the call.
            auto held = std::move(task);
            held();
            if (isLive(watch.slot, watch.generation)) slots_[watch.slot].task = std::move(held);
        }
        dispatching_ = false;
    }
    count += runTimers(clock_.monotonicNanos());
    count += runPosted();
    return count;
}

bool PollMainLoop::takeReadableThisTurn(int fd) {
    if (!dispatching_) return true;
    // Only later entries are searched, since earlier ones have already run or been skipped.
    // Clearing revents stops that watch from running, because the caller reads fd now.
    for (std::size_t i = dispatchIndex_ + 1; i < pollSet_.size(); ++i) {
        if (pollSet_[i].fd != fd || pollSet_[i].revents == 0) continue;
        pollSet_[i].revents = 0;
        return true;
    }
    return false;
}

void PollMainLoop::run() {
    while (!quitting_) runOnce(Nanoseconds(-1));
    quitting_ = false;
}

}  // namespace platform
