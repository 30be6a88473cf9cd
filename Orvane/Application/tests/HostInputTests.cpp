// The Linux input backend, whole, against a simulated kernel: the engine's tap and HID service
// on real device events, grabs, the virtual keyboard and the watchdog.
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Platform/EvdevInput.h"
#include "Platform/EvdevModifierLockService.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr const char* kKeyboard = "event3";

class HostInput : public ::testing::Test {
protected:
    HostInput() {
        // A keyboard stamping time zero has a broken clock: the virtual one starts later.
        loop.advanceBy(1s);
        kernel.plug(kKeyboard);
        kernel.plug("event4", false);  // a mouse
        input = std::make_unique<EvdevInput>(kernel, loop, EvdevInput::Options{.watchdogThread = false, .log = &inputLog});
        // The desktop opens the virtual keyboard made with the backend.
        loop.runUntilIdle();
    }

    // Runs the watchdog over a stall of the loop: grabbed input waits undrained past the limit.
    void stallPastTheWatchdog() {
        input->checkWatchdog();
        loop.virtualClock().advance(EvdevInput::kWatchdogLimit);
        input->checkWatchdog();
        // What comes next is later than the watchdog's moment.
        loop.virtualClock().advance(1ms);
    }

    VirtualMainLoop loop;
    CapturingUnifiedLog inputLog;
    SimulatedInputKernel kernel{loop};
    std::unique_ptr<EvdevInput> input;
};

// The engine with the default configuration, on the backend.
class HostInputWithEngine : public HostInput {
protected:
    HostInputWithEngine() {
        engine = std::make_unique<orvane::RemapEngine>(
            orvane::RemapEngineServices{loop, *input, *input, locks, workspace, log, sink});
        auto configuration = orvane::RemapConfiguration::defaultConfiguration().normalized();
        engine->update(orvane::RemapEngineConfiguration::from(configuration));
        engine->start();
        loop.runUntilIdle();
        kernel.clearDesktopTrace();
    }
    ~HostInputWithEngine() override { engine.reset(); }

    void hold(std::uint16_t key) {
        kernel.press(kKeyboard, key);
        loop.runUntilIdle();
    }
    void release(std::uint16_t key) {
        kernel.release(kKeyboard, key);
        loop.runUntilIdle();
    }

    SimulatedModifierLockService locks;
    SimulatedWorkspace workspace;
    CapturingUnifiedLog log;
    SimulatedProcessEnvironment environment;
    VirtualClock sinkClock;
    orvane::RemapDebugLogSink sink{environment, sinkClock};
    std::unique_ptr<orvane::RemapEngine> engine;
};

// A tap client that writes down what it sees and passes everything.
class Recorder final : public EventTapClient {
public:
    TapAction handleTapEvent(KeyEvent& event) override {
        events.push_back(event);
        if (log != nullptr) log->push_back("tap");
        if (reEnable != nullptr && event.type == KeyEventType::tapDisabledByTimeout) reEnable->setEnabled(true);
        return TapAction::pass;
    }
    std::vector<KeyEvent> events;
    std::vector<std::string>* log = nullptr;
    EventTap* reEnable = nullptr;
};

}  // namespace

