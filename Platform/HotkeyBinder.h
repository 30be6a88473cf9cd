#pragma once

#include "Platform/EventFlags.h"
#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Status of a call into the hot-key service: 0 is success, anything else a refusal.
using HotkeyStatus = std::int32_t;

inline constexpr HotkeyStatus kHotkeyNoError = 0;
// The combination is already bound, by this process or another.
inline constexpr HotkeyStatus kHotkeyExistsStatus = -9878;
// An event arrived that carried nothing to handle.
inline constexpr HotkeyStatus kHotkeyEventNotHandledStatus = -9874;
// No hot-key service is reachable (no input backend, or no permission).
inline constexpr HotkeyStatus kHotkeyServiceUnavailableStatus = -1;

// Modifier bits of a binding, as the hot-key service numbers them.
namespace hotkeymods {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
}  // namespace hotkeymods

// What a flags tap sees: a change of the modifier flags, or the service switching the tap off.
struct FlagsTapEvent {
    enum class Kind { flagsChanged, disabledByTimeout, disabledByUserInput };
    Kind kind = Kind::flagsChanged;
    std::uint64_t flags = 0;
    friend bool operator==(const FlagsTapEvent&, const FlagsTapEvent&) = default;
};

// A session-wide watch on modifier-flag changes. It only observes: events pass on untouched.
// Destroying it removes it from the session.
class FlagsTap {
public:
    virtual ~FlagsTap() = default;
    // A disabled tap sees nothing until enabled again.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// System-wide hot keys bound under numeric ids, and a flags tap for keys the hot-key service
// cannot bind (Fn on its own). Every report arrives as an item on the main loop.
class HotkeyBinder {
public:
    // One press (true) or release (false) of the binding with this id.
    using Handler = std::function<void(std::uint32_t id, bool pressed)>;
    using FlagsHandler = std::function<void(const FlagsTapEvent&)>;

    struct HandlerToken {
        std::uint64_t value = 0;
        explicit operator bool() const { return value != 0; }
        friend bool operator==(HandlerToken, HandlerToken) = default;
    };
    struct InstallResult {
        HotkeyStatus status = kHotkeyNoError;
        HandlerToken token;  // empty unless status is kHotkeyNoError
    };

    virtual ~HotkeyBinder() = default;

    // Hot-key reports go to the most recently installed handler that is still installed.
    virtual InstallResult installHandler(Handler handler) = 0;
    // Idempotent; an unknown token does nothing.
    virtual void removeHandler(HandlerToken token) = 0;

    // Binds `keyCode` (a virtual key code) with `modifiers` (hotkeymods bits) under `id`.
    // Bindings live independently of handlers; reports of a binding made while no handler
    // is installed are dropped.
    virtual HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) = 0;
    virtual HotkeyStatus unbind(std::uint32_t id) = 0;

    // A flags tap reporting to `handler`, created enabled; nullptr when the service refuses.
    virtual std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) = 0;
};

// The host. No global hot-key service is reachable on this desktop without an input
// backend, so it refuses as the real service does without permission.
class HostHotkeyBinder final : public HotkeyBinder {
public:
    InstallResult installHandler(Handler handler) override;
    void removeHandler(HandlerToken token) override;
    HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override;
    HotkeyStatus unbind(std::uint32_t id) override;
    std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) override;
    static HostHotkeyBinder& shared();
};

// The simulator: a session with one keyboard. Tests press and release bound combinations,
// change modifier flags, refuse calls and disable taps; it records every bind and unbind.
class SimulatedHotkeyBinder final : public HotkeyBinder {
public:
    struct Binding {
        std::uint32_t id = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    struct Call {
        enum class Kind { bind, unbind };
        Kind kind = Kind::bind;
        Binding binding;  // for an unbind, the binding removed (only the id when none was)
        HotkeyStatus status = kHotkeyNoError;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit SimulatedHotkeyBinder(MainLoop& loop);
    ~SimulatedHotkeyBinder() override;
    SimulatedHotkeyBinder(const SimulatedHotkeyBinder&) = delete;
    SimulatedHotkeyBinder& operator=(const SimulatedHotkeyBinder&) = delete;

    InstallResult installHandler(Handler handler) override;
    void removeHandler(HandlerToken token) override;
    HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override;
    HotkeyStatus unbind(std::uint32_t id) override;
    std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) override;

    // --- Test controls ---
    // The next installHandler() fails with this status.
    std::optional<HotkeyStatus> refuseNextInstall;
    // Every bind() fails with this status while set.
    std::optional<HotkeyStatus> refuseBinds;
    // The next unbind() fails with this status (the binding is removed all the same).
    std::optional<HotkeyStatus> refuseNextUnbind;
    // createFlagsTap() returns nullptr while set.
    bool refuseFlagsTaps = false;

    // Another program holds this combination: binding it fails with kHotkeyExistsStatus.
    void occupy(std::uint32_t keyCode, std::uint32_t modifiers);

    // The user presses or releases a combination. A bound one is reported on a later loop
    // turn; anything else is not ours and goes nowhere. False when nothing was bound.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers);
    bool release(std::uint32_t keyCode, std::uint32_t modifiers);
    // Delivers a report for `id` whether or not it is bound (an event already queued).
    void deliver(std::uint32_t id, bool pressed);

    // The modifier flags change; every enabled tap sees it on a later loop turn.
    void changeFlags(std::uint64_t flags);
    // The service switches every tap off and tells each one so.
    void disableTaps(FlagsTapEvent::Kind reason);

    const std::vector<Binding>& bindings() const { return bindings_; }
    std::optional<Binding> binding(std::uint32_t id) const;
    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    std::size_t installedHandlerCount() const { return handlers_.size(); }
    std::size_t liveTapCount() const;
    std::size_t enabledTapCount() const;

private:
    class SimulatedTap;
    struct TapState {
        FlagsHandler handler;
        bool enabled = true;
        bool alive = true;
    };

    bool report(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed);
    void dispatch(std::uint32_t id, bool pressed);

    MainLoop& loop_;
    std::map<std::uint64_t, Handler> handlers_;  // by token; the highest is the newest
    std::uint64_t nextHandler_ = 1;
    std::vector<Binding> bindings_;
    std::vector<Binding> occupied_;
    std::vector<Call> calls_;
    std::vector<std::shared_ptr<TapState>> taps_;
    // Items already posted check this before touching the binder.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
