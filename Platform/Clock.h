#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

using Nanoseconds = std::chrono::nanoseconds;

// Monotonic time for every elapsed-time computation, wall time only for dates.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic nanoseconds from an arbitrary origin; never goes back.
    virtual std::int64_t monotonicNanos() const = 0;
    // Nanoseconds since the Unix epoch, UTC.
    virtual std::int64_t wallNanos() const = 0;

    std::int64_t monotonicMillis() const { return monotonicNanos() / 1'000'000; }
    double wallSeconds() const { return double(wallNanos()) / 1e9; }
};

class SystemClock final : public Clock {
public:
    std::int64_t monotonicNanos() const override;
    std::int64_t wallNanos() const override;
    static SystemClock& shared();
};

// Time that moves only when a test (or the virtual main loop) moves it.
class VirtualClock final : public Clock {
public:
    // 2026-01-01T00:00:00Z: a fixed, readable wall origin for tests.
    static constexpr std::int64_t kDefaultWallOrigin = 1'767'225'600LL * 1'000'000'000LL;

    explicit VirtualClock(std::int64_t wallOriginNanos = kDefaultWallOrigin) : wallOrigin_(wallOriginNanos) {}

    std::int64_t monotonicNanos() const override { return now_; }
    std::int64_t wallNanos() const override { return wallOrigin_ + now_; }

    void advance(Nanoseconds d) { now_ += d.count(); }
    void setMonotonic(std::int64_t nanos) { now_ = nanos; }
    void setWallOrigin(std::int64_t wallNanos) { wallOrigin_ = wallNanos - now_; }

private:
    std::int64_t now_ = 0;
    std::int64_t wallOrigin_;
};

}  // namespace platform
