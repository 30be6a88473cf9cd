#pragma once

// Modifier flags of a keyboard event, in the platform's bit values: what the event taps and the
// flags tap see, and what posted events carry.

#include <cstdint>

namespace platform {

using EventFlags = std::uint64_t;

namespace eventflags {
inline constexpr EventFlags capsLock = 0x10000;
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
// The Fn key.
inline constexpr EventFlags function = 0x800000;

// Device-dependent bits: the two keys of a pair share one flag above, but not these.
inline constexpr EventFlags leftControlDown = 0x1;
inline constexpr EventFlags leftShiftDown = 0x2;
inline constexpr EventFlags rightShiftDown = 0x4;
inline constexpr EventFlags leftCommandDown = 0x8;
inline constexpr EventFlags rightCommandDown = 0x10;
inline constexpr EventFlags leftOptionDown = 0x20;
inline constexpr EventFlags rightOptionDown = 0x40;
inline constexpr EventFlags rightControlDown = 0x2000;
}  // namespace eventflags

}  // namespace platform
