/*
 * Implements SystemClock over the standard steady and system clocks, converted to whole
 * nanoseconds, and hands out one shared instance.
 */
#include "Platform/Clock.h"

namespace platform {

std::int64_t SystemClock::monotonicNanos() const {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::wallNanos() const {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

}  // namespace platform
