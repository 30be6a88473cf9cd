/*
 * Opens one modifier-lock connection in make and returns null when connect fails; forceOff sets
 * Caps Lock off through that connection and reports whether the service returned success.
 */
#include "Orvane/Engine/CapsLockLEDSuppressor.h"

namespace orvane {

std::unique_ptr<CapsLockLEDSuppressor> CapsLockLEDSuppressor::make(platform::ModifierLockService& service) {
    auto connection = service.connect();
    if (!connection) return nullptr;
    return std::unique_ptr<CapsLockLEDSuppressor>(new CapsLockLEDSuppressor(std::move(connection)));
}

bool CapsLockLEDSuppressor::forceOff() {
    return connection_->setCapsLockState(false) == platform::kModifierLockSuccess;
}

}  // namespace orvane
