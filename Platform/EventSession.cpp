/*
 * Simulates the session's keyboard stream on the main loop. Injected events, posted events and
 * disable notices all go into one ring queue, and each one posts a loop item; every item pops the
 * oldest queued event, so events are delivered in the order they were queued. The simulated tap
 * only keeps its attached and enabled flags and clears itself from the session when destroyed.
 * deliverNext asks the tap whether it sees an event, lets its client drop it, and only then
 * records it as reaching the applications. A key's physical state changes when it is injected,
 * before its event is delivered.
 */
#include "Platform/EventSession.h"

namespace platform {

// ---- Simulator ----

class SimulatedEventSession::SimulatedTap final : public EventTap {
public:
    SimulatedTap(SimulatedEventSession& session, EventTapClient& client) : session_(session), client_(client) {}
    ~SimulatedTap() override {
        // Only the most recently created tap is tap_; destroying an older one leaves tap_ alone,
        // while liveTaps_ counts every tap still alive.
        if (session_.tap_ == this) session_.tap_ = nullptr;
        --session_.liveTaps_;
    }
    bool attach() override {
        // A refused attach leaves attached_ false, so the tap gets neither events nor disable
        // notices.
        if (session_.refuseAttach) return false;
        attached_ = true;
        return true;
    }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }

    // Ordinary events need both flags; disable notices only need attached().
    bool sees() const { return attached_ && enabled_; }
    bool attached() const { return attached_; }
    EventTapClient& client() { return client_; }

private:
    SimulatedEventSession& session_;
    EventTapClient& client_;
    bool attached_ = false;
    // A new tap is enabled, as the platform creates it.
    bool enabled_ = true;
};

SimulatedEventSession::SimulatedEventSession(MainLoop& loop) : loop_(loop) {}

SimulatedEventSession::~SimulatedEventSession() = default;

std::unique_ptr<EventTap> SimulatedEventSession::createTap(EventTapClient& client) {
    if (refuseTaps) return nullptr;
    auto tap = std::make_unique<SimulatedTap>(*this, client);
    // A newer tap takes over tap_ as the one deliverNext uses; an older tap still exists but is
    // never called again.
    tap_ = tap.get();
    ++tapsCreated_;
    ++liveTaps_;
    return tap;
}

std::optional<KeyEvent> SimulatedEventSession::createKeyboardEvent(std::uint16_t keyCode, bool keyDown) {
    if (refuseEventCreation) return std::nullopt;
    KeyEvent event;
    event.type = keyDown ? KeyEventType::keyDown : KeyEventType::keyUp;
    event.keyCode = keyCode;
    return event;
}

void SimulatedEventSession::post(const KeyEvent& event) {
    // Posted events share the injected events' queue but leave physicallyDown_ untouched, so
    // isKeyDown never reflects them.
    ++posted_;
    enqueue(event);
}

bool SimulatedEventSession::isKeyDown(std::uint16_t keyCode) const { return physicallyDown_[keyCode]; }

void SimulatedEventSession::setKeyboardsNotTapped(std::vector<std::string> keyboards) {
    notTapped_ = std::move(keyboards);
    // The observer is not called from inside this call, only from a later loop item.
    loop_.post([this] {
        if (notTappedObserver_) notTappedObserver_();
    });
}

void SimulatedEventSession::inject(const KeyEvent& event) {
    if (event.type == KeyEventType::keyDown) physicallyDown_[event.keyCode] = true;
    if (event.type == KeyEventType::keyUp) physicallyDown_[event.keyCode] = false;
    enqueue(event);
}

void SimulatedEventSession::keyDown(std::uint16_t keyCode, EventFlags flags, bool autorepeat) {
    inject(KeyEvent{KeyEventType::keyDown, keyCode, flags, 0, autorepeat});
}

void SimulatedEventSession::keyUp(std::uint16_t keyCode, EventFlags flags) {
    inject(KeyEvent{KeyEventType::keyUp, keyCode, flags, 0, false});
}

void SimulatedEventSession::flagsChanged(std::uint16_t keyCode, EventFlags flags, bool down) {
    physicallyDown_[keyCode] = down;
    enqueue(KeyEvent{KeyEventType::flagsChanged, keyCode, flags, 0, false});
}

void SimulatedEventSession::disableTap(KeyEventType reason) {
    // The tap is switched off at once, so events queued ahead of the notice already bypass it when
    // they are delivered.
    if (tap_ != nullptr) tap_->setEnabled(false);
    enqueue(KeyEvent{reason, 0, 0, 0, false});
}

bool SimulatedEventSession::tapIsActive() const { return tap_ != nullptr && tap_->sees(); }

void SimulatedEventSession::reserve(std::size_t events) {
    queue_.reserve(events);
    delivered_.reserve(events);
}

void SimulatedEventSession::enqueue(const KeyEvent& event) {
    queue_.push(event);
    loop_.post([this] { deliverNext(); });
}

void SimulatedEventSession::deliverNext() {
    if (queue_.empty()) return;
    KeyEvent event = queue_.pop();
    bool notice = event.type == KeyEventType::tapDisabledByTimeout || event.type == KeyEventType::tapDisabledByUserInput;
    if (notice) {
        // The notice goes to the tap that was switched off; applications never see it.
        if (tap_ != nullptr && tap_->attached()) {
            ++tapCalls_;
            tap_->client().handleTapEvent(event);
        }
        return;
    }
    if (tap_ != nullptr && tap_->sees()) {
        ++tapCalls_;
        // A replace needs no branch here: the client edited event in place, and record stores the
        // changed copy.
        if (tap_->client().handleTapEvent(event) == TapAction::drop) return;
    }
    record(event);
}

void SimulatedEventSession::record(const KeyEvent& event) {
    // The event was still delivered; only the bookkeeping is skipped.
    if (!recordDeliveries) return;
    delivered_.push_back(Delivered{event.type, event.keyCode, event.flags, event.sourceUserData != 0, event.autorepeat});
}

}  // namespace platform
