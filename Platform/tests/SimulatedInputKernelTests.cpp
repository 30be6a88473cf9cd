// The simulated kernel behaves as the machine's does where the input road depends on it: event
// times, grabs refused with EBUSY, what was queued before a grab, SYN_DROPPED with its
// catch-up, and a desktop that counts keys over its keyboards.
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

    // The key events waiting, as "+code@ms", "-code@ms" or "dropped".
    std::vector<std::string> read() {
        std::vector<std::string> seen;
        input_event events[8];
        int count;
        while ((count = kernel.readEvents(fd, events, 8)) > 0) {
            for (int i = 0; i < count; ++i) {
                const auto& event = events[i];
                if (event.type == EV_SYN && event.code == SYN_DROPPED) seen.push_back("dropped");
                if (event.type != EV_KEY) continue;
                std::string text(event.value ? "+" : "-");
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
