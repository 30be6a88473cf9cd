// The manager's event side: dispatching presses and releases to actions, and repeat timers.

#include "HotkeyKit/HotkeyManager.h"

#include <cmath>
#include <exception>
#include <string>

namespace hotkeykit {

namespace {

// The shortest period a repeat timer runs at: a zero, negative or non-numeric interval would
// otherwise spin the loop.
constexpr double kMinimumRepeatSeconds = 0.0001;
constexpr double kMaximumRepeatSeconds = 1e9;

platform::Nanoseconds repeatPeriod(double seconds) {
    if (!(seconds >= kMinimumRepeatSeconds)) seconds = kMinimumRepeatSeconds;
    if (seconds > kMaximumRepeatSeconds) seconds = kMaximumRepeatSeconds;
    return platform::Nanoseconds(std::llround(seconds * 1e9));
}

std::string_view eventWord(bool isPressed) { return isPressed ? "pressed" : "released"; }

}  // namespace

void HotkeyManager::postGuarded(std::function<void()> task) {
    loop_.post([alive = std::weak_ptr<int>(lifetime_), task = std::move(task)] {
        if (!alive.expired()) task();
    });
}

void HotkeyManager::handleHotkeyEvent(const Hotkey& hotkey, bool isPressed) {
    auto registration = registry_.registration(hotkey);
    if (!registration) {
        debugMode_.log(HotkeyLogLevel::warning, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent,
                       "Received event for unregistered hotkey: " + hotkey.description());
        return;
    }
    debugMode_.log(HotkeyLogLevel::trace, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent,
                   "Handling " + std::string(eventWord(isPressed)) + " event for hotkey '" +
                       registration->identifier.value + "': " + hotkey.description());
    if (isPressed) registry_.recordTrigger(hotkey);
    act(registration->action, hotkey, registration->identifier, isPressed);
}

void HotkeyManager::handleFnKeyEvent(bool isPressed) {
    if (!fnKeyRegistration_) {
        debugMode_.log(HotkeyLogLevel::warning, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent,
                       "Received Fn key event but no registration found");
        return;
    }
    // A copy: the action may unregister it while it runs.
    auto registration = *fnKeyRegistration_;
    debugMode_.log(HotkeyLogLevel::trace, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent,
                   "Handling " + std::string(eventWord(isPressed)) + " event for Fn key '" +
                       registration.identifier.value + "'");
    if (isPressed) registry_.recordTrigger(registration.hotkey);
    act(registration.action, registration.hotkey, registration.identifier, isPressed);
}

void HotkeyManager::act(const HotkeyAction& action, const Hotkey& timerKey, const HotkeyIdentifier& identifier,
                        bool isPressed) {
    switch (action.kind) {
        case HotkeyAction::Kind::tap:
            if (isPressed) run(action.action, identifier);
            break;
        case HotkeyAction::Kind::holdRelease: run(isPressed ? action.action : action.onRelease, identifier); break;
        case HotkeyAction::Kind::repeat:
            if (isPressed) {
                startRepeatTimer(timerKey, action.action, action.interval, identifier);
            } else {
                stopRepeatTimer(timerKey);
            }
            break;
    }
}

void HotkeyManager::run(const Action& action, const HotkeyIdentifier& identifier) {
    if (!action) return;
    // An action has no one to report to; a throw must not unwind through the main loop.
    try {
        action();
    } catch (const std::exception& error) {
        debugMode_.log(HotkeyLogLevel::error, HotkeyLogCategory::error, DebugRecordKind::lifecycle,
                       "Hotkey action failed", {{"identifier", identifier.value}, {"error", error.what()}});
    } catch (...) {
        debugMode_.log(HotkeyLogLevel::error, HotkeyLogCategory::error, DebugRecordKind::lifecycle,
                       "Hotkey action failed", {{"identifier", identifier.value}, {"error", "unknown"}});
    }
}

void HotkeyManager::startRepeatTimer(const Hotkey& hotkey, const Action& action, double interval,
                                     const HotkeyIdentifier& identifier) {
    stopRepeatTimer(hotkey);
    const auto press = nextPress_++;
    repeatTimers_[hotkey] = RepeatState{press, {}};
    run(action, identifier);

    // The press may have ended during the first run (a release, an unregister, a stop);
    // then no timer starts.
    auto it = repeatTimers_.find(hotkey);
    if (it == repeatTimers_.end() || it->second.press != press) return;
    it->second.timer = loop_.postRepeating(
        repeatPeriod(interval), [this, alive = std::weak_ptr<int>(lifetime_), action, identifier] {
            if (!alive.expired()) run(action, identifier);
        });
}

void HotkeyManager::stopRepeatTimer(const Hotkey& hotkey) {
    auto it = repeatTimers_.find(hotkey);
    if (it == repeatTimers_.end()) return;
    loop_.cancel(it->second.timer);
    repeatTimers_.erase(it);
}

void HotkeyManager::stopAllRepeatTimers() {
    for (const auto& [hotkey, state] : repeatTimers_) loop_.cancel(state.timer);
    repeatTimers_.clear();
}

std::size_t HotkeyManager::activeRepeatCount() const {
    std::size_t count = 0;
    for (const auto& [hotkey, state] : repeatTimers_)
        if (state.timer) ++count;
    return count;
}

}  // namespace hotkeykit
