// The simulated kernel behaves as the machine's does where the input road depends on it: event
// times, grabs refused with EBUSY, what was queued before a grab, SYN_DROPPED with its
// catch-up, a reader's buffer of 63 events, the kernel's own repeat of a held key, and a
// desktop that counts keys over its keyboards.
#include "Platform/SimulatedInputKernel.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace std::chrono_literals;
using Grab = InputKernel::GrabResult;

namespace {

class SimulatedKernel : public ::testing::Test {
protected:
    SimulatedKernel() {
        kernel.plug("event3");
        EXPECT_EQ(kernel.openKeyboard("event3", fd), InputKernel::OpenResult::keyboard);
    }

    // The key events waiting, as "+code@ms", "-code@ms", "=code@ms" (a repeat) or "dropped".
    std::vector<std::string> read() {
        std::vector<std::string> seen;
        input_event events[8];
        int count;
        while ((count = kernel.readEvents(fd, events, 8)) > 0) {
            for (int i = 0; i < count; ++i) {
                const auto& event = events[i];
                if (event.type == EV_SYN && event.code == SYN_DROPPED) seen.push_back("dropped");
                if (event.type != EV_KEY) continue;
                std::string text(event.value == 2 ? "=" : event.value ? "+" : "-");
                text += std::to_string(event.code);
                text += '@';
                text += std::to_string(eventNanos(event) / 1'000'000);
                seen.push_back(text);
            }
        }
        return seen;
    }

    VirtualMainLoop loop;
    SimulatedInputKernel kernel{loop};
    int fd = -1;
};

}  // namespace

TEST_F(SimulatedKernel, EventsCarryTheTimeTheKeyboardReportedThem) {
    loop.virtualClock().setMonotonic(5'000'000'000);
    kernel.press("event3", KEY_A);
    loop.virtualClock().advance(40ms);
    kernel.release("event3", KEY_A);
    loop.virtualClock().advance(400ms);
    EXPECT_EQ(read(), (std::vector<std::string>{"+30@5000", "-30@5040"}));
}

TEST_F(SimulatedKernel, GrabsAreRefusedWhileHeldAndLeaveWhatWasQueuedToBeRead) {
    kernel.tap("event3", KEY_A);  // before the grab: the desktop has it, and so does our queue
    EXPECT_EQ(kernel.grab(fd, true), Grab::done);
    EXPECT_EQ(kernel.grab(fd, true), Grab::busy);  // a second grab, even by the holder
    kernel.tap("event3", KEY_B);                    // ours alone
    EXPECT_EQ(kernel.desktopTrace(), "+a -a");
    EXPECT_EQ(read(), (std::vector<std::string>{"+30@0", "-30@0", "+48@0", "-48@0"}));
    EXPECT_EQ(kernel.grab(fd, false), Grab::done);
    EXPECT_EQ(kernel.grab(fd, false), Grab::failed);  // nothing left to let go

    kernel.holdElsewhere("event3");
    EXPECT_EQ(kernel.grab(fd, true), Grab::busy);
    kernel.tap("event3", KEY_C);  // the other program's alone
    EXPECT_TRUE(read().empty());
    EXPECT_EQ(kernel.desktopTrace(), "+a -a");
    kernel.holdElsewhere("event3", false);
    EXPECT_EQ(kernel.grab(fd, true), Grab::done);
    EXPECT_EQ(kernel.deviceName(fd), "Keyboard event3");
}

TEST_F(SimulatedKernel, DroppedEventsEndInSyndroppedAndAKeyStateCatchUp) {
    kernel.press("event3", KEY_A);
    EXPECT_EQ(read().size(), 1u);
    loop.virtualClock().advance(10ms);
    kernel.press("event3", KEY_LEFTSHIFT);
    kernel.release("event3", KEY_A);
    kernel.tap("event3", KEY_B);  // lost whole
    loop.virtualClock().advance(10ms);
    kernel.dropEvents("event3");
    kernel.press("event3", KEY_C);
    // The reader learns at the drop's time what changed unseen, then what came after.
    EXPECT_EQ(read(), (std::vector<std::string>{"dropped", "-30@20", "+42@20", "+46@20"}));
}

// evdev's buffer for a keyboard has 64 slots, one always free: the 64th event waiting drops
// everything, leaving SYN_DROPPED and that newest event.
TEST_F(SimulatedKernel, AReaderThatFallsBehindLosesWhatWaitedToSyndropped) {
    for (int i = 0; i < 15; ++i) kernel.tap("event3", KEY_A);  // 60 events: they fit
    EXPECT_EQ(read().size(), 30u);
    for (int i = 0; i < 16; ++i) kernel.tap("event3", KEY_A);  // 64: the last one overflows
    EXPECT_EQ(read(), std::vector<std::string>{"dropped"}) << "A is up, as it was: nothing to catch up";
    kernel.tap("event3", KEY_B);
    EXPECT_EQ(read().size(), 2u);
}

// The input core repeats the last key pressed, after its delay and then each period, stamped
// when its timer fires, read or not, until any key is let go; a period of 0 repeats nothing.
TEST_F(SimulatedKernel, TheKernelRepeatsTheLastKeyPressedUntilAnyKeyIsLetGo) {
    ASSERT_EQ(kernel.repeat(fd), SimulatedInputKernel::kDefaultRepeat);
    kernel.press("event3", KEY_A);
    loop.virtualClock().advance(320ms);  // the loop stands still: the timer fires all the same
    EXPECT_EQ(read(), (std::vector<std::string>{"+30@0", "=30@250", "=30@283", "=30@316"}));
    kernel.press("event3", KEY_B);  // B repeats now
    loop.virtualClock().advance(260ms);
    kernel.release("event3", KEY_A);  // a release stops all repeating
    loop.virtualClock().advance(1s);
    EXPECT_EQ(read(), (std::vector<std::string>{"+48@320", "=48@570", "-30@580"}));

    ASSERT_TRUE(kernel.setRepeat(fd, {0, 0}));
    kernel.press("event3", KEY_C);
    loop.advanceBy(2s);
    EXPECT_EQ(read(), (std::vector<std::string>{"+46@1580"}));
}

TEST_F(SimulatedKernel, TheDesktopCountsEachKeyOverItsKeyboards) {
    kernel.plug("event4");
    kernel.press("event3", KEY_LEFTSHIFT);
    kernel.press("event4", KEY_LEFTSHIFT);
    kernel.release("event3", KEY_LEFTSHIFT);
    EXPECT_TRUE(kernel.desktopKeyDown(KEY_LEFTSHIFT));
    kernel.release("event3", KEY_LEFTSHIFT);  // not held there any more: nothing
    kernel.unplug("event4");                  // what it held comes up
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift -leftshift");
    EXPECT_FALSE(kernel.anyDesktopKeyDown());
    EXPECT_EQ(kernel.desktopPresses(KEY_LEFTSHIFT), 1);
}
