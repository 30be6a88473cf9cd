// Which devices the input backend takes, the virtual keyboard it presents, and the lights it
// keeps in step, over the simulated kernel.
#include "Platform/EvdevInput.h"
#include "Platform/EvdevModifierLockService.h"
#include "Platform/InputDevices.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace platform;

namespace {

void setKey(InputKernel::KeyBits& keys, std::uint16_t code) { keys[code / 8] |= std::uint8_t(1u << (code % 8)); }

DeviceProperties keyboardWithTouchpad() {
    auto device = DeviceProperties::keyboard("Wireless Touch Keyboard");
    setKey(device.keys, BTN_LEFT);
    setKey(device.keys, BTN_RIGHT);
    device.relativeAxes.set(REL_X).set(REL_Y);
    return device;
}

DeviceProperties keyboardWithTrackpoint() {
    auto device = DeviceProperties::keyboard("Keyboard with pointing stick");
    device.absoluteAxes.set(ABS_X).set(ABS_Y);
    setKey(device.keys, BTN_TOUCH);
    return device;
}

DeviceProperties programmedKeyboard() {
    auto device = DeviceProperties::keyboard("Another remapper's keyboard");
    device.bus = BUS_VIRTUAL;
    device.programmed = true;
    return device;
}

class Recorder final : public EventTapClient {
public:
    TapAction handleTapEvent(KeyEvent& event) override {
        events.push_back(event);
        return TapAction::pass;
    }
    std::vector<KeyEvent> events;
};

// The watchdog thread's waits, each held until the test answers it. The backend's own wake-up
// still ends one, so that the backend can stop.
class SteppedWaits final : public SimulatedInputKernel {
public:
    struct Wait {
        bool onKeyboards = false;
        Nanoseconds timeout{0};
    };
    explicit SteppedWaits(VirtualMainLoop& loop)
        : SimulatedInputKernel(loop), loopClock_(loop.virtualClock()), answers_(::eventfd(0, EFD_CLOEXEC)) {}
    ~SteppedWaits() override { ::close(answers_); }

    // The wait the watchdog sleeps in, once the backend's wake-ups have all been taken.
    Wait current() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return blocked_ && !readable(wakeFd_); });
        return wait_;
    }
    // A wait that times out has taken its time.
    void answer(WaitResult result) {
        if (result == WaitResult::timedOut) loopClock_.advance(wait_.timeout);
        std::lock_guard lock(mutex_);
        answer_ = result;
        blocked_ = false;
        std::uint64_t one = 1;
        ASSERT_EQ(::write(answers_, &one, sizeof one), ssize_t(sizeof one));
    }

    WaitResult waitForInput(const std::vector<int>& fds, int wakeFd, Nanoseconds timeout) override {
        {
            std::lock_guard lock(mutex_);
            wait_ = Wait{!fds.empty(), timeout};
            wakeFd_ = wakeFd;
            blocked_ = true;
        }
        changed_.notify_all();
        pollfd ready[2] = {{answers_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        while (::poll(ready, 2, -1) < 0) {}
        std::uint64_t count = 0;
        std::lock_guard lock(mutex_);
        blocked_ = false;
        if (ready[0].revents != 0) {
            (void)!::read(answers_, &count, sizeof count);
            return answer_;
        }
        (void)!::read(wakeFd, &count, sizeof count);
        return WaitResult::woken;
    }

private:
    static bool readable(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }
    VirtualClock& loopClock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int answers_;
    int wakeFd_ = -1;
    bool blocked_ = false;
    Wait wait_;
    WaitResult answer_ = WaitResult::woken;
};

}  // namespace

