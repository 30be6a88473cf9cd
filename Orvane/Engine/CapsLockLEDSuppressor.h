#pragma once

// A connection to the modifier-lock service that forces the Caps Lock state off while Caps
// Lock is the trigger.

#include "Platform/ModifierLockService.h"

#include <memory>

namespace orvane {

class CapsLockLEDSuppressor {
public:
    // Nothing when the service cannot be found or opened.
    static std::unique_ptr<CapsLockLEDSuppressor> make(platform::ModifierLockService& service);

    // False when the service refused the call.
    bool forceOff();

private:
    explicit CapsLockLEDSuppressor(std::unique_ptr<platform::ModifierLockConnection> connection)
        : connection_(std::move(connection)) {}
    std::unique_ptr<platform::ModifierLockConnection> connection_;
};

}  // namespace orvane
