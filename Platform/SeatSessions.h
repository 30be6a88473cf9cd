#pragma once

// Which user holds the seat's active session. Only that user may have their keys remapped:
// when the session switches, whatever the previous user set up must stop at once.

#include "Platform/MainLoop.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SeatSessions {
public:
    virtual ~SeatSessions() = default;
    // The user of the seat's active session; nothing while no session is active.
    virtual std::optional<uid_t> activeUser() const = 0;
    // `onChange` runs on the main loop whenever the active session may have changed. One
    // observer; an empty function removes it.
    virtual void setObserver(std::function<void()> onChange) = 0;
};

// The simulator: a test switches the active user; the observer hears of it on a later turn.
class SimulatedSeatSessions final : public SeatSessions {
public:
    explicit SimulatedSeatSessions(MainLoop& loop, std::optional<uid_t> user = std::nullopt);
    ~SimulatedSeatSessions() override;
    std::optional<uid_t> activeUser() const override { return user_; }
    void setObserver(std::function<void()> onChange) override { observer_ = std::move(onChange); }
    void activate(std::optional<uid_t> user);

private:
    MainLoop& loop_;
    std::optional<uid_t> user_;
    std::function<void()> observer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A seat whose holder never changes: on a system without a login manager, the one user a
// child process runs for, or nobody for a system service.
class FixedSeatSessions final : public SeatSessions {
public:
    explicit FixedSeatSessions(std::optional<uid_t> user) : user_(user) {}
    std::optional<uid_t> activeUser() const override { return user_; }
    void setObserver(std::function<void()>) override {}

private:
    std::optional<uid_t> user_;
};

// The host: systemd-logind's view of one seat, through sd-login, with its monitor descriptor
// watched on the loop.
class LoginSeatSessions final : public SeatSessions {
public:
    // Nothing when no login manager runs.
    static std::unique_ptr<LoginSeatSessions> open(MainLoop& loop, std::string seat = "seat0");
    ~LoginSeatSessions() override;
    std::optional<uid_t> activeUser() const override;
    void setObserver(std::function<void()> onChange) override { observer_ = std::move(onChange); }

private:
    LoginSeatSessions(MainLoop& loop, std::string seat, void* monitor);
    MainLoop& loop_;
    std::string seat_;
    void* monitor_;  // sd_login_monitor
    MainLoop::Token watch_;
    std::function<void()> observer_;
};

}  // namespace platform
