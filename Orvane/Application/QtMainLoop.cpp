/*
 * Adapts Qt's event loop to the platform main-loop interface. Every task is connected through
 * context_, so no connection outlives this object. Timers and socket notifiers share one token
 * counter and are kept in two maps; cancel looks in the watch map first, then the timer map.
 * One-shot timers drop their own entry when they fire, and the destructor deletes whatever is
 * still held.
 */
#include "Orvane/Application/QtMainLoop.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// Qt timers count whole milliseconds: round up, so nothing fires before it is due.
int milliseconds(platform::Nanoseconds delay) {
    // Negative delays become 0. For example, 1 ns gives (1 + 999'999) / 1'000'000 = 1 ms, and
    // 1'500'000 ns gives 2 ms; the result is then clamped to int's range.
    auto ms = (std::max<std::int64_t>(delay.count(), 0) + 999'999) / 1'000'000;
    return int(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

QtMainLoop::QtMainLoop(const platform::Clock& clock) : clock_(clock) {}

QtMainLoop::~QtMainLoop() {
    for (auto& [token, timer] : timers_) delete timer;
    for (auto& [token, notifier] : watches_) delete notifier;
}

void QtMainLoop::post(Task task) {
    // Queued, so the task runs on a later pass of the event loop and never inside this call.
    QMetaObject::invokeMethod(&context_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

platform::MainLoop::Token QtMainLoop::postAfter(platform::Nanoseconds delay, Task task) {
    return schedule(delay, false, std::move(task));
}

platform::MainLoop::Token QtMainLoop::postRepeating(platform::Nanoseconds interval, Task task) {
    return schedule(interval, true, std::move(task));
}

platform::MainLoop::Token QtMainLoop::schedule(platform::Nanoseconds delay, bool repeating, Task task) {
    // Timers and watches take tokens from the same counter, starting at 1, so a token value names
    // at most one entry in either map.
    auto token = nextToken_++;
    auto* timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(milliseconds(delay));
    // For a repeating timer the entry stays in timers_ until cancel removes it.
    QObject::connect(timer, &QTimer::timeout, &context_, [this, token, repeating, task = std::move(task)] {
        if (!repeating) {
            // The timer goes once its single run is under way; the task may post or cancel.
            auto it = timers_.find(token);
            if (it == timers_.end()) return;
            it->second->deleteLater();
            timers_.erase(it);
        }
        task();
    });
    timers_.emplace(token, timer);
    timer->start();
    return Token{token};
}

platform::MainLoop::Token QtMainLoop::watchReadable(int fd, Task onReadable) {
    auto token = nextToken_++;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, &context_, [task = std::move(onReadable)] { task(); });
    watches_.emplace(token, notifier);
    return Token{token};
}

void QtMainLoop::cancel(Token token) {
    if (auto watch = watches_.find(token.value); watch != watches_.end()) {
        // The task may be cancelling its own watch from inside the notifier's signal.
        watch->second->setEnabled(false);
        watch->second->deleteLater();
        watches_.erase(watch);
        return;
    }
    auto it = timers_.find(token.value);
    if (it == timers_.end()) return;
    // Stopped before the deferred deletion, so no further timeout fires while the timer waits to
    // be deleted.
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace orvane