TEST_F(HostInputWithEngine, CapsLockTapTypesEscapeInOneWrite) {
    ASSERT_TRUE(engine->isRunning());
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    hold(KEY_CAPSLOCK);
    int writesBefore = kernel.virtualWrites();
    release(KEY_CAPSLOCK);
    // The desktop never sees Caps Lock; the injected modifiers come and go, then Escape.
    EXPECT_EQ(kernel.desktopTrace(),
              "+leftmeta +leftalt +leftctrl +leftshift -leftshift -leftctrl -leftalt -leftmeta +esc -esc");
    EXPECT_EQ(kernel.virtualWrites() - writesBefore, 1);
    EXPECT_TRUE(kernel.everyWriteReported());
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

TEST_F(HostInputWithEngine, CapsAndHWritesLeftWithNoModifierHeld) {
    hold(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    kernel.clearDesktopTrace();
    hold(KEY_H);
    release(KEY_H);
    release(KEY_CAPSLOCK);
    // The desktop reads modifiers from the keys held: the injected ones step aside for Left
    // until it is released.
    EXPECT_EQ(kernel.desktopTrace(),
              "-leftshift -leftctrl -leftalt -leftmeta +left -left +leftmeta +leftalt +leftctrl +leftshift "
              "-leftshift -leftctrl -leftalt -leftmeta");
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

TEST_F(HostInputWithEngine, PlainTypingPassesAndUnknownKeysGoOnAsTheyAre) {
    hold(KEY_LEFTSHIFT);
    hold(KEY_A);
    kernel.key(kKeyboard, KEY_A, 2);
    loop.runUntilIdle();
    release(KEY_A);
    release(KEY_LEFTSHIFT);
    hold(KEY_PLAYPAUSE);
    release(KEY_PLAYPAUSE);
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift +a -a -leftshift +playpause -playpause");
}

TEST_F(HostInputWithEngine, UnpluggingMidHoldLeavesNoKeyDown) {
    hold(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    hold(KEY_H);
    ASSERT_TRUE(kernel.anyVirtualKeyDown());
    kernel.unplug(kKeyboard);
    loop.runUntilIdle();
    loop.advanceBy(1s);
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    EXPECT_EQ(input->deviceCount(), 0u);
    EXPECT_TRUE(engine->isRunning());
}

TEST_F(HostInputWithEngine, KeyboardPluggedInMidSessionIsGrabbedAndOursNeverOpened) {
    kernel.plug("event7");
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.isGrabbed("event7"));
    EXPECT_FALSE(kernel.isOpen("event4"));
    EXPECT_EQ(kernel.opensOf(kernel.virtualKeyboardNode), 0);
    kernel.tap("event7", KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();
}

TEST_F(HostInputWithEngine, StoppingReleasesTheKeyboards) {
    engine->stop();
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    kernel.tap(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+capslock -capslock");
}

TEST_F(HostInput, DisabledTapUngrabsAndAKeyHeldAtEnableDefersTheGrab) {
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_NE(tap, nullptr);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));  // not attached yet
    ASSERT_TRUE(tap->attach());
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));

    tap->setEnabled(false);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    kernel.tap(kKeyboard, KEY_J);
    kernel.press(kKeyboard, KEY_K);
    loop.runUntilIdle();
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(kernel.desktopTrace(), "+j -j +k");

    // K went down to the desktop directly: its release must reach it the same way.
    tap->setEnabled(true);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    kernel.release(kKeyboard, KEY_K);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_EQ(kernel.desktopTrace(), "+j -j +k -k");

    kernel.press(kKeyboard, KEY_L);
    loop.runUntilIdle();
    ASSERT_EQ(client.events.size(), 1u);
    // L went down through the virtual keyboard: the keyboard stays grabbed until L comes up
    // there, unseen by the tap that is gone.
    tap.reset();
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_TRUE(kernel.virtualKeyDown(KEY_L));
    kernel.release(kKeyboard, KEY_L);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    EXPECT_EQ(client.events.size(), 1u);
    EXPECT_EQ(kernel.desktopTrace(), "+j -j +k -k +l -l");
}

TEST_F(HostInput, WatchdogReleasesAStalledGrabAndTheTapHearsOfItWhenTheLoopRuns) {
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    client.reEnable = tap.get();

    // Idle keyboards are no stall, however long: the watchdog may sleep until one has input.
    EXPECT_FALSE(input->checkWatchdog());
    loop.advanceBy(5s);
    EXPECT_FALSE(input->checkWatchdog());
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_EQ(input->grabbedDescriptors().size(), 1u) << "what it sleeps on";

    // Input waits and the loop does not run: the watchdog looks again until it does.
    kernel.tap(kKeyboard, KEY_Q);
    auto start = loop.clock().monotonicNanos();
    EXPECT_TRUE(input->checkWatchdog());
    loop.virtualClock().setMonotonic(start + 999'000'000);
    EXPECT_TRUE(input->checkWatchdog());
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    loop.virtualClock().setMonotonic(start + 1'000'000'000);
    input->checkWatchdog();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    EXPECT_TRUE(client.events.empty());

    loop.runUntilIdle();
    // Q, typed while the grab was still ours, goes through the tap before the notice.
    ASSERT_EQ(client.events.size(), 3u);
    EXPECT_EQ(client.events[0].type, KeyEventType::keyDown);
    EXPECT_EQ(client.events[2].type, KeyEventType::tapDisabledByTimeout);
    // Re-enabled by its client, the tap grabs again and sees what comes next.
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    kernel.tap(kKeyboard, KEY_W);
    loop.runUntilIdle();
    EXPECT_EQ(client.events.size(), 5u);
    EXPECT_EQ(kernel.desktopTrace(), "+q -q +w -w");
}

TEST_F(HostInput, TapSeesFlagsRepeatsAndModifiersAsFlagsChanged) {
    namespace f = eventflags;
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    kernel.press(kKeyboard, KEY_LEFTSHIFT);
    kernel.key(kKeyboard, KEY_LEFTSHIFT, 2);
    kernel.press(kKeyboard, KEY_RIGHTALT);
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    kernel.press(kKeyboard, KEY_A);
    kernel.key(kKeyboard, KEY_A, 2);
    kernel.release(kKeyboard, KEY_A);
    kernel.release(kKeyboard, KEY_RIGHTALT);
    loop.runUntilIdle();
    const EventFlags shift = f::shift | f::leftShiftDown;
    const EventFlags all = shift | f::option | f::rightOptionDown | f::capsLock;
    // Each carries the keyboard's time: all were typed at the loop's start.
    const std::int64_t typed = loop.clock().monotonicNanos();
    std::vector<KeyEvent> expected = {
        {KeyEventType::flagsChanged, 56, shift, 0, false, typed},
        {KeyEventType::flagsChanged, 61, shift | f::option | f::rightOptionDown, 0, false, typed},
        {KeyEventType::keyDown, 0, all, 0, false, typed},
        {KeyEventType::keyDown, 0, all, 0, true, typed},
        {KeyEventType::keyUp, 0, all, 0, false, typed},
        {KeyEventType::flagsChanged, 61, shift | f::capsLock, 0, false, typed},
    };
    EXPECT_EQ(client.events, expected);
}

// A key's own event comes first, then its value, so that the engine hears the trigger's change
// before the next key of the same read and after the trigger's own event.
TEST_F(HostInput, HidValuesFollowTheirTapEventAndNeedNoGrab) {
    std::vector<std::string> order;
    auto manager = input->createManager();
    ASSERT_EQ(manager->open([&](const HidValue& value) {
        order.push_back("hid " + std::to_string(value.usagePage) + ":" + std::to_string(value.usage) + "=" +
                        std::to_string(value.integerValue));
    }), kHidSuccess);
    kernel.tap(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"hid 7:57=1", "hid 7:57=0"}));
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));

    order.clear();
    Recorder client;
    client.log = &order;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    kernel.tap(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "hid 7:57=1", "tap", "hid 7:57=0"}));

    manager->close();
    order.clear();
    kernel.tap(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "tap"}));
}

