#pragma once

#include "Platform/EvdevInput.h"
#include "Platform/ModifierLockService.h"

namespace platform {

// The Caps Lock state through the input backend's virtual keyboard, under any desktop, X11 or
// Wayland: read from the light the desktop writes to it, switched by tapping its Caps Lock key.
// Not found when the backend has no virtual keyboard.
class EvdevModifierLockService final : public ModifierLockService {
public:
    explicit EvdevModifierLockService(EvdevInput& input) : input_(input) {}
    std::unique_ptr<ModifierLockConnection> connect() override;

private:
    EvdevInput& input_;
};

}  // namespace platform
