// The road from the keyboards judges every key in the kernel's order and by the kernel's time:
// keys that arrive in one read (one USB report, or a loop that woke late) are judged as they were
// typed, and a hold is as long as the keyboard says, however late it is read.
#include "ServiceHarness.h"

using namespace std::chrono_literals;

namespace orvane::inputservice::testing {
namespace {

class KernelOrderTest : public ServiceHarness {
protected:
    KernelOrderTest() {
        auto& app = connect(kAlice);
        auto configuration = enabledConfiguration();
        for (auto& behavior : configuration.behaviors) behavior.setEnabled(true);
        send(app, ControlMessage{});
        send(app, ConfigurationMessage{configuration});
        send(app, RunMessage{true});
        kernel.clearDesktopTrace();
    }
    // Queued at the keyboard now; read whenever the loop next turns.
    void queue(std::uint16_t key, bool down) { down ? kernel.press(kKeyboard, key) : kernel.release(kKeyboard, key); }
    // Time passes at the keyboard while the loop stands still.
    void stall(platform::Nanoseconds d) { loop.virtualClock().advance(d); }
    std::string typed() {
        pump();
        loop.advanceBy(1s);
        pump();
        auto trace = kernel.desktopTrace();
        kernel.clearDesktopTrace();
        return trace;
    }
};

bool has(const std::string& trace, const std::string& word) { return (" " + trace + " ").find(" " + word + " ") != std::string::npos; }

TEST_F(KernelOrderTest, TheTriggerAndTheKeyOfOneReadAreJudgedInTheKernelsOrder) {
    // Caps rolled into H, both in one read: the layer's Left, no h and no Escape.
    queue(KEY_CAPSLOCK, true);
    queue(KEY_H, true);
    pump();
    queue(KEY_H, false);
    queue(KEY_CAPSLOCK, false);
    auto trace = typed();
    EXPECT_TRUE(has(trace, "+left")) << trace;
    EXPECT_FALSE(has(trace, "+h")) << trace;
    EXPECT_FALSE(has(trace, "+esc")) << trace;

    // Caps tapped and H typed after its release, all in one read: Escape, then h.
    queue(KEY_CAPSLOCK, true);
    stall(50ms);
    queue(KEY_CAPSLOCK, false);
    queue(KEY_H, true);
    queue(KEY_H, false);
    trace = typed();
    EXPECT_FALSE(has(trace, "+left")) << trace;
    auto escape = trace.find("+esc");
    auto h = trace.find("+h");
    ASSERT_NE(escape, std::string::npos) << trace;
    ASSERT_NE(h, std::string::npos) << trace;
    EXPECT_LT(escape, h) << trace;
}

TEST_F(KernelOrderTest, AHoldIsAsLongAsTheKeyboardSaysHoweverLateItIsRead) {
    const struct {
        const char* what;
        platform::Nanoseconds held;       // between press and release, at the keyboard
        platform::Nanoseconds readLater;  // after the release, before the loop reads both
        bool capital;
    } cases[] = {
        {"a hold read late", 300ms, 0ms, true},
        {"a tap read late", 100ms, 400ms, false},
        {"a tap read at once", 100ms, 0ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue(KEY_Q, true);
        stall(c.held);
        queue(KEY_Q, false);
        stall(c.readLater);
        auto trace = typed();
        EXPECT_TRUE(has(trace, "+q")) << trace;
        EXPECT_EQ(trace.find("shift") != std::string::npos, c.capital) << trace;
    }
}

// Two keyboards (or two nodes of one) read in one loop turn: their keys are judged in the order
// they were typed, whichever node the loop serves first. The Caps Lock keyboard has something
// earlier waiting too, so that the loop would serve it first.
TEST_F(KernelOrderTest, KeysOfTwoKeyboardsReadInOneTurnAreJudgedInTheOrderTheyWereTyped) {
    constexpr const char* kOther = "event4";
    kernel.plug(kOther);
    pump();
    ASSERT_TRUE(kernel.isGrabbed(kOther));

    // H tapped on the other keyboard, then Caps Lock pressed on this one: h, and a tap.
    kernel.tap(kKeyboard, KEY_X);
    stall(2ms);
    kernel.tap(kOther, KEY_H);
    stall(8ms);
    queue(KEY_CAPSLOCK, true);
    stall(10ms);
    pump();
    stall(50ms);
    queue(KEY_CAPSLOCK, false);
    auto trace = typed();
    EXPECT_EQ(trace.rfind("+x -x +h -h ", 0), 0u) << trace;
    EXPECT_TRUE(has(trace, "+esc")) << trace;
    EXPECT_FALSE(has(trace, "+left")) << trace;

    // Caps Lock held, H pressed on the other keyboard 10 ms before Caps Lock is let go here: Left.
    queue(KEY_CAPSLOCK, true);
    pump();
    stall(300ms);
    kernel.key(kKeyboard, KEY_CAPSLOCK, 2);
    stall(1ms);
    kernel.press(kOther, KEY_H);
    stall(10ms);
    queue(KEY_CAPSLOCK, false);
    stall(10ms);
    pump();
    kernel.release(kOther, KEY_H);
    trace = typed();
    EXPECT_TRUE(has(trace, "+left")) << trace;
    EXPECT_FALSE(has(trace, "+h")) << trace;
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

// A keyboard whose events carry time zero, or go back in time, is timed as it is read: it
// types what a keyboard with honest times types.
TEST_F(KernelOrderTest, AKeyboardWhoseTimesCannotBeTrustedIsTimedAsItIsRead) {
    const struct {
        const char* clock;
        std::optional<platform::Nanoseconds> fixed;  // every event's time; none: honest
    } clocks[] = {{"honest", std::nullopt}, {"zero", 0ms}, {"far back", 1ms}};
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.clock);
        if (c.fixed) kernel.stampAt(kKeyboard, *c.fixed);
        // A 100 ms tap of a shift-hold key is a tap: q.
        queue(KEY_Q, true);
        pump();
        loop.advanceBy(100ms);
        queue(KEY_Q, false);
        auto trace = typed();
        EXPECT_EQ(trace, "+q -q");
        // Caps Lock held 600 ms alone, read as it goes: a hold, no Escape.
        queue(KEY_CAPSLOCK, true);
        pump();
        loop.advanceBy(600ms);
        queue(KEY_CAPSLOCK, false);
        trace = typed();
        EXPECT_FALSE(has(trace, "+esc")) << trace;
        EXPECT_FALSE(kernel.anyVirtualKeyDown());
        kernel.stampAt(kKeyboard, std::nullopt);
    }
}

// A loop that comes back late (a stopped or swapped-out service) is no keyboard whose clock
// lags: what was typed meanwhile keeps its times, its holds and its order across keyboards.
TEST_F(KernelOrderTest, ALoopThatComesBackLateKeepsTheKeyboardsOwnTimes) {
    constexpr const char* kOther = "event4";
    kernel.plug(kOther);
    pump();
    // Q held 400 ms in a stall of 1.3 s: Shift+Q.
    queue(KEY_Q, true);
    stall(400ms);
    queue(KEY_Q, false);
    stall(900ms);
    auto trace = typed();
    EXPECT_TRUE(has(trace, "+leftshift") && has(trace, "+q")) << trace;

    // Caps Lock held here, H tapped on the other keyboard, all in a stall of 1.3 s: Left. Also
    // when the loop froze right after its wait returned for this keyboard alone: the other's H,
    // typed while it stood still, is read in the same turn all the same.
    for (bool frozenAfterItsWait : {false, true}) {
        SCOPED_TRACE(frozenAfterItsWait ? "frozen after its wait" : "stopped");
        kernel.tellLoopLater(kOther, frozenAfterItsWait);
        queue(KEY_CAPSLOCK, true);
        stall(400ms);
        kernel.tap(kOther, KEY_H);
        stall(400ms);
        queue(KEY_CAPSLOCK, false);
        stall(500ms);
        pump();
        kernel.tellLoopLater(kOther, false);
        trace = typed();
        EXPECT_TRUE(has(trace, "+left")) << trace;
        EXPECT_FALSE(has(trace, "+h")) << trace;
        EXPECT_FALSE(has(trace, "+esc")) << trace;
        EXPECT_FALSE(kernel.anyVirtualKeyDown());
    }
}

// A keyboard found gone in a turn that reads two: the other's keys typed while it held Caps
// Lock are judged with Caps Lock held; its own keys are let go after them.
TEST_F(KernelOrderTest, AKeyboardUnpluggedInAMergedTurnLetsGoAfterTheOthersKeys) {
    constexpr const char* kOther = "event4";
    kernel.plug(kOther);
    pump();
    queue(KEY_CAPSLOCK, true);
    pump();
    stall(300ms);
    kernel.tap(kOther, KEY_H);
    stall(10ms);
    kernel.unplug(kKeyboard);
    auto trace = typed();
    EXPECT_TRUE(has(trace, "+left")) << trace;
    EXPECT_FALSE(has(trace, "+h")) << trace;
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << trace;
}

// Caps Lock held through a stall of 3 s, with keys typed: the keyboard's own repeats of Caps
// Lock would fill its buffer and push out the rest. Taken, it does not repeat, and every key
// really typed is kept (the kernel's buffer holds 63 events: 15 taps with their reports).
TEST_F(KernelOrderTest, AKeyHeldThroughALongStallPushesOutNothingTypedBehindIt) {
    queue(KEY_CAPSLOCK, true);
    stall(2500ms);
    for (int i = 0; i < 5; ++i) {
        kernel.tap(kKeyboard, KEY_H);
        stall(20ms);
    }
    stall(400ms);
    queue(KEY_CAPSLOCK, false);
    auto trace = typed();
    int lefts = 0;
    for (auto at = trace.find("+left "); at != std::string::npos; at = trace.find("+left ", at + 1)) ++lefts;
    EXPECT_EQ(lefts, 5) << trace;
    EXPECT_FALSE(has(trace, "+h")) << trace;
    EXPECT_FALSE(has(trace, "+esc")) << trace;
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

}  // namespace
}  // namespace orvane::inputservice::testing