TEST(DeviceSelection, KeyboardsOnlyAndNoOtherProgramsDevices) {
    using Result = InputKernel::OpenResult;
    auto ours = DeviceProperties::keyboard(kVirtualKeyboardName);
    ours.vendor = kVirtualKeyboardVendor;
    ours.product = kVirtualKeyboardProduct;
    ours.programmed = true;
    auto sameNameOtherIds = DeviceProperties::keyboard(kVirtualKeyboardName);
    auto wheel = DeviceProperties::keyboard("Keyboard with a scroll wheel");
    wheel.relativeAxes.set(REL_WHEEL);
    auto dial = DeviceProperties::keyboard("Keyboard with a volume dial");
    dial.relativeAxes.set(REL_DIAL);
    DeviceProperties media;
    media.name = "Consumer Control";
    setKey(media.keys, KEY_PLAYPAUSE);
    struct Case {
        const char* label;
        DeviceProperties device;
        bool takeProgrammed;
        Result result;
    };
    const Case cases[] = {
        {"plain keyboard", DeviceProperties::keyboard(), false, Result::keyboard},
        {"media keys only", media, false, Result::notKeyboard},
        {"mouse", SimulatedInputKernel::mouse(), false, Result::notKeyboard},
        {"keyboard with touchpad on one node", keyboardWithTouchpad(), false, Result::pointer},
        {"keyboard with pointing stick", keyboardWithTrackpoint(), false, Result::pointer},
        {"keyboard with a scroll wheel", wheel, false, Result::pointer},
        {"a volume dial is no pointer", dial, false, Result::keyboard},
        {"another program's virtual keyboard", programmedKeyboard(), false, Result::programmed},
        {"taken when asked for", programmedKeyboard(), true, Result::keyboard},
        {"our own virtual keyboard", ours, true, Result::ours},
        {"our name with other ids is not ours", sameNameOtherIds, false, Result::keyboard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectDevice(c.device, DeviceSelection{c.takeProgrammed}), c.result) << c.label;
}

TEST(DeviceSelection, TheTapTakesKeyboardsAndLeavesPointersWorking) {
    VirtualMainLoop loop;
    SimulatedInputKernel kernel{loop};
    kernel.plug("event3");
    kernel.plug("event4", keyboardWithTouchpad());
    kernel.plug("event5", programmedKeyboard());
    kernel.plug("event6", false);
    EvdevInput input(kernel, loop, {.watchdogThread = false});
    Recorder client;
    auto tap = input.createTap(client);
    ASSERT_TRUE(tap && tap->attach());
    loop.runUntilIdle();  // the desktop opens the virtual keyboard
    EXPECT_TRUE(kernel.isGrabbed("event3"));
    for (const char* node : {"event4", "event5", "event6"}) {
        EXPECT_FALSE(kernel.isOpen(node)) << node;
        EXPECT_FALSE(kernel.isGrabbed(node)) << node;
    }
    // The combined keyboard and touchpad still reaches the desktop: its buttons work.
    kernel.tap("event4", BTN_LEFT);
    kernel.tap("event4", KEY_A);
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+left -left +a -a");
    EXPECT_TRUE(client.events.empty());

    // Asked to, the backend takes other programs' keyboards too.
    VirtualMainLoop otherLoop;
    SimulatedInputKernel taking{otherLoop};
    taking.selection.takeProgrammedDevices = true;
    taking.plug("event5", programmedKeyboard());
    EvdevInput takingInput(taking, otherLoop, {.watchdogThread = false});
    auto otherTap = takingInput.createTap(client);
    ASSERT_TRUE(otherTap && otherTap->attach());
    otherLoop.runUntilIdle();
    EXPECT_TRUE(taking.isGrabbed("event5"));
    EXPECT_FALSE(taking.isOpen(taking.virtualKeyboardNode));
}

TEST(VirtualKeyboard, MadeAtStartBeforeAnyGrabWithKeyboardKeysAndIdsOfItsOwn) {
    VirtualMainLoop loop;
    SimulatedInputKernel kernel{loop};
    kernel.plug("event3");
    EvdevInput input(kernel, loop, {.watchdogThread = false});
    // Made with the backend: the desktop opens it long before the first key is grabbed.
    ASSERT_TRUE(kernel.virtualKeyboardExists());
    Recorder client;
    auto tap = input.createTap(client);
    ASSERT_TRUE(tap && tap->attach());
    loop.runUntilIdle();
    EXPECT_EQ(kernel.creationsAndGrabs(), (std::vector<std::string>{"virtual", "grab event3"}));

    const auto& made = kernel.virtualKeyboardMadeAs();
    EXPECT_EQ(made.name, kVirtualKeyboardName);
    EXPECT_EQ(made.bus, BUS_VIRTUAL);
    EXPECT_NE(made.vendor, 0);
    EXPECT_NE(made.product, 0);
    // Every key it may have to pass on, keyboard or media.
    for (std::uint16_t key : {KEY_A, KEY_ESC, KEY_102ND, KEY_FN, KEY_PLAYPAUSE, KEY_BRIGHTNESSUP, KEY_MACRO1, KEY_MAX})
        EXPECT_TRUE(keyIsSet(made.keys, key)) << key;
    // No button of a mouse, joystick, gamepad or digitiser: no /dev/input/jsN, no phantom pointer.
    for (std::uint16_t button : {BTN_MISC, BTN_LEFT, BTN_JOYSTICK, BTN_TRIGGER, BTN_GAMEPAD, BTN_SOUTH, BTN_DIGI,
                                 BTN_TOUCH, BTN_WHEEL, BTN_GEAR_UP, BTN_DPAD_UP, BTN_DPAD_RIGHT, BTN_TRIGGER_HAPPY1,
                                 BTN_TRIGGER_HAPPY40})
        EXPECT_FALSE(keyIsSet(made.keys, button)) << button;
    EXPECT_FALSE(keyIsSet(made.keys, KEY_RESERVED));
}

// Keys taken before the desktop reads the virtual keyboard would be written where nobody reads
// them: the keyboards are taken once the desktop has written its lights to it, or, from a desktop
// that never does, once the settle time has passed, with a line that says so.
TEST(VirtualKeyboard, KeyboardsAreTakenOnlyOnceTheDesktopHasTheVirtualKeyboard) {
    for (bool desktopWrites : {true, false}) {
        SCOPED_TRACE(desktopWrites ? "the desktop writes its lights" : "the desktop never writes");
        VirtualMainLoop loop;
        SimulatedInputKernel kernel{loop};
        if (desktopWrites)
            kernel.desktopOpensVirtualKeyboardAfter = std::chrono::milliseconds(20);
        else
            kernel.desktopOpensVirtualKeyboardAfter.reset();
        kernel.plug("event3");
        CapturingUnifiedLog log;
        EvdevInput input(kernel, loop, {.watchdogThread = false, .log = &log});
        Recorder client;
        auto tap = input.createTap(client);
        ASSERT_TRUE(tap && tap->attach());
        loop.advanceBy(std::chrono::milliseconds(19));
        EXPECT_FALSE(kernel.isGrabbed("event3"));
        kernel.tap("event3", KEY_A);
        loop.runUntilIdle();
        EXPECT_EQ(kernel.desktopTrace(), "+a -a") << "typed meanwhile, straight to the desktop";
        loop.advanceBy(std::chrono::milliseconds(1));
        EXPECT_EQ(kernel.isGrabbed("event3"), desktopWrites);
        loop.advanceBy(EvdevInput::kVirtualKeyboardSettle);
        EXPECT_TRUE(kernel.isGrabbed("event3"));
        auto lines = log.messages();
        bool said = std::any_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("within 500 ms") != std::string::npos; });
        EXPECT_EQ(said, !desktopWrites);
    }
}