TEST_F(HostInput, PostedEventsHoldExactlyTheirModifiersAndIsKeyDownKnowsWhatWasRead) {
    namespace f = eventflags;
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    auto post = [&](std::uint16_t key, bool down, EventFlags flags) {
        auto event = input->createKeyboardEvent(key, down);
        ASSERT_TRUE(event.has_value());
        event->flags = flags;
        input->post(*event);
    };
    post(55, true, f::command);
    post(123, true, 0);                                // Left with no modifier
    post(123, false, 0);
    post(4, true, f::command | f::control);           // H with a control the keyboard does not hold
    post(4, false, f::command | f::control);
    post(55, false, 0);
    loop.runUntilIdle();
    // Each key-down holds its own set until its release; then the stream's set comes back.
    EXPECT_EQ(kernel.desktopTrace(), "+leftmeta -leftmeta +left -left +leftmeta +leftctrl +h -h -leftctrl -leftmeta");
    EXPECT_TRUE(client.events.empty());  // posted events do not come back through the devices

    EXPECT_FALSE(input->isKeyDown(38));
    kernel.press(kKeyboard, KEY_J);
    EXPECT_FALSE(input->isKeyDown(38)) << "not read yet: asking the kernel would drop it from the queue";
    loop.runUntilIdle();
    EXPECT_TRUE(input->isKeyDown(38));
}

// Asking a keyboard's key state drops the key events still queued for the reader, as the
// kernel's EVIOCGKEY does: the engine asking whether a key is down must not lose a key that is
// still on its way.
TEST_F(HostInput, AskingWhetherAKeyIsDownLosesNoKeyStillQueued) {
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    loop.runUntilIdle();
    kernel.press(kKeyboard, KEY_J);
    kernel.release(kKeyboard, KEY_J);
    EXPECT_FALSE(input->isKeyDown(38));
    loop.runUntilIdle();
    ASSERT_EQ(client.events.size(), 2u) << "the press and the release both reach the tap";
    EXPECT_EQ(client.events[0].type, KeyEventType::keyDown);
    EXPECT_EQ(client.events[1].type, KeyEventType::keyUp);
}

