#include "Platform/HotkeyBinder.h"

#include <algorithm>
#include <utility>

namespace platform {

// --- Host ---

HotkeyBinder::InstallResult HostHotkeyBinder::installHandler(Handler) {
    return {kHotkeyServiceUnavailableStatus, {}};
}

void HostHotkeyBinder::removeHandler(HandlerToken) {}

HotkeyStatus HostHotkeyBinder::bind(std::uint32_t, std::uint32_t, std::uint32_t) {
    return kHotkeyServiceUnavailableStatus;
}

HotkeyStatus HostHotkeyBinder::unbind(std::uint32_t) { return kHotkeyServiceUnavailableStatus; }

std::unique_ptr<FlagsTap> HostHotkeyBinder::createFlagsTap(FlagsHandler) { return nullptr; }

HostHotkeyBinder& HostHotkeyBinder::shared() {
    static HostHotkeyBinder binder;
    return binder;
}

// --- Simulator ---

class SimulatedHotkeyBinder::SimulatedTap final : public FlagsTap {
public:
    explicit SimulatedTap(std::shared_ptr<TapState> state) : state_(std::move(state)) {}
    ~SimulatedTap() override { state_->alive = false; }
    void setEnabled(bool enabled) override { state_->enabled = enabled; }
    bool isEnabled() const override { return state_->enabled; }

private:
    std::shared_ptr<TapState> state_;
};

SimulatedHotkeyBinder::SimulatedHotkeyBinder(MainLoop& loop) : loop_(loop) {}

SimulatedHotkeyBinder::~SimulatedHotkeyBinder() { *alive_ = false; }

HotkeyBinder::InstallResult SimulatedHotkeyBinder::installHandler(Handler handler) {
    if (refuseNextInstall) {
        auto status = *refuseNextInstall;
        refuseNextInstall.reset();
        return {status, {}};
    }
    HandlerToken token{nextHandler_++};
    handlers_[token.value] = std::move(handler);
    return {kHotkeyNoError, token};
}

void SimulatedHotkeyBinder::removeHandler(HandlerToken token) { handlers_.erase(token.value); }

HotkeyStatus SimulatedHotkeyBinder::bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) {
    Binding binding{id, keyCode, modifiers};
    auto sameKeys = [&](const Binding& b) { return b.keyCode == keyCode && b.modifiers == modifiers; };
    HotkeyStatus status = kHotkeyNoError;
    if (refuseBinds) {
        status = *refuseBinds;
    } else if (std::any_of(bindings_.begin(), bindings_.end(), sameKeys) ||
               std::any_of(occupied_.begin(), occupied_.end(), sameKeys)) {
        status = kHotkeyExistsStatus;
    }
    if (status == kHotkeyNoError) bindings_.push_back(binding);
    calls_.push_back({Call::Kind::bind, binding, status});
    return status;
}

HotkeyStatus SimulatedHotkeyBinder::unbind(std::uint32_t id) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.id == id; });
    Binding removed{id, 0, 0};
    HotkeyStatus status = kHotkeyEventNotHandledStatus;
    if (it != bindings_.end()) {
        removed = *it;
        bindings_.erase(it);
        status = kHotkeyNoError;
    }
    if (refuseNextUnbind) {
        status = *refuseNextUnbind;
        refuseNextUnbind.reset();
    }
    calls_.push_back({Call::Kind::unbind, removed, status});
    return status;
}

std::unique_ptr<FlagsTap> SimulatedHotkeyBinder::createFlagsTap(FlagsHandler handler) {
    if (refuseFlagsTaps) return nullptr;
    auto state = std::make_shared<TapState>();
    state->handler = std::move(handler);
    std::erase_if(taps_, [](const auto& tap) { return !tap->alive; });
    taps_.push_back(state);
    return std::make_unique<SimulatedTap>(std::move(state));
}

void SimulatedHotkeyBinder::occupy(std::uint32_t keyCode, std::uint32_t modifiers) {
    occupied_.push_back({0, keyCode, modifiers});
}

bool SimulatedHotkeyBinder::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    return report(keyCode, modifiers, true);
}

bool SimulatedHotkeyBinder::release(std::uint32_t keyCode, std::uint32_t modifiers) {
    return report(keyCode, modifiers, false);
}

bool SimulatedHotkeyBinder::report(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [&](const Binding& b) { return b.keyCode == keyCode && b.modifiers == modifiers; });
    if (it == bindings_.end()) return false;
    deliver(it->id, pressed);
    return true;
}

void SimulatedHotkeyBinder::deliver(std::uint32_t id, bool pressed) {
    loop_.post([this, alive = alive_, id, pressed] {
        if (*alive) dispatch(id, pressed);
    });
}

void SimulatedHotkeyBinder::dispatch(std::uint32_t id, bool pressed) {
    if (handlers_.empty()) return;
    // Copy: the handler may remove itself while it runs.
    auto handler = handlers_.rbegin()->second;
    if (handler) handler(id, pressed);
}

void SimulatedHotkeyBinder::changeFlags(std::uint64_t flags) {
    for (const auto& tap : taps_) {
        if (!tap->alive || !tap->enabled) continue;
        loop_.post([tap, flags] {
            if (tap->alive && tap->handler) tap->handler({FlagsTapEvent::Kind::flagsChanged, flags});
        });
    }
}

void SimulatedHotkeyBinder::disableTaps(FlagsTapEvent::Kind reason) {
    for (const auto& tap : taps_) {
        if (!tap->alive || !tap->enabled) continue;
        tap->enabled = false;
        loop_.post([tap, reason] {
            if (tap->alive && tap->handler) tap->handler({reason, 0});
        });
    }
}

std::optional<SimulatedHotkeyBinder::Binding> SimulatedHotkeyBinder::binding(std::uint32_t id) const {
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.id == id; });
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
