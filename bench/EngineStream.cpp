/*
 * Builds a fixed, seeded stream of keyboard steps for the engine benchmark and replays it through
 * a rig holding a RemapEngine. StreamBuilder draws random segments (plain words, rollover words,
 * trigger taps, trigger holds with h/j/k/l) and turns each key transition into a step with its HID
 * usage and tap event, and each pause into a wait step. standardEngineStream builds one such
 * stream on first use. EngineRig sets up the engine with every behavior of the default
 * configuration enabled; replay then feeds each key step first as an HID value, then as a tap
 * event, and moves the loop's clock on for each wait.
 */
#include "EngineStream.h"

#include "Orvane/Configuration/RemapConfiguration.h"

#include <chrono>
#include <random>

namespace orvane::bench {

namespace {

using hotkeykit::KeyCode;
using platform::EventFlags;
using platform::KeyEventType;

// The keyboard page usages of the keys the stream presses.
std::uint32_t hidUsage(KeyCode key) {
    // The usages of a to z follow one another from 0x04, so the index in this array gives the
    // usage: c is index 2, so 0x06.
    static constexpr KeyCode kLetters[] = {
        KeyCode::a, KeyCode::b, KeyCode::c, KeyCode::d, KeyCode::e, KeyCode::f, KeyCode::g, KeyCode::h, KeyCode::i,
        KeyCode::j, KeyCode::k, KeyCode::l, KeyCode::m, KeyCode::n, KeyCode::o, KeyCode::p, KeyCode::q, KeyCode::r,
        KeyCode::s, KeyCode::t, KeyCode::u, KeyCode::v, KeyCode::w, KeyCode::x, KeyCode::y, KeyCode::z};
    for (std::uint32_t i = 0; i < std::size(kLetters); ++i) {
        if (kLetters[i] == key) return 0x04 + i;
    }
    if (key == KeyCode::space) return 0x2C;
    // Every key that is neither a letter nor space gets the Caps Lock usage.
    return 0x39;  // Caps Lock
}

// Steps and the key event count accumulate in stream_ until build moves them out, so each builder
// is used for one build.
class StreamBuilder {
public:
    explicit StreamBuilder(std::uint32_t seed) : random_(seed) {}

    EngineStream build(std::size_t segments) {
        for (std::size_t i = 0; i < segments; ++i) {
            // Thresholds on 0..99 give 45% plain words, 15% rollover words, 20% trigger taps and
            // 20% holds.
            int dice = roll(100);
            if (dice < 45) typeWord(false);
            else if (dice < 60) typeWord(true);
            else if (dice < 80) triggerTap();
            else triggerHoldWithArrows();
        }
        // The stream ends with one second of quiet after the last segment.
        wait(1000);
        return std::move(stream_);
    }

private:
    // Uniform over 0..below-1, so below must be at least 1.
    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    // Both ends are included: between(3, 8) is 3 + roll(6), so 3 to 8.
    int between(int low, int high) { return low + roll(high - low + 1); }

    // One physical transition: its HID value, then its tap event.
    void key(KeyCode key, bool pressed, KeyEventType type, EventFlags eventFlags) {
        StreamStep step;
        step.hidUsage = hidUsage(key);
        step.pressed = pressed;
        step.event = platform::KeyEvent{type, hotkeykit::rawValue(key), eventFlags, 0, false};
        stream_.steps.push_back(step);
        // Only key transitions are counted, not waits, so per-event figures divide by real key
        // events.
        ++stream_.keyEvents;
    }
    void down(KeyCode k) { key(k, true, KeyEventType::keyDown, 0); }
    void up(KeyCode k) { key(k, false, KeyEventType::keyUp, 0); }
    // The Caps Lock trigger: a flags-changed event with the lock flag while it is down.
    void trigger(bool pressed) {
        // The lock flag is set on the press and cleared on the release.
        key(KeyCode::capsLock, pressed, KeyEventType::flagsChanged, pressed ? platform::eventflags::capsLock : 0);
    }
    void wait(int milliseconds) {
        StreamStep step;
        step.kind = StreamStep::Kind::wait;
        step.milliseconds = milliseconds;
        stream_.steps.push_back(step);
    }