TEST_F(HostInput, RefusedWithoutReadableKeyboardsOrAVirtualKeyboard) {
    Recorder client;
    {
        VirtualMainLoop otherLoop;
        SimulatedInputKernel denied{otherLoop};
        denied.plug("event3");
        denied.deny("event3");
        EvdevInput refusing(denied, otherLoop, {.watchdogThread = false});
        EXPECT_EQ(refusing.createTap(client), nullptr);
        EXPECT_EQ(refusing.createManager()->open([](const HidValue&) {}), kHidNotPermittedStatus);
        // Granted later: the next try succeeds.
        denied.deny("event3", false);
        EXPECT_EQ(refusing.createManager()->open([](const HidValue&) {}), kHidSuccess);
    }
    VirtualMainLoop otherLoop;
    SimulatedInputKernel noUinput{otherLoop};
    noUinput.plug("event3");
    noUinput.refuseVirtualKeyboard = true;
    EvdevInput withoutVirtualKeyboard(noUinput, otherLoop, {.watchdogThread = false});
    EXPECT_EQ(withoutVirtualKeyboard.createTap(client), nullptr);
    EXPECT_EQ(withoutVirtualKeyboard.createManager()->open([](const HidValue&) {}), kHidSuccess);
}

TEST_F(HostInputWithEngine, KeysBeyondTheTableGoThroughTheEngineAndUseTheTrigger) {
    // Typed while the trigger is held, as X is: the trigger counts as used (no Escape at its
    // release) and the key reaches the desktop once, under the same modifiers as X.
    auto typeUnderTrigger = [&](std::uint16_t key) {
        kernel.clearDesktopTrace();
        hold(KEY_CAPSLOCK);
        loop.advanceBy(50ms);
        hold(key);
        release(key);
        release(KEY_CAPSLOCK);
        EXPECT_FALSE(kernel.anyVirtualKeyDown()) << key;
        return kernel.desktopTrace();
    };
    const std::string asX = typeUnderTrigger(KEY_X);
    ASSERT_EQ(asX.find("esc"), std::string::npos) << asX;
    struct Case {
        const char* label;
        std::uint16_t key;
        const char* name;
    };
    const Case cases[] = {
        {"ISO key beside left Shift", KEY_102ND, "102nd"},
        {"Menu", KEY_COMPOSE, "compose"},
        {"Print Screen", KEY_SYSRQ, "sysrq"},
        {"Pause", KEY_PAUSE, "pause"},
        {"Scroll Lock", KEY_SCROLLLOCK, "scrolllock"},
        {"JIS Henkan", KEY_HENKAN, "henkan"},
        {"JIS Yen", KEY_YEN, "yen"},
        {"Korean Hangul", KEY_HANGEUL, "hangeul"},
        {"a key no table names", KEY_PLAYPAUSE, "playpause"},
    };
    for (const auto& c : cases) {
        std::string expected = asX;
        expected.replace(expected.find("+x"), 2, std::string("+") + c.name);
        expected.replace(expected.find("-x"), 2, std::string("-") + c.name);
        EXPECT_EQ(typeUnderTrigger(c.key), expected) << c.label;
    }
}

TEST_F(HostInput, CapsLockTriggerKeepsTheDesktopsLockOffWithoutX) {
    EvdevModifierLockService capsLock(*input);
    CapturingUnifiedLog engineLog;
    SimulatedWorkspace workspace;
    SimulatedProcessEnvironment environment;
    VirtualClock sinkClock;
    orvane::RemapDebugLogSink sink{environment, sinkClock};
    // The lock is on when the engine starts: it is switched off by a tap of the virtual keyboard.
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    orvane::RemapEngine engine(orvane::RemapEngineServices{loop, *input, *input, capsLock, workspace, engineLog, sink});
    engine.update(orvane::RemapEngineConfiguration::from(orvane::RemapConfiguration::defaultConfiguration().normalized()));
    engine.start();
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.desktopCapsLock());
    EXPECT_FALSE(kernel.light(kKeyboard, LED_CAPSL));
    EXPECT_EQ(kernel.desktopTrace(), "+capslock -capslock");

    // A Caps tap types Escape and leaves the lock off, with no tap of Caps Lock of its own.
    kernel.clearDesktopTrace();
    int writes = kernel.virtualWrites();
    kernel.tap(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();
    EXPECT_EQ(kernel.desktopTrace().find("capslock"), std::string::npos) << kernel.desktopTrace();
    EXPECT_EQ(kernel.virtualWrites() - writes, 1);
    EXPECT_FALSE(kernel.desktopCapsLock());

    // Switched on elsewhere while the trigger is held: off again at its release.
    kernel.press(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    kernel.setDesktopCapsLock(true);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.light(kKeyboard, LED_CAPSL));
    kernel.release(kKeyboard, KEY_CAPSLOCK);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.desktopCapsLock());
    EXPECT_FALSE(kernel.light(kKeyboard, LED_CAPSL));
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    engine.stop();
}

