#pragma once

#include "Platform/ModifierLockService.h"
#include "Platform/X11Display.h"

namespace platform {

// The Caps Lock state as the X server's keyboard extension keeps it: the locked Lock modifier
// of the core keyboard. Not found when the server lacks the extension or has gone away.
class X11ModifierLockService final : public ModifierLockService {
public:
    explicit X11ModifierLockService(X11Display& display) : display_(display) {}
    std::unique_ptr<ModifierLockConnection> connect() override;

private:
    X11Display& display_;
};

}  // namespace platform
