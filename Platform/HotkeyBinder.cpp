/*
 * Binds global hotkeys and watches modifier flags. On the host there is no such service: each
 * client refuses every call, and no flags tap is created. The simulator stores bindings and
 * per-client handlers keyed by client number, and delivers hotkey presses and flag changes as
 * main-loop items. A shared alive flag lets clients and posted items outlive the simulator; after
 * it is destroyed they return unavailable or do nothing. Public refusal hooks and occupy inject
 * failures, and calls_ records every bind and unbind with its status.
 */
#include "Platform/HotkeyBinder.h"

#include <algorithm>
#include <utility>

namespace platform {

// --- Host ---

namespace {

class UnavailableHotkeyClient final : public HotkeyClient {
public:
    // Every call except removeHandler reports the service as unavailable.
    HotkeyStatus installHandler(Handler) override { return kHotkeyServiceUnavailableStatus; }
    void removeHandler() override {}
    HotkeyStatus bind(std::uint32_t, std::uint32_t, std::uint32_t) override { return kHotkeyServiceUnavailableStatus; }
    HotkeyStatus unbind(std::uint32_t) override { return kHotkeyServiceUnavailableStatus; }
};

}  // namespace

std::unique_ptr<HotkeyClient> HostHotkeyBinder::createClient() { return std::make_unique<UnavailableHotkeyClient>(); }

// A null tap tells the caller that modifier flags cannot be watched.
std::unique_ptr<FlagsTap> HostHotkeyBinder::createFlagsTap(FlagsHandler) { return nullptr; }

HostHotkeyBinder& HostHotkeyBinder::shared() {
    // Created on first use; a function-local static is initialized once, even under concurrent
    // first calls.
    static HostHotkeyBinder binder;
    return binder;
}

// --- Simulator ---

class SimulatedHotkeyBinder::SimulatedClient final : public HotkeyClient {
public:
    SimulatedClient(SimulatedHotkeyBinder& binder, ClientNumber number)
        : binder_(binder), number_(number), binderAlive_(binder.alive_) {}
    ~SimulatedClient() override {
        // Destroying a client drops its handler and unbinds each of its bindings, and each unbind
        // is recorded in calls_.
        if (*binderAlive_) binder_.removeClient(number_);
    }

    HotkeyStatus installHandler(Handler handler) override {
        if (!*binderAlive_) return kHotkeyServiceUnavailableStatus;
        return binder_.installHandler(number_, std::move(handler));
    }
    void removeHandler() override {
        if (*binderAlive_) binder_.removeHandler(number_);
    }
    HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override {
        if (!*binderAlive_) return kHotkeyServiceUnavailableStatus;
        return binder_.bind({number_, id, keyCode, modifiers});
    }
    HotkeyStatus unbind(std::uint32_t id) override {
        if (!*binderAlive_) return kHotkeyServiceUnavailableStatus;
        return binder_.unbind(number_, id);
    }

private:
    SimulatedHotkeyBinder& binder_;
    ClientNumber number_;
    std::shared_ptr<bool> binderAlive_;
};

class SimulatedHotkeyBinder::SimulatedTap final : public FlagsTap {
public:
    explicit SimulatedTap(std::shared_ptr<TapState> state) : state_(std::move(state)) {}
    // The binder still holds this state in taps_, so posted items see alive false and skip the
    // handler; the entry is pruned at the next createFlagsTap.
    ~SimulatedTap() override { state_->alive = false; }
    void setEnabled(bool enabled) override { state_->enabled = enabled; }
    bool isEnabled() const override { return state_->enabled; }

private:
    std::shared_ptr<TapState> state_;
};

SimulatedHotkeyBinder::SimulatedHotkeyBinder(MainLoop& loop) : loop_(loop) {}

// Clients and already posted items hold this flag and check it before touching the binder.
SimulatedHotkeyBinder::~SimulatedHotkeyBinder() { *alive_ = false; }

std::unique_ptr<HotkeyClient> SimulatedHotkeyBinder::createClient() {
    // Decremented in removeClient when the client is destroyed; client numbers only grow.
    ++liveClients_;
    return std::make_unique<SimulatedClient>(*this, nextClient_++);
}

HotkeyStatus SimulatedHotkeyBinder::installHandler(ClientNumber client, HotkeyClient::Handler handler) {
    // A one-shot refusal. It also drops any handler the client had, so a refused install leaves
    // the client with none.
    if (refuseNextInstall) {
        auto status = *refuseNextInstall;
        refuseNextInstall.reset();
        handlers_.erase(client);
        return status;
    }
    handlers_[client] = std::move(handler);
    return kHotkeyNoError;
}

void SimulatedHotkeyBinder::removeHandler(ClientNumber client) { handlers_.erase(client); }

HotkeyStatus SimulatedHotkeyBinder::bind(const Binding& binding) {
    auto sameKeys = [&](const Binding& b) { return b.keyCode == binding.keyCode && b.modifiers == binding.modifiers; };
    auto sameId = [&](const Binding& b) { return b.client == binding.client && b.id == binding.id; };
    HotkeyStatus status = kHotkeyNoError;
    // refuseBinds lasts until cleared and is checked before any conflict. Keys held by any client,
    // a client and id already bound, or occupied keys give the exists status.
    if (refuseBinds) {
        status = *refuseBinds;
    } else if (std::any_of(bindings_.begin(), bindings_.end(), sameKeys) ||
               std::any_of(bindings_.begin(), bindings_.end(), sameId) ||
               std::any_of(occupied_.begin(), occupied_.end(), sameKeys)) {
        status = kHotkeyExistsStatus;
    }
    // Only a successful bind is stored, but every attempt is logged.
    if (status == kHotkeyNoError) bindings_.push_back(binding);
    calls_.push_back({Call::Kind::bind, binding, status});
    return status;
}

HotkeyStatus SimulatedHotkeyBinder::unbind(ClientNumber client, std::uint32_t id) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [&](const Binding& b) { return b.client == client && b.id == id; });
    // Unbinding an unknown id logs it with zero keys and the not-handled status.
    Binding removed{client, id, 0, 0};
    HotkeyStatus status = kHotkeyEventNotHandledStatus;
    if (it != bindings_.end()) {
        removed = *it;
        bindings_.erase(it);
        status = kHotkeyNoError;
    }
    // The override changes only the returned status; a found binding has already been removed.
    if (refuseNextUnbind) {
        status = *refuseNextUnbind;
        refuseNextUnbind.reset();
    }
    calls_.push_back({Call::Kind::unbind, removed, status});
    return status;
}

