#pragma once

// Ends the application the orderly way (the engine stopped first, so nothing stays held down)
// when the session or a terminal asks the process to end: SIGTERM, SIGINT and SIGHUP. The
// signal only wakes the main loop; the quit itself runs there.

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace orvane {

class QuitSignals {
public:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // Needs the Qt application object. One at a time per process; the dispositions it found
    // come back when it goes.
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the wake-up pipe could not be made: the signals then keep their defaults.
    bool isInstalled() const { return bool(notifier_); }

private:
    void drain();

    std::function<void()> quit_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(kSignals)] {};
};

}  // namespace orvane
