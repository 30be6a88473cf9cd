/*
 * Gives out Caps Lock connections backed by EvdevInput; each connection reads the lock from the
 * backend and forwards a switch to it, reporting a refusal as kModifierLockFailedStatus.
 */
#include "Platform/EvdevModifierLockService.h"

namespace platform {

namespace {

class EvdevModifierLockConnection final : public ModifierLockConnection {
public:
    explicit EvdevModifierLockConnection(EvdevInput& input) : input_(input) {}
    ModifierLockStatus setCapsLockState(bool on) override {
        return input_.setCapsLock(on) ? kModifierLockSuccess : kModifierLockFailedStatus;
    }
    bool capsLockState() const override { return input_.capsLockOn(); }

private:
    EvdevInput& input_;
};

}  // namespace

std::unique_ptr<ModifierLockConnection> EvdevModifierLockService::connect() {
    // With no virtual keyboard, setCapsLock would always return false, so no connection is handed
    // out.
    if (!input_.hasVirtualKeyboard()) return nullptr;
    return std::make_unique<EvdevModifierLockConnection>(input_);
}

}  // namespace platform
