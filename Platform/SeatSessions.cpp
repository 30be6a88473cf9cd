/*
 * Connects seat sessions to the main loop: the logind version watches the login monitor's
 * descriptor and calls the observer on each change, and the simulator posts that notification when
 * a test switches the user.
 */
#include "Platform/SeatSessions.h"

#include <systemd/sd-login.h>

#include <cstdlib>

namespace platform {

SimulatedSeatSessions::SimulatedSeatSessions(MainLoop& loop, std::optional<uid_t> user) : loop_(loop), user_(user) {}

SimulatedSeatSessions::~SimulatedSeatSessions() { *alive_ = false; }

void SimulatedSeatSessions::activate(std::optional<uid_t> user) {
    user_ = user;
    // The posted item holds its own handle to alive_; once the destructor clears it, the item
    // skips the observer and leaves the destroyed object alone.
    loop_.post([this, alive = alive_] {
        if (*alive && observer_) observer_();
    });
}

std::unique_ptr<LoginSeatSessions> LoginSeatSessions::open(MainLoop& loop, std::string seat) {
    // No seats, or an error, means there is no logind seat management here, so the result is
    // nullptr.
    if (sd_get_seats(nullptr) <= 0) return nullptr;
    sd_login_monitor* monitor = nullptr;
    if (sd_login_monitor_new(nullptr, &monitor) < 0) return nullptr;
    return std::unique_ptr<LoginSeatSessions>(new LoginSeatSessions(loop, std::move(seat), monitor));
}

LoginSeatSessions::LoginSeatSessions(MainLoop& loop, std::string seat, void* monitor)
    : loop_(loop), seat_(std::move(seat)), monitor_(monitor) {
    auto* m = static_cast<sd_login_monitor*>(monitor_);
    int fd = sd_login_monitor_get_fd(m);
    if (fd >= 0) {
        watch_ = loop_.watchReadable(fd, [this, m] {
            // Flushing consumes the pending notification, so the watch does not fire again on
            // every turn for the same change.
            sd_login_monitor_flush(m);
            if (observer_) observer_();
        });
    }
}

LoginSeatSessions::~LoginSeatSessions() {
    // The watch is cancelled before the monitor that owns the descriptor is released, so the loop
    // never polls it afterwards.
    loop_.cancel(watch_);
    sd_login_monitor_unref(static_cast<sd_login_monitor*>(monitor_));
}

std::optional<uid_t> LoginSeatSessions::activeUser() const {
    char* session = nullptr;
    uid_t user = 0;
    int result = sd_seat_get_active(seat_.c_str(), &session, &user);
    if (result < 0) return std::nullopt;
    // A session that is "online" but not "active" does not hold the seat (a greeter's switch
    // in progress, a locked-out remote session).
    bool active = session != nullptr && sd_session_is_active(session) > 0;
    std::free(session);
    if (!active) return std::nullopt;
    return user;
}

}  // namespace platform
