#pragma once

#include <cstdint>

namespace platform {

// The X keysym of the key that sits where the virtual key code's key sits on a US keyboard
// (keypad keys by their digit, Help by Insert, the Clear key by Num Lock); 0 for a code that
// names no key, and for Fn, which never reaches the X server.
std::uint32_t x11KeysymForVirtualKey(std::uint32_t virtualKeyCode);
// What the usual Linux keyboard map types on that key when it has no keysym of its own there
// (F13 to F18 and F20 come as launcher and microphone keys); 0 when nothing else.
std::uint32_t x11FallbackKeysymForVirtualKey(std::uint32_t virtualKeyCode);

}  // namespace platform