class Lights : public ::testing::Test {
protected:
    Lights() {
        kernel.plug("event3");
        kernel.plug("event4");
        input = std::make_unique<EvdevInput>(kernel, loop, EvdevInput::Options{.watchdogThread = false});
        tap = input->createTap(client);
        tap->attach();
        loop.runUntilIdle();
        locks = std::make_unique<EvdevModifierLockService>(*input);
        connection = locks->connect();
    }

    VirtualMainLoop loop;
    SimulatedInputKernel kernel{loop};
    std::unique_ptr<EvdevInput> input;
    Recorder client;
    std::unique_ptr<EventTap> tap;
    std::unique_ptr<EvdevModifierLockService> locks;
    std::unique_ptr<ModifierLockConnection> connection;
};

TEST_F(Lights, CapsLockIsReadFromTheDesktopsLightAndForcedOffByATapOfOurs) {
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->capsLockState());
    // Already off: nothing is written.
    int writes = kernel.virtualWrites();
    auto calls = kernel.systemCalls();
    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockSuccess);
    loop.runUntilIdle();
    EXPECT_EQ(kernel.virtualWrites(), writes);
    EXPECT_EQ(kernel.systemCalls(), calls);

    // The lock goes on at the desktop (its own key, another keyboard): its light tells us.
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    EXPECT_TRUE(connection->capsLockState());
    EXPECT_TRUE(input->capsLockOn());

    kernel.clearDesktopTrace();
    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockSuccess);
    EXPECT_FALSE(connection->capsLockState());
    // Asked again before the desktop answers: no second tap, which would switch it back on.
    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockSuccess);
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+capslock -capslock");
    EXPECT_FALSE(kernel.desktopCapsLock());
    EXPECT_FALSE(connection->capsLockState());
    EXPECT_FALSE(kernel.anyVirtualKeyDown());

    // And on again, as the service allows.
    EXPECT_EQ(connection->setCapsLockState(true), kModifierLockSuccess);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.desktopCapsLock());
    EXPECT_TRUE(connection->capsLockState());
}

