#pragma once

#include "Platform/Clock.h"
#include "Platform/MainLoop.h"

#include <QObject>

#include <cstdint>
#include <map>

class QSocketNotifier;
class QTimer;

namespace orvane {

// The application's main loop: Qt's event loop on the thread that made this object. Posted
// items keep their order; delayed and repeating items are precise timers; watched descriptors
// are socket notifiers.
class QtMainLoop final : public platform::MainLoop {
public:
    explicit QtMainLoop(const platform::Clock& clock);
    ~QtMainLoop() override;
    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    void post(Task task) override;
    Token postAfter(platform::Nanoseconds delay, Task task) override;
    Token postRepeating(platform::Nanoseconds interval, Task task) override;
    Token watchReadable(int fd, Task onReadable) override;
    void cancel(Token token) override;
    const platform::Clock& clock() const override { return clock_; }

private:
    Token schedule(platform::Nanoseconds delay, bool repeating, Task task);

    const platform::Clock& clock_;
    QObject context_;
    std::map<std::uint64_t, QTimer*> timers_;
    std::map<std::uint64_t, QSocketNotifier*> watches_;
    std::uint64_t nextToken_ = 1;
};

}  // namespace orvane
