/*
 * Keeps frame subscribers in a map ordered by token and calls them once per tick with one shared
 * time. subscribersChanged fires only when the set turns empty or non-empty. ManualFrameClock
 * keeps its own integer time and ticks on demand.
 */
#include "ComponentKit/FrameClock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace componentkit {

FrameClock::Token FrameClock::requestFrames(FrameCallback callback) {
    Token token = next_++;
    bool wasIdle = subscribers_.empty();
    subscribers_.emplace(token, std::move(callback));
    if (wasIdle) subscribersChanged();
    return token;
}

void FrameClock::cancel(Token token) {
    if (subscribers_.erase(token) > 0 && subscribers_.empty()) subscribersChanged();
}

void FrameClock::setAnimationsEnabled(bool enabled) {
    if (enabled == animationsEnabled_) return;
    animationsEnabled_ = enabled;
    // Switching off runs a frame at once, so running animations see the flag and finish straight
    // away.
    if (!enabled) tick();
}

void FrameClock::tick() {
    std::vector<Token> tokens;
    // Tokens are copied first. Callbacks added during this frame wait for the next one, and those
    // cancelled mid-frame are skipped by the lookup below.
    tokens.reserve(subscribers_.size());
    for (const auto& entry : subscribers_) tokens.push_back(entry.first);
    std::int64_t t = nowNanos();
    for (Token token : tokens) {
        auto it = subscribers_.find(token);
        if (it == subscribers_.end()) continue;
        FrameCallback callback = it->second;  // the callback may cancel itself
        callback(t);
    }
}

namespace {
std::int64_t toNanos(double seconds) { return std::llround(seconds * 1e9); }
}  // namespace

// The interval is at least 1 ns so the advance loops always progress; 1/60 s becomes 16666667 ns.
ManualFrameClock::ManualFrameClock(double frameInterval) : interval_(std::max<std::int64_t>(toNanos(frameInterval), 1)) {}

void ManualFrameClock::advance(double seconds) {
    std::int64_t end = now_ + toNanos(seconds);
    while (now_ < end) {
        now_ = std::min(now_ + interval_, end);
        tick();
    }
}

void ManualFrameClock::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        now_ += interval_;
        tick();
    }
}

double ManualFrameClock::runUntilIdle(double limit) {
    std::int64_t start = now_;
    // Whole frames are stepped, so the result can pass the limit: a limit of 0.02 s at 60 Hz steps
    // two frames and returns about 0.0333.
    std::int64_t end = start + toNanos(limit);
    while (hasSubscribers() && now_ < end) advanceFrames(1);
    return double(now_ - start) / 1e9;
}

}  // namespace componentkit