TEST_F(Lights, GrabbedKeyboardsShowTheDesktopsLights) {
    ASSERT_TRUE(kernel.isGrabbed("event3"));
    // The desktop's own write to a grabbed keyboard is dropped by the kernel; ours is not.
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.light("event3", LED_CAPSL));
    EXPECT_TRUE(kernel.light("event4", LED_CAPSL));
    kernel.setDesktopCapsLock(false);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.light("event3", LED_CAPSL));

    // Ungrabbed, a keyboard takes the desktop's writes itself; grabbed again, it shows the
    // lights it missed.
    tap->setEnabled(false);
    EXPECT_FALSE(kernel.isGrabbed("event3"));
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.light("event3", LED_CAPSL));
    tap->setEnabled(true);
    kernel.setDesktopCapsLock(false);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.light("event3", LED_CAPSL));
    kernel.unplug("event4");
    loop.runUntilIdle();
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    kernel.plug("event4");
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isGrabbed("event4"));
    EXPECT_TRUE(kernel.light("event4", LED_CAPSL));
}

TEST(CapsLockService, WithoutAVirtualKeyboardItIsNotFound) {
    VirtualMainLoop loop;
    SimulatedInputKernel kernel{loop};
    kernel.refuseVirtualKeyboard = true;
    kernel.plug("event3");
    EvdevInput input(kernel, loop, {.watchdogThread = false});
    EvdevModifierLockService locks(input);
    EXPECT_EQ(locks.connect(), nullptr);
}

// The watchdog sleeps on the keyboards with no time limit while nothing is typed, looks once a
// limit while the loop drains what comes, and lets the keyboards go only when input has waited
// a whole limit with no drain at all.
// A keyboard taken by a backend whose watchdog thread waits in the test's stepped kernel.
struct WatchedKeyboard {
    WatchedKeyboard() {
        kernel.plug("event3");
        input = std::make_unique<EvdevInput>(kernel, loop, EvdevInput::Options{});
        tap = input->createTap(client);
        if (tap) tap->attach();
        loop.runUntilIdle();
    }
    VirtualMainLoop loop;
    SteppedWaits kernel{loop};
    std::unique_ptr<EvdevInput> input;
    Recorder client;
    std::unique_ptr<EventTap> tap;
};

