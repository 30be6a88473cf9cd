#include "Orvane/Application/QtMainLoop.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// Qt timers count whole milliseconds: round up, so nothing fires before it is due.
int milliseconds(platform::Nanoseconds delay) {
    auto ms = (std::max<std::int64_t>(delay.count(), 0) + 999'999) / 1'000'000;
    return int(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

QtMainLoop::QtMainLoop(const platform::Clock& clock) : clock_(clock) {}

QtMainLoop::~QtMainLoop() {
    for (auto& [token, timer] : timers_) delete timer;
}

void QtMainLoop::post(Task task) {
    QMetaObject::invokeMethod(&context_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

platform::MainLoop::Token QtMainLoop::postAfter(platform::Nanoseconds delay, Task task) {
    return schedule(delay, false, std::move(task));
}

platform::MainLoop::Token QtMainLoop::postRepeating(platform::Nanoseconds interval, Task task) {
    return schedule(interval, true, std::move(task));
}

platform::MainLoop::Token QtMainLoop::schedule(platform::Nanoseconds delay, bool repeating, Task task) {
    auto token = nextToken_++;
    auto* timer = new QTimer();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(milliseconds(delay));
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

void QtMainLoop::cancel(Token token) {
    auto it = timers_.find(token.value);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

}  // namespace orvane
