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

}  // namespace
}  // namespace orvane::inputservice::testing