// ---- Nothing stuck, lost or typed twice ----

TEST_F(HostInputWithEngine, WatchdogLetsGoOfEverythingTheVirtualKeyboardHolds) {
    hold(KEY_LEFTCTRL);  // passed
    hold(KEY_CAPSLOCK);  // the injected modifiers
    loop.advanceBy(300ms);
    ASSERT_TRUE(kernel.virtualKeyDown(KEY_LEFTMETA));
    kernel.tap(kKeyboard, KEY_W);  // waits: the loop stands still
    stallPastTheWatchdog();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    // The keyboard now speaks to the desktop itself, and nothing of ours is down there.
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    kernel.release(kKeyboard, KEY_CAPSLOCK);
    kernel.release(kKeyboard, KEY_LEFTCTRL);
    loop.runUntilIdle();
    loop.advanceBy(1s);
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
}

TEST_F(HostInputWithEngine, ARemappedKeyHeldKeepsItsOwnModifiersWhileItRepeats) {
    hold(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    hold(KEY_H);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The desktop repeats Left with the modifiers held now: none.
        EXPECT_TRUE(kernel.virtualKeyDown(KEY_LEFT));
        for (auto modifier : {KEY_LEFTMETA, KEY_LEFTALT, KEY_LEFTCTRL, KEY_LEFTSHIFT})
            EXPECT_FALSE(kernel.virtualKeyDown(modifier)) << modifier << " after repeat " << repeat;
        kernel.key(kKeyboard, KEY_H, 2);
        loop.advanceBy(30ms);
    }
    release(KEY_H);
    EXPECT_TRUE(kernel.virtualKeyDown(KEY_LEFTMETA));  // the trigger still holds them
    release(KEY_CAPSLOCK);
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

// The watchdog reads what waited as it lets go: that alone is replayed, whatever the
// keyboard's clock says, and what came after (the desktop has it) is never typed again.
TEST_F(HostInputWithEngine, AKeyTypedAfterTheWatchdogLetGoIsNeverTypedAgainWhateverTheClock) {
    for (std::optional<Nanoseconds> clock : {std::optional<Nanoseconds>{}, std::optional<Nanoseconds>{0ms}}) {
        SCOPED_TRACE(clock ? "time zero" : "honest");
        kernel.stampAt(kKeyboard, clock);
        kernel.clearDesktopTrace();
        kernel.tap(kKeyboard, KEY_A);
        stallPastTheWatchdog();
        kernel.tap(kKeyboard, KEY_B);
        kernel.tap(kKeyboard, KEY_C);
        loop.runUntilIdle();
        loop.advanceBy(1s);
        EXPECT_EQ(kernel.desktopTrace(), "+b -b +c -c +a -a");
        for (auto key : {KEY_A, KEY_B, KEY_C}) EXPECT_EQ(kernel.desktopPresses(key), 1) << key;
        EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
        kernel.stampAt(kKeyboard, std::nullopt);
    }
}

// The let-go and the recovery each leave one line, with what was let go, how long the loop
// stood still and how much was replayed, and never a key's name.
TEST_F(HostInputWithEngine, TheWatchdogsLetGoAndTheRecoveryEachSayOneLine) {
    hold(KEY_LEFTSHIFT);
    kernel.tap(kKeyboard, KEY_Q);
    kernel.tap(kKeyboard, KEY_W);
    inputLog.clear();
    stallPastTheWatchdog();
    ASSERT_EQ(inputLog.messages().size(), 1u);
    const std::string letGo = inputLog.messages()[0];
    EXPECT_NE(letGo.find("let go"), std::string::npos) << letGo;
    EXPECT_NE(letGo.find("1000 ms"), std::string::npos) << letGo;
    EXPECT_NE(letGo.find("1 keys let up"), std::string::npos) << letGo;
    EXPECT_NE(letGo.find("8 events"), std::string::npos) << letGo;
    loop.runUntilIdle();
    ASSERT_EQ(inputLog.messages().size(), 2u);
    const std::string back = inputLog.messages()[1];
    EXPECT_NE(back.find("back after 1001 ms"), std::string::npos) << back;
    EXPECT_NE(back.find("2 keys"), std::string::npos) << back;
    for (const auto& line : inputLog.messages())
        for (const char* name : {"KEY_", "shift", "Shift", " q ", " w "}) EXPECT_EQ(line.find(name), std::string::npos) << line;
    release(KEY_LEFTSHIFT);
}

// A taken keyboard's own repeat is slowed, so a key held through a stall leaves room for the
// keys typed behind it, and given back as it was when the keyboard is let go, however that is.
TEST_F(HostInput, ATakenKeyboardsOwnRepeatIsSlowedAndGivenBackWhenItIsLetGo) {
    const InputKernel::Repeat own{500, 40};
    kernel.setRepeatOf(kKeyboard, own);
    Recorder client;
    auto tap = input->createTap(client);
    client.reEnable = tap.get();
    ASSERT_TRUE(tap->attach());
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_EQ(kernel.repeatOf(kKeyboard), EvdevInput::kTakenRepeat);
    tap->setEnabled(false);
    EXPECT_EQ(kernel.repeatOf(kKeyboard), own) << "let go with the tap";
    tap->setEnabled(true);
    EXPECT_EQ(kernel.repeatOf(kKeyboard), EvdevInput::kTakenRepeat);
    kernel.tap(kKeyboard, KEY_A);
    stallPastTheWatchdog();
    EXPECT_EQ(kernel.repeatOf(kKeyboard), own) << "let go by the watchdog";
    loop.runUntilIdle();
    EXPECT_EQ(kernel.repeatOf(kKeyboard), EvdevInput::kTakenRepeat);
    tap.reset();
    input.reset();
    EXPECT_EQ(kernel.repeatOf(kKeyboard), own) << "let go as the backend ends";

    // Found slowed, by an instance that ended without giving it back: the kernel's defaults
    // come back instead.
    kernel.setRepeatOf(kKeyboard, EvdevInput::kTakenRepeat);
    input = std::make_unique<EvdevInput>(kernel, loop, EvdevInput::Options{.watchdogThread = false});
    tap = input->createTap(client);
    client.reEnable = tap.get();
    ASSERT_TRUE(tap->attach());
    loop.runUntilIdle();
    tap.reset();
    EXPECT_EQ(kernel.repeatOf(kKeyboard), SimulatedInputKernel::kDefaultRepeat);
}

TEST_F(HostInputWithEngine, KeysTypedDuringAStallReachTheDesktopOnceInOrder) {
    kernel.tap(kKeyboard, KEY_A);
    kernel.press(kKeyboard, KEY_B);
    stallPastTheWatchdog();
    // After the watchdog let go: these reach the desktop directly.
    kernel.release(kKeyboard, KEY_B);
    kernel.tap(kKeyboard, KEY_C);
    EXPECT_EQ(kernel.desktopTrace(), "+c -c");
    loop.runUntilIdle();
    // A and B's press were ours alone and come now, through the engine; the rest was the
    // desktop's already.
    EXPECT_EQ(kernel.desktopTrace(), "+c -c +a -a +b -b");
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    hold(KEY_D);
    release(KEY_D);
    EXPECT_TRUE(kernel.desktopTrace().ends_with("-b +d -d")) << kernel.desktopTrace();
}

TEST_F(HostInputWithEngine, ATapIsTimedByTheKeyboardNotByWhenTheLoopReadsIt) {
    // A 50 ms tap whose release is read after a 400 ms stall is a tap.
    hold(KEY_CAPSLOCK);
    loop.virtualClock().advance(50ms);
    kernel.release(kKeyboard, KEY_CAPSLOCK);
    loop.virtualClock().advance(350ms);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();

    // A 450 ms hold whose press is read late is a hold.
    kernel.clearDesktopTrace();
    kernel.press(kKeyboard, KEY_CAPSLOCK);
    loop.virtualClock().advance(400ms);
    loop.runUntilIdle();
    loop.advanceBy(50ms);
    release(KEY_CAPSLOCK);
    EXPECT_EQ(kernel.desktopTrace().find("esc"), std::string::npos) << kernel.desktopTrace();
}

TEST_F(HostInputWithEngine, WhatWasQueuedBeforeAGrabIsNotTypedAgain) {
    engine->stop();
    loop.runUntilIdle();
    kernel.tap(kKeyboard, KEY_A);  // the desktop has it; our queue too
    engine->start();
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    loop.runUntilIdle();
    EXPECT_EQ(kernel.desktopTrace(), "+a -a");
    // Held across the grab, a key keeps the keyboard ungrabbed until it comes up.
    engine->stop();
    loop.runUntilIdle();
    kernel.press(kKeyboard, KEY_S);
    engine->start();
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    release(KEY_S);
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_EQ(kernel.desktopTrace(), "+a -a +s -s");
}

TEST_F(HostInputWithEngine, SwitchingOffWhileShiftIsHeldKeepsShiftForTheNextKey) {
    hold(KEY_LEFTSHIFT);
    engine->stop();
    loop.runUntilIdle();
    // The keyboard stays grabbed until Shift comes up, and its keys pass as they are.
    EXPECT_TRUE(kernel.virtualKeyDown(KEY_LEFTSHIFT));
    hold(KEY_A);
    EXPECT_TRUE(kernel.virtualKeyDown(KEY_LEFTSHIFT));
    release(KEY_A);
    release(KEY_LEFTSHIFT);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    hold(KEY_B);
    release(KEY_B);
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift +a -a -leftshift +b -b");
}

TEST_F(HostInput, TwoKeyboardsMakeOneSeatForTheDesktopTheTapAndTheHidSide) {
    kernel.plug("event7");
    std::vector<HidValue> values;
    auto manager = input->createManager();
    ASSERT_EQ(manager->open([&](const HidValue& value) { values.push_back(value); }), kHidSuccess);
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isGrabbed("event7"));
    for (auto key : {KEY_LEFTSHIFT, KEY_CAPSLOCK}) {
        kernel.press(kKeyboard, key);
        kernel.press("event7", key);
        loop.runUntilIdle();
        kernel.release(kKeyboard, key);
        loop.runUntilIdle();
        EXPECT_TRUE(kernel.virtualKeyDown(key)) << key;  // the other keyboard still holds it
        kernel.release("event7", key);
        loop.runUntilIdle();
        EXPECT_FALSE(kernel.virtualKeyDown(key)) << key;
    }
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift -leftshift +capslock -capslock");
    EXPECT_EQ(client.events.size(), 4u);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[2].usage, 0x39u);
    EXPECT_EQ(values[2].integerValue, 1);
    EXPECT_EQ(values[3].integerValue, 0);
}

