#include "EngineStream.h"

#include "Orvane/Configuration/RemapConfiguration.h"

#include <chrono>
#include <random>

namespace orvane::bench {

namespace {

using hotkeykit::KeyCode;
using platform::KeyEventType;

class StreamBuilder {
public:
    explicit StreamBuilder(std::uint32_t seed) : random_(seed) {}

    EngineStream build(std::size_t segments) {
        for (std::size_t i = 0; i < segments; ++i) {
            int dice = roll(100);
            if (dice < 55) typeWord();
            else if (dice < 67) triggerTap();
            else if (dice < 82) triggerHoldWithArrows();
            else if (dice < 91) shiftHold();
            else symbolHold();
        }
        wait(1000);
        return std::move(stream_);
    }

private:
    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    int between(int low, int high) { return low + roll(high - low + 1); }

    void key(KeyCode key, KeyEventType type, bool autorepeat = false) {
        StreamStep step;
        step.event = platform::KeyEvent{type, hotkeykit::rawValue(key), 0, 0, autorepeat};
        stream_.steps.push_back(step);
        ++stream_.keyEvents;
    }
    void down(KeyCode k) { key(k, KeyEventType::keyDown); }
    void up(KeyCode k) { key(k, KeyEventType::keyUp); }
    void trigger(bool pressed) {
        StreamStep step;
        step.kind = StreamStep::Kind::triggerReport;
        step.pressed = pressed;
        stream_.steps.push_back(step);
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
        return kLetters[roll(int(std::size(kLetters)))];
    }

    // Letters typed quickly; about one in three overlaps the next (two-key rollover).
    void typeWord() {
        int length = between(3, 8);
        KeyCode previous = letter();
        down(previous);
        for (int i = 1; i < length; ++i) {
            KeyCode next = letter();
            while (next == previous) next = letter();
            wait(between(20, 60));
            if (roll(3) == 0) {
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
        static constexpr KeyCode kArrows[] = {KeyCode::h, KeyCode::j, KeyCode::k, KeyCode::l};
        trigger(true);
        wait(between(60, 150));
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

    void shiftHold() {
        static constexpr KeyCode kLetters[] = {KeyCode::t, KeyCode::i, KeyCode::w, KeyCode::m, KeyCode::p};
        auto key = kLetters[roll(5)];
        down(key);
        wait(between(260, 330));
        for (int i = between(0, 3); i > 0; --i) {
            key_(key);
            wait(35);
        }
        up(key);
        wait(between(100, 250));
    }
    void key_(KeyCode k) { key(k, KeyEventType::keyDown, true); }

    void symbolHold() {
        static constexpr KeyCode kBound[] = {KeyCode::a, KeyCode::s, KeyCode::d, KeyCode::j, KeyCode::k, KeyCode::l};
        auto key = kBound[roll(6)];
        down(key);
        wait(between(260, 330));
        up(key);
        wait(between(100, 250));
    }

    std::mt19937 random_;
    EngineStream stream_;
};

}  // namespace

EngineStream makeEngineStream(std::uint32_t seed, std::size_t segments) { return StreamBuilder(seed).build(segments); }

EngineRig::EngineRig(bool excludedApplication) {
    session_.recordDeliveries = false;
    session_.reserve(1024);
    auto stored = RemapConfiguration::defaultConfiguration().normalized();
    for (auto& behavior : stored.behaviors) {
        behavior.setEnabled(true);
        if (excludedApplication && behavior.kind() == RemapBehaviorKind::shiftHolds)
            behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"org.example.ExcludedEditor"}});
    }
    workspace_.frontmost = "org.gnome.TextEditor";
    engine_ = std::make_unique<RemapEngine>(
        RemapEngineServices{loop_, session_, hid_, locks_, workspace_, log_, sink_});
    engine_->update(RemapEngineConfiguration::from(stored));
    engine_->start();
    loop_.runUntilIdle();
}

void EngineRig::replay(const EngineStream& stream) {
    for (const auto& step : stream.steps) {
        switch (step.kind) {
            case StreamStep::Kind::keyEvent: {
                auto event = step.event;
                engine_->handleEvent(event);
                break;
            }
            case StreamStep::Kind::triggerReport:
                hid_.keyValue(1, engine_->configuration().trigger.hidUsage, step.pressed);
                break;
            case StreamStep::Kind::wait:
                loop_.advanceBy(std::chrono::milliseconds(step.milliseconds));
                break;
        }
        loop_.runUntilIdle();
    }
}

}  // namespace orvane::bench