void SimulatedHotkeyBinder::removeClient(ClientNumber client) {
    handlers_.erase(client);
    // Ids are collected first because unbind erases from bindings_ while it runs.
    std::vector<std::uint32_t> held;
    for (const auto& b : bindings_)
        if (b.client == client) held.push_back(b.id);
    for (auto id : held) unbind(client, id);
    --liveClients_;
}

std::unique_ptr<FlagsTap> SimulatedHotkeyBinder::createFlagsTap(FlagsHandler handler) {
    if (refuseFlagsTaps) return nullptr;
    auto state = std::make_shared<TapState>();
    state->handler = std::move(handler);
    // Drops the states of destroyed taps so taps_ does not grow without bound.
    std::erase_if(taps_, [](const auto& tap) { return !tap->alive; });
    taps_.push_back(state);
    return std::make_unique<SimulatedTap>(std::move(state));
}

void SimulatedHotkeyBinder::occupy(std::uint32_t keyCode, std::uint32_t modifiers) {
    // Occupied keys carry client 0 and id 0 and are checked by keys only, so no client can bind
    // them.
    occupied_.push_back({0, 0, keyCode, modifiers});
}

bool SimulatedHotkeyBinder::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    return report(keyCode, modifiers, true);
}

bool SimulatedHotkeyBinder::release(std::uint32_t keyCode, std::uint32_t modifiers) {
    return report(keyCode, modifiers, false);
}

bool SimulatedHotkeyBinder::report(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed) {
    // The modifiers must match exactly: a press with an extra modifier finds no binding. The first
    // match wins.
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [&](const Binding& b) { return b.keyCode == keyCode && b.modifiers == modifiers; });
    if (it == bindings_.end()) return false;
    // The return value only says that a binding matched; the handler runs later, from the loop.
    deliver(it->client, it->id, pressed);
    return true;
}

void SimulatedHotkeyBinder::deliver(ClientNumber client, std::uint32_t id, bool pressed) {
    // The alive flag is captured by value, so an item still queued when the binder is destroyed
    // runs without touching it.
    loop_.post([this, alive = alive_, client, id, pressed] {
        if (*alive) dispatch(client, id, pressed);
    });
}

void SimulatedHotkeyBinder::dispatch(ClientNumber client, std::uint32_t id, bool pressed) {
    auto it = handlers_.find(client);
    if (it == handlers_.end()) return;
    // Copy: the handler may remove itself while it runs.
    auto handler = it->second;
    // An empty handler is skipped.
    if (handler) handler(id, pressed);
}

void SimulatedHotkeyBinder::changeFlags(std::uint64_t flags) {
    for (const auto& tap : taps_) {
        // Destroyed or disabled taps get nothing; alive is checked again when the item runs, in
        // case the tap is destroyed meanwhile.
        if (!tap->alive || !tap->enabled) continue;
        loop_.post([tap, flags] {
            if (tap->alive && tap->handler) tap->handler({FlagsTapEvent::Kind::flagsChanged, flags});
        });
    }
}

void SimulatedHotkeyBinder::disableTaps(FlagsTapEvent::Kind reason) {
    for (const auto& tap : taps_) {
        if (!tap->alive || !tap->enabled) continue;
        // Disabled at once, while the handler hears the reason later with flags 0; taps already
        // disabled are not told again.
        tap->enabled = false;
        loop_.post([tap, reason] {
            if (tap->alive && tap->handler) tap->handler({reason, 0});
        });
    }
}

std::optional<SimulatedHotkeyBinder::Binding> SimulatedHotkeyBinder::binding(ClientNumber client,
                                                                            std::uint32_t id) const {
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [&](const Binding& b) { return b.client == client && b.id == id; });
    if (it == bindings_.end()) return std::nullopt;
    return *it;
}

std::size_t SimulatedHotkeyBinder::liveTapCount() const {
    return std::size_t(std::count_if(taps_.begin(), taps_.end(), [](const auto& tap) { return tap->alive; }));
}

std::size_t SimulatedHotkeyBinder::enabledTapCount() const {
    return std::size_t(
        std::count_if(taps_.begin(), taps_.end(), [](const auto& tap) { return tap->alive && tap->enabled; }));
}

}  // namespace platform