TEST_F(HostInputWithEngine, AKeyboardWaitingForItsGrabDrivesNeitherTheTriggerNorTheTap) {
    kernel.plug("event7");
    kernel.press("event7", KEY_K);  // down as it arrives: its grab must wait
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isOpen("event7"));
    ASSERT_FALSE(kernel.isGrabbed("event7"));
    kernel.press("event7", KEY_CAPSLOCK);
    loop.runUntilIdle();
    loop.advanceBy(300ms);
    kernel.tap("event7", KEY_H);
    kernel.release("event7", KEY_CAPSLOCK);
    loop.runUntilIdle();
    // The desktop had those keys from the keyboard itself; the engine injected nothing.
    EXPECT_EQ(kernel.desktopTrace(), "+k +capslock +h -h -capslock");
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    kernel.release("event7", KEY_K);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.isGrabbed("event7"));
}

TEST_F(HostInput, ARefusedGrabIsLoggedOnceReportedAndRetried) {
    kernel.setName(kKeyboard, "Desk Keyboard");
    kernel.holdElsewhere(kKeyboard);
    int told = 0;
    input->setKeyboardsNotTappedObserver([&] { ++told; });
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    EXPECT_EQ(input->keyboardsNotTapped(), std::vector<std::string>{"Desk Keyboard"});
    EXPECT_EQ(told, 1);
    loop.advanceBy(3 * EvdevInput::kGrabRetryPeriod);
    ASSERT_EQ(inputLog.messages().size(), 1u);
    EXPECT_NE(inputLog.messages()[0].find("\"Desk Keyboard\" (event3) is held by another program"), std::string::npos);

    kernel.holdElsewhere(kKeyboard, false);
    loop.advanceBy(EvdevInput::kGrabRetryPeriod);
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    EXPECT_TRUE(input->keyboardsNotTapped().empty());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(inputLog.messages().size(), 1u);
}

