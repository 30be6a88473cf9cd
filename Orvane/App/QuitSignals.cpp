/*
 * Turns SIGTERM, SIGINT and SIGHUP into a quit on the Qt main loop using a non-blocking pipe. The
 * handler writes a byte, a socket notifier on the read end wakes the loop, and drain calls the
 * quit callback there.
 */
#include "Orvane/App/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace orvane {

namespace {

// A signal handler reaches nothing but this: the write end of the installed wake-up pipe.
volatile std::sig_atomic_t gWakeUpDescriptor = -1;

// Does only a write and restores errno. The pipe is non-blocking, so a full pipe drops the byte
// instead of blocking.
void wakeUpMainLoop(int) {
    int savedErrno = errno;
    char byte = 1;
    if (gWakeUpDescriptor >= 0) (void)!::write(gWakeUpDescriptor, &byte, 1);
    errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    int ends[2];
    // A second instance, or a failed pipe, returns early with no notifier, so isInstalled reports
    // false.
    if (gWakeUpDescriptor >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    gWakeUpDescriptor = writeEnd_;
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = wakeUpMainLoop;
    sigemptyset(&action.sa_mask);
    // Restarts system calls that the signal interrupts.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

// Restores the earlier dispositions before clearing the descriptor, so no handler of ours can run
// against a closed pipe.
QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    gWakeUpDescriptor = -1;
    notifier_.reset();
    ::close(readEnd_);
    ::close(writeEnd_);
}

// Empties the pipe first, so several signals that arrive together cause one quit call.
void QuitSignals::drain() {
    char buffer[64];
    while (::read(readEnd_, buffer, sizeof buffer) > 0) {
    }
    if (quit_) quit_();
}

}  // namespace orvane
