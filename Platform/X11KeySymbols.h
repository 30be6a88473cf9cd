#pragma once

#include <cstdint>

namespace platform {

// The X keysym of the key that sits where the virtual key code's key sits on a US keyboard
// (keypad keys by their digit, Help by Insert, the Clear key by Num Lock); 0 for a code that
// names no key, and for Fn, which never reaches the X server.
std::uint32_t x11KeysymForVirtualKey(std::uint32_t virtualKeyCode);

}  // namespace platform