TEST_F(HostInput, DroppedEventsAreCaughtUpFromTheKeyState) {
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    kernel.press(kKeyboard, KEY_LEFTSHIFT);
    kernel.press(kKeyboard, KEY_A);
    kernel.dropEvents(kKeyboard);  // the buffer overflowed before the loop read it
    kernel.release(kKeyboard, KEY_A);
    loop.runUntilIdle();
    // Shift is caught up as down; A's press is lost with the dropped events, and its release
    // has nothing to release.
    EXPECT_TRUE(kernel.virtualKeyDown(KEY_LEFTSHIFT));
    EXPECT_FALSE(kernel.virtualKeyDown(KEY_A));
    kernel.release(kKeyboard, KEY_LEFTSHIFT);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift -leftshift");
}

namespace {

// Caps Lock held on one keyboard, a stall past the watchdog, and a right-hand modifier pressed
// on a second keyboard meanwhile: once every key is up, nothing is down at the desktop.
TEST_F(HostInputWithEngine, ARightHandModifierOfASecondKeyboardDuringAStallIsNeverLeftDown) {
    for (std::uint16_t modifier : {KEY_RIGHTALT, KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTMETA}) {
        SCOPED_TRACE(modifier);
        kernel.plug("event5");
        loop.runUntilIdle();
        hold(KEY_CAPSLOCK);
        loop.advanceBy(300ms);
        ASSERT_TRUE(kernel.isGrabbed("event5"));
        kernel.press("event5", modifier);
        stallPastTheWatchdog();
        kernel.release("event5", modifier);
        loop.runUntilIdle();
        release(KEY_CAPSLOCK);
        loop.advanceBy(1s);
        EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
        // And again with the modifier let go after the loop has run once more.
        kernel.press("event5", modifier);
        hold(KEY_CAPSLOCK);
        stallPastTheWatchdog();
        loop.runUntilIdle();
        kernel.release("event5", modifier);
        loop.runUntilIdle();
        release(KEY_CAPSLOCK);
        loop.advanceBy(1s);
        EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
        kernel.unplug("event5");
        loop.runUntilIdle();
        kernel.clearDesktopTrace();
    }
}

}  // namespace