TEST(Watchdog, SleepsUntilInputAndLetsTheKeyboardsGoOnlyWhenTheLoopLeavesInputWaiting) {
    WatchedKeyboard rig;
    auto& loop = rig.loop;
    auto& kernel = rig.kernel;
    ASSERT_TRUE(kernel.isGrabbed("event3"));
    auto onKeyboards = [](const SteppedWaits::Wait& wait) { return wait.onKeyboards && wait.timeout.count() < 0; };
    auto aLimit = [](const SteppedWaits::Wait& wait) {
        return !wait.onKeyboards && wait.timeout == EvdevInput::kWatchdogLimit;
    };
    // Each limit ends with one look at the keyboards: does input wait?
    auto aLook = [](const SteppedWaits::Wait& wait) { return wait.onKeyboards && wait.timeout.count() == 0; };
    auto look = [&](WaitResult waiting) {
        kernel.answer(WaitResult::timedOut);
        EXPECT_TRUE(aLook(kernel.current()));
        kernel.answer(waiting);
    };
    EXPECT_TRUE(onKeyboards(kernel.current()));

    // Typed and taken at once: one look a limit later, one more after a limit with no typing,
    // then asleep on the keyboards again.
    kernel.press("event3", KEY_A);
    loop.runUntilIdle();
    kernel.answer(WaitResult::input);
    EXPECT_TRUE(aLimit(kernel.current()));
    look(WaitResult::timedOut);
    EXPECT_TRUE(aLimit(kernel.current()));
    look(WaitResult::timedOut);
    EXPECT_TRUE(onKeyboards(kernel.current()));

    // Typed while the loop is busy, then taken, then more typed while it stands still, after the
    // look: no release before that input has waited a whole limit on its own.
    kernel.release("event3", KEY_A);
    kernel.answer(WaitResult::input);
    EXPECT_TRUE(aLimit(kernel.current()));
    loop.runUntilIdle();
    look(WaitResult::timedOut);
    kernel.tap("event3", KEY_B);
    EXPECT_TRUE(aLimit(kernel.current()));
    look(WaitResult::input);
    EXPECT_TRUE(onKeyboards(kernel.current()));
    EXPECT_TRUE(kernel.isGrabbed("event3"));

    // The wait on the keyboards ends at once, and the loop drains nothing for a limit more:
    // the keyboards go to the desktop, and B, typed while they were ours, comes after A.
    kernel.answer(WaitResult::input);
    EXPECT_TRUE(aLimit(kernel.current()));
    look(WaitResult::input);
    auto released = kernel.current();
    EXPECT_FALSE(kernel.isGrabbed("event3"));
    EXPECT_FALSE(released.onKeyboards);  // nothing grabbed to wait on
    EXPECT_LT(released.timeout.count(), 0);
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+a -a +b -b");
}

// A stall that begins right after a drain, with a key typed then: the first look finds the
// loop drained but the key waiting, the second finds nothing drained since and the key still
// waiting, and lets the keyboards go: two limits after the stall began, not three.
TEST(Watchdog, LetsTheKeyboardsGoWithinTwoLimitsOfAStallThatBeginsRightAfterADrain) {
    WatchedKeyboard rig;
    auto& loop = rig.loop;
    auto& kernel = rig.kernel;
    ASSERT_TRUE(kernel.isGrabbed("event3"));
    kernel.current();

    kernel.press("event3", KEY_A);
    loop.runUntilIdle();  // the last drain before the stall
    kernel.answer(WaitResult::input);
    kernel.release("event3", KEY_A);  // typed as the stall begins
    kernel.current();
    kernel.answer(WaitResult::timedOut);  // a limit
    kernel.current();
    kernel.answer(WaitResult::input);  // the look: A's release waits
    EXPECT_TRUE(kernel.isGrabbed("event3"));
    kernel.current();
    kernel.answer(WaitResult::timedOut);  // the second limit
    kernel.current();
    kernel.answer(WaitResult::input);  // still waiting, nothing drained
    kernel.current();
    EXPECT_FALSE(kernel.isGrabbed("event3"));
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+a -a");
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}
