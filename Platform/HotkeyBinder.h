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
// The combination could spell text (no Ctrl, Alt or Super, and no function key), so the input
// service does not watch it.
inline constexpr HotkeyStatus kHotkeyCouldSpellTextStatus = -2;

// Modifier bits of a binding, as the hot-key service numbers them: another encoding than the
// event flags (EventFlags.h), which a binding never carries.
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

// One installer's share of the hot-key service: its own handler and its own bindings.
// Binding ids belong to the client that made them. Two clients may both bind under id 1;
// a press of a binding is reported only to the client that bound it, under that client's id,
// and a client can unbind only what it bound itself. So no two installers can run each
// other's actions or remove each other's bindings.
// A client must not outlive the binder that created it. Destroying it removes its handler
// and unbinds whatever it still holds.
class HotkeyClient {
public:
    // One press (true) or release (false) of this client's binding with this id.
    using Handler = std::function<void(std::uint32_t id, bool pressed)>;

    virtual ~HotkeyClient() = default;

    // Installs the handler that receives this client's reports, replacing an earlier one.
    // On a refusal no handler is installed.
    virtual HotkeyStatus installHandler(Handler handler) = 0;
    // Idempotent. Reports that arrive while no handler is installed are dropped.
    virtual void removeHandler() = 0;

    // Binds `keyCode` (a virtual key code) with `modifiers` (hotkeymods bits) under `id`.
    // Bindings live independently of the handler. A combination already bound, by any client
    // or by another program, or an id this client already uses, is refused with
    // kHotkeyExistsStatus.
    virtual HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) = 0;
    // Unbinds this client's binding `id`; an id it does not hold is refused with
    // kHotkeyEventNotHandledStatus and changes nothing.
    virtual HotkeyStatus unbind(std::uint32_t id) = 0;
};

// System-wide hot keys, handed out per client, and a flags tap for keys the hot-key service
// cannot bind (Fn on its own). Every report arrives as an item on the main loop.
class HotkeyBinder {
public:
    using FlagsHandler = std::function<void(const FlagsTapEvent&)>;

    virtual ~HotkeyBinder() = default;

    // A new client with no handler and no bindings. Never null: a binder without a service
    // hands out clients whose calls are refused.
    virtual std::unique_ptr<HotkeyClient> createClient() = 0;

    // A flags tap reporting to `handler`, created enabled; nullptr when the service refuses.
    virtual std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) = 0;
};

// The host without an X display (see X11HotkeyBinder for the one with): no global hot-key
// service is reachable, so it refuses as the real service does without permission.
class HostHotkeyBinder final : public HotkeyBinder {
public:
    std::unique_ptr<HotkeyClient> createClient() override;
    std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) override;
    static HostHotkeyBinder& shared();
};

// The simulator: a session with one keyboard. Tests press and release bound combinations,
// change modifier flags, refuse calls and disable taps; it records every bind and unbind.
// Clients are numbered 1, 2, 3 ... in the order they are created.
class SimulatedHotkeyBinder final : public HotkeyBinder {
public:
    using ClientNumber = std::uint64_t;

    struct Binding {
        ClientNumber client = 0;
        std::uint32_t id = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    struct Call {
        enum class Kind { bind, unbind };
        Kind kind = Kind::bind;
        Binding binding;  // for an unbind, the binding removed (only client and id when none was)
        HotkeyStatus status = kHotkeyNoError;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit SimulatedHotkeyBinder(MainLoop& loop);
    ~SimulatedHotkeyBinder() override;
    SimulatedHotkeyBinder(const SimulatedHotkeyBinder&) = delete;
    SimulatedHotkeyBinder& operator=(const SimulatedHotkeyBinder&) = delete;

    std::unique_ptr<HotkeyClient> createClient() override;
    std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) override;

    // --- Test controls ---
    // The next installHandler() of any client fails with this status.
    std::optional<HotkeyStatus> refuseNextInstall;
    // Every bind() fails with this status while set.
    std::optional<HotkeyStatus> refuseBinds;
    // The next unbind() fails with this status (the binding is removed all the same).
    std::optional<HotkeyStatus> refuseNextUnbind;
    // createFlagsTap() returns nullptr while set.
    bool refuseFlagsTaps = false;

    // Another program holds this combination: binding it fails with kHotkeyExistsStatus.
    void occupy(std::uint32_t keyCode, std::uint32_t modifiers);

    // The user presses or releases a combination. A bound one is reported to its client on a
    // later loop turn; anything else is not ours and goes nowhere. False when nothing was bound.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers);
    bool release(std::uint32_t keyCode, std::uint32_t modifiers);
    // Delivers a report for `id` to `client` whether or not it is bound (an event already queued).
    void deliver(ClientNumber client, std::uint32_t id, bool pressed);

    // The modifier flags change; every enabled tap sees it on a later loop turn.
    void changeFlags(std::uint64_t flags);
    // The service switches every tap off and tells each one so.
    void disableTaps(FlagsTapEvent::Kind reason);

    const std::vector<Binding>& bindings() const { return bindings_; }
    std::optional<Binding> binding(ClientNumber client, std::uint32_t id) const;
    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    std::size_t installedHandlerCount() const { return handlers_.size(); }
    std::size_t liveClientCount() const { return liveClients_; }
    std::size_t liveTapCount() const;
    std::size_t enabledTapCount() const;

private:
    class SimulatedClient;
    class SimulatedTap;
    struct TapState {
        FlagsHandler handler;
        bool enabled = true;
        bool alive = true;
    };

    HotkeyStatus installHandler(ClientNumber client, HotkeyClient::Handler handler);
    void removeHandler(ClientNumber client);
    HotkeyStatus bind(const Binding& binding);
    HotkeyStatus unbind(ClientNumber client, std::uint32_t id);
    void removeClient(ClientNumber client);
    bool report(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed);
    void dispatch(ClientNumber client, std::uint32_t id, bool pressed);

    MainLoop& loop_;
    std::map<ClientNumber, HotkeyClient::Handler> handlers_;  // the installed ones
    ClientNumber nextClient_ = 1;
    std::size_t liveClients_ = 0;
    std::vector<Binding> bindings_;
    std::vector<Binding> occupied_;
    std::vector<Call> calls_;
    std::vector<std::shared_ptr<TapState>> taps_;
    // Clients and items already posted check this before touching the binder.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
