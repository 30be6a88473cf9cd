#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Status of a call into the modifier-lock service: 0 is success.
using ModifierLockStatus = std::int32_t;
inline constexpr ModifierLockStatus kModifierLockSuccess = 0;
inline constexpr ModifierLockStatus kModifierLockFailedStatus = -1;

// An open connection to the system's modifier-lock service. Destroying it closes it.
class ModifierLockConnection {
public:
    virtual ~ModifierLockConnection() = default;
    virtual ModifierLockStatus setCapsLockState(bool on) = 0;
    virtual bool capsLockState() const = 0;
};

// Reads and forces the Caps Lock state. Each step can fail: finding the service, opening a
// connection to it, and each call on that connection.
class ModifierLockService {
public:
    virtual ~ModifierLockService() = default;
    // nullptr when the service cannot be found or refuses the connection.
    virtual std::unique_ptr<ModifierLockConnection> connect() = 0;
};

// The host is EvdevModifierLockService (Platform/EvdevModifierLockService.h).

// The simulator: one Caps Lock state, failure switches for the three steps, and counts.
class SimulatedModifierLockService final : public ModifierLockService {
public:
    std::unique_ptr<ModifierLockConnection> connect() override;

    bool serviceExists = true;
    bool openSucceeds = true;
    ModifierLockStatus callStatus = kModifierLockSuccess;

    // The state; tests may switch it on, as a user's press of the lock would.
    bool capsLockOn = false;
    int connectAttempts = 0;
    int openConnections = 0;
    int setCalls = 0;
};

}  // namespace platform
