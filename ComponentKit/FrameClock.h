#pragma once

// The beat animations advance on. The application uses the shared QtFrameClock; tests use a
// ManualFrameClock and step it by hand. A subtree can be given its own clock through the
// `frameClock` token, which components read when they start an animation.

#include "ComponentKit/EnvChain.h"

#include <cstdint>
#include <functional>
#include <map>

namespace componentkit {

class FrameClock {
public:
    // Given the frame's time in monotonic nanoseconds.
    using FrameCallback = std::function<void(std::int64_t nowNanos)>;
    using Token = std::uint64_t;

    virtual ~FrameClock() = default;

    // Monotonic nanoseconds from an arbitrary origin; elapsed times are taken from these
    // integers, so stepping by whole durations lands exactly on them.
    virtual std::int64_t nowNanos() const = 0;

    // Calls `callback` on every frame until cancelled. Never 0.
    Token requestFrames(FrameCallback callback);
    // Idempotent; safe from inside a callback.
    void cancel(Token token);
    bool hasSubscribers() const { return !subscribers_.empty(); }

    // The one off switch for motion: while off, every animation on this clock shows its
    // target at once, and switching off finishes the running ones at the next frame, which
    // runs straight away. The application ties it to the system's reduce-motion setting.
    bool animationsEnabled() const { return animationsEnabled_; }
    void setAnimationsEnabled(bool enabled);

protected:
    // Runs one frame: every subscriber present when the frame starts and still subscribed.
    void tick();
    virtual void subscribersChanged() {}

private:
    std::map<Token, FrameCallback> subscribers_;
    Token next_ = 1;
    bool animationsEnabled_ = true;
};

// Time moves only when a test moves it.
class ManualFrameClock final : public FrameClock {
public:
    explicit ManualFrameClock(double frameInterval = 1.0 / 60.0);

    std::int64_t nowNanos() const override { return now_; }
    double frameInterval() const { return double(interval_) / 1e9; }

    // Steps `seconds` forward in whole frames (a last, shorter frame lands exactly on the end).
    void advance(double seconds);
    void advanceFrames(int frames);
    // Steps frames until nothing is subscribed or `limit` seconds have passed; returns the
    // seconds stepped.
    double runUntilIdle(double limit = 60.0);

private:
    std::int64_t interval_;
    std::int64_t now_ = 0;
};

namespace env {
// The clock animations below a position run on; null means the shared QtFrameClock.
inline constexpr EnvKey<FrameClock*> frameClock{"frameClock", nullptr};
}  // namespace env

}  // namespace componentkit
