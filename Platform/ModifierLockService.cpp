/*
 * Backs the simulated modifier-lock service: connect() counts each attempt, fails when either
 * switch is off, and otherwise hands out a connection that reads and writes the service's own
 * fields, so every open connection sees one shared Caps Lock state.
 */
#include "Platform/ModifierLockService.h"

namespace platform {

namespace {

class SimulatedConnection final : public ModifierLockConnection {
public:
    explicit SimulatedConnection(SimulatedModifierLockService& service) : service_(service) {
        ++service_.openConnections;
    }
    ~SimulatedConnection() override { --service_.openConnections; }

    ModifierLockStatus setCapsLockState(bool on) override {
        ++service_.setCalls;
        // Counted even when it fails; a failing status leaves the state unchanged.
        if (service_.callStatus != kModifierLockSuccess) return service_.callStatus;
        service_.capsLockOn = on;
        return kModifierLockSuccess;
    }
    bool capsLockState() const override { return service_.capsLockOn; }

private:
    SimulatedModifierLockService& service_;
};

}  // namespace

std::unique_ptr<ModifierLockConnection> SimulatedModifierLockService::connect() {
    ++connectAttempts;
    if (!serviceExists || !openSucceeds) return nullptr;
    return std::make_unique<SimulatedConnection>(*this);
}

}  // namespace platform