namespace {

TEST_F(HostInputWithEngine, AfterAStallAndAnUnplugTheOtherKeyboardsAreTakenBackWithoutWaitingForAKey) {
    kernel.plug("event5");
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isGrabbed("event5"));
    kernel.tap(kKeyboard, KEY_W);  // waits: the loop stands still
    stallPastTheWatchdog();
    ASSERT_FALSE(kernel.isGrabbed("event5"));
    kernel.unplug(kKeyboard);
    loop.runUntilIdle();
    EXPECT_TRUE(kernel.isGrabbed("event5")) << "no key on it was needed";
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
}

}  // namespace

namespace {

// Right Shift held on a second keyboard that speaks to the desktop directly (it went down while
// the engine was stopped), and pressed and let go on the first around a Caps Lock tap: the
// first keyboard's release reaches the engine as a release, so the virtual keyboard lets go of
// it, and the second keyboard's own release lets go at the desktop.
TEST_F(HostInputWithEngine, AModifierHeldOnTwoKeyboardsAroundATapComesUpWithTheLastOfThem) {
    kernel.plug("event5");
    loop.runUntilIdle();
    engine->stop();
    loop.runUntilIdle();
    kernel.press("event5", KEY_RIGHTSHIFT);
    loop.runUntilIdle();
    engine->start();
    loop.runUntilIdle();
    hold(KEY_RIGHTSHIFT);
    hold(KEY_CAPSLOCK);
    release(KEY_RIGHTSHIFT);
    release(KEY_CAPSLOCK);
    kernel.release("event5", KEY_RIGHTSHIFT);
    loop.advanceBy(1s);
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
}

}  // namespace

namespace {

// Shift pressed on the second keyboard, then X on the first, both unread when the tap stops
// looking and the keyboards are let go: what waited goes out in the keyboards' own order, so X
// is typed shifted, whichever keyboard is read first.
TEST_F(HostInput, WhatWaitsWhenTheGrabsEndGoesOutInTheKeyboardsOrder) {
    Recorder client;
    auto tap = input->createTap(client);
    ASSERT_TRUE(tap->attach());
    kernel.plug("event5");
    loop.runUntilIdle();
    ASSERT_TRUE(kernel.isGrabbed(kKeyboard));
    ASSERT_TRUE(kernel.isGrabbed("event5"));
    kernel.clearDesktopTrace();
    // The loop is busy: both wait.
    kernel.press("event5", KEY_LEFTSHIFT);
    loop.virtualClock().advance(5ms);
    kernel.press(kKeyboard, KEY_X);
    loop.virtualClock().advance(5ms);
    tap->setEnabled(false);
    EXPECT_EQ(kernel.desktopTrace(), "+leftshift +x");
    kernel.release(kKeyboard, KEY_X);
    kernel.release("event5", KEY_LEFTSHIFT);
    loop.runUntilIdle();
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
}

}  // namespace