    KeyCode letter() {
        static constexpr KeyCode kLetters[] = {KeyCode::e, KeyCode::t, KeyCode::o, KeyCode::n, KeyCode::r, KeyCode::i,
                                               KeyCode::s, KeyCode::a, KeyCode::d, KeyCode::u, KeyCode::c, KeyCode::m,
                                               KeyCode::w, KeyCode::f, KeyCode::g, KeyCode::p, KeyCode::b, KeyCode::v};
        // Letters are drawn uniformly from this array.
        return kLetters[roll(int(std::size(kLetters)))];
    }

    // Letters typed quickly; with rollover every letter goes down before the previous one is up.
    void typeWord(bool rollover) {
        int length = between(3, 8);
        KeyCode previous = letter();
        down(previous);
        for (int i = 1; i < length; ++i) {
            KeyCode next = letter();
            while (next == previous) next = letter();
            wait(between(20, 60));
            // With rollover the next key goes down before the previous one comes up; otherwise the
            // previous comes up first.
            if (rollover) {
                down(next);
                wait(between(5, 30));
                up(previous);
            } else {
                up(previous);
                wait(between(15, 50));
                down(next);
            }
            previous = next;
        }
        wait(between(30, 80));
        up(previous);
        wait(between(80, 250));  // a space between words, and any hold timer runs out
        down(KeyCode::space);
        wait(between(30, 70));
        up(KeyCode::space);
        wait(between(40, 120));
    }

    void triggerTap() {
        trigger(true);
        wait(between(40, 150));
        trigger(false);
        wait(between(80, 200));
    }

    void triggerHoldWithArrows() {
        // These are letters, so hidUsage maps them like any other.
        static constexpr KeyCode kArrows[] = {KeyCode::h, KeyCode::j, KeyCode::k, KeyCode::l};
        trigger(true);
        wait(between(60, 150));
        // Two to five presses per hold.
        for (int i = between(2, 5); i > 0; --i) {
            auto arrow = kArrows[roll(4)];
            down(arrow);
            wait(between(40, 90));
            up(arrow);
            wait(between(40, 120));
        }
        trigger(false);
        wait(between(100, 250));
    }

    std::mt19937 random_;
    EngineStream stream_;
};

}  // namespace

EngineStream makeEngineStream(std::uint32_t seed, std::size_t segments) { return StreamBuilder(seed).build(segments); }

const EngineStream& standardEngineStream() {
    // The fixed seed and 400 segments make every run replay the same stream, built once on first
    // call.
    static const EngineStream stream = makeEngineStream(20260314, 400);
    return stream;
}

EngineRig::EngineRig(bool excludedApplication) {
    session_.recordDeliveries = false;
    session_.reserve(1024);
    // Every behavior is enabled; in the excluded case the shiftHolds behavior gets an exclusion
    // list that does not name the frontmost application set below.
    auto stored = RemapConfiguration::defaultConfiguration().normalized();
    for (auto& behavior : stored.behaviors) {
        behavior.setEnabled(true);
        if (excludedApplication && behavior.kind() == RemapBehaviorKind::shiftHolds)
            behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"org.example.ExcludedEditor"}});
    }
    workspace_.frontmost = "org.gnome.TextEditor";
    engine_ = std::make_unique<RemapEngine>(
        RemapEngineServices{loop_, session_, hid_, locks_, workspace_, log_, sink_});
    // Configured, then started, then the loop is drained, so setup work is done before the first
    // replay.
    engine_->update(RemapEngineConfiguration::from(stored));
    engine_->start();
    loop_.runUntilIdle();
}

void EngineRig::replay(const EngineStream& stream) {
    for (const auto& step : stream.steps) {
        switch (step.kind) {
            case StreamStep::Kind::keyEvent: {
                // The HID value reaches the trigger monitor first, then the tap sees the event;
                // both carry the keyboard's time, as the kernel's events do.
                auto now = loop_.clock().monotonicNanos();
                // The loop's clock time at this step is used both for the HID value and for the
                // tap event's timestamp.
                hid_.report(1, platform::HidValue{platform::kHidKeyboardUsagePage, step.hidUsage, step.pressed ? 1 : 0, now});
                // Drained between the two, so the HID value is fully handled before the tap event
                // arrives.
                loop_.runUntilIdle();
                auto event = step.event;
                event.timestampNanos = now;
                engine_->handleEvent(event);
                break;
            }
            case StreamStep::Kind::wait:
                // Only the loop's clock moves; the runUntilIdle below then runs what the loop has
                // ready.
                loop_.advanceBy(std::chrono::milliseconds(step.milliseconds));
                break;
        }
        loop_.runUntilIdle();
    }
}

}  // namespace orvane::bench
