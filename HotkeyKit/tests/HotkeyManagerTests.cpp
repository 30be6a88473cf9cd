/*
 * Checks HotkeyManager from registration to dispatch over the simulated binder. It covers where
 * each hotkey goes (a binding, or the flags tap for Fn alone), which errors registration throws
 * and what state it leaves, and how monitoring starts and stops with the registrations. It also
 * covers how behaviours map presses and releases to actions, and which records the debug mode lets
 * through. Binder presses take effect only when the loop runs.
 */
#include "HotkeyManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hotkeykit;
using namespace hotkeykit::enginetest;
using Binding = platform::SimulatedHotkeyBinder::Binding;
using Call = platform::SimulatedHotkeyBinder::Call;
namespace eventflags = platform::eventflags;

namespace {

const std::string kToggle = "orvane.toggle.enabled";

// The first registration starts monitoring and binds key code 40 with the control-option mask. A
// tap ignores the release. Removing the last registration unbinds, stops monitoring and removes
// the handler. Binding again gives a binding whose second field is 2.
TEST_F(ManagerTest, TheToggleRoadBindsFiresOnceCountsAndUnbinds) {
    manager.registerShortcut(kToggle, "Ctrl+Option+K", counter());
    EXPECT_EQ(binder.bindings(), (std::vector<Binding>{{1, 1, 40, kCtrlOptionBits}}));
    EXPECT_TRUE(manager.isMonitoring());

    ASSERT_TRUE(binder.press(40, kCtrlOptionBits));
    loop.runOne();  // the service's report reaches the monitor, which queues the dispatch
    EXPECT_EQ(runs, 0);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);

    binder.release(40, kCtrlOptionBits);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(triggerCount(kToggle), 1);

    manager.unregister(kToggle);
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.calls().back(), (Call{Call::Kind::unbind, {1, 1, 40, kCtrlOptionBits}, 0}));
    EXPECT_FALSE(manager.isMonitoring());
    EXPECT_EQ(binder.installedHandlerCount(), 0u);

    manager.registerShortcut(kToggle, "Ctrl+Option+K", counter());
    EXPECT_EQ(binder.bindings(), (std::vector<Binding>{{1, 2, 40, kCtrlOptionBits}}));
}

// The state expected after the throw: how many registrations remain and whether monitoring is on.
// This shows what a failed registration leaves behind.
struct ErrorCase {
    std::string name;
    std::function<void(ManagerTest&)> setUp;
    std::function<void(ManagerTest&)> attempt;
    HotkeyError::Kind kind;
    std::string description;
    std::size_t registrationsAfter;
    bool monitoringAfter;
};

class RegistrationErrors : public ManagerTest {
protected:
    // The setup runs outside thrown, so only the attempt has to throw.
    void check(const ErrorCase& c) {
        SCOPED_TRACE(c.name);
        c.setUp(*this);
        auto error = thrown([&] { c.attempt(*this); });
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.errorDescription(), c.description);
        EXPECT_EQ(manager.registry().count(), c.registrationsAfter);
        EXPECT_EQ(manager.isMonitoring(), c.monitoringAfter);
    }
};

// Serves as the setup in some cases and as the attempt in another.
const auto registerToggle = [](ManagerTest& t) { t.manager.registerHotkey("a", kCtrlOptionK, t.counter()); };
const auto nothing = [](ManagerTest&) {};

TEST_F(RegistrationErrors, DuplicateIdentifier) {
    check({"duplicate identifier", registerToggle,
           [](ManagerTest& t) { t.manager.registerHotkey("a", kCtrlOptionJ, t.counter()); },
           HotkeyError::Kind::hotkeyAlreadyRegistered, "A hotkey is already registered with identifier 'a'", 1, true});
}

// The same key and modifiers under a new identifier conflict with 'a' even though this hotkey
// repeats, so the behaviour does not make it a different hotkey.
TEST_F(RegistrationErrors, DuplicateHotkeyWhateverItsBehaviour) {
    check({"duplicate hotkey", registerToggle,
           [](ManagerTest& t) {
               t.manager.registerHotkey("b", Hotkey(KeyCode::k, kCtrlOptionK.modifiers, HotkeyBehavior::repeat(1)),
                                        HotkeyBehavior::repeat(1), t.counter());
           },
           HotkeyError::Kind::conflictDetected, "Hotkey conflict: Already registered as 'a'", 1, true});
}

// Both refusals come before any binder call and before monitoring starts. The letter alone fails
// validation, and option-tab hits a blocking system shortcut.
TEST_F(RegistrationErrors, ValidationFailureAndBlockingSystemShortcut) {
    check({"letter alone", nothing,
           [](ManagerTest& t) { t.manager.registerHotkey("c", Hotkey(KeyCode::k, ModifierSet::empty), t.counter()); },
           HotkeyError::Kind::invalidHotkey, "Invalid hotkey: This key requires modifiers. Try: Cmd", 0, false});
    check({"alt tab", nothing,
           [](ManagerTest& t) { t.manager.registerHotkey("q", Hotkey(KeyCode::tab, ModifierSet::option), t.counter()); },
           HotkeyError::Kind::conflictDetected, "Hotkey conflict: Switch Applications", 0, false});
    EXPECT_TRUE(binder.calls().empty());
}

// The bind is refused with status -9878 after monitoring has started. Monitoring stays on with no
// registration, and the identifier is then free for another hotkey.
TEST_F(RegistrationErrors, ARefusedBindLeavesTheIdentifierFree) {
    check({"refused bind", [](ManagerTest& t) { t.binder.occupy(40, kCtrlOptionBits); },
           [](ManagerTest& t) { t.manager.registerShortcut("t", "Ctrl+Option+K", t.counter()); },
           HotkeyError::Kind::systemError, "System error (0): Failed to register hotkey. Status: -9878: The combination is taken by another application", 0,
           true});
    manager.registerHotkey("t", kCtrlOptionJ, counter());
    EXPECT_EQ(manager.hotkey("t"), kCtrlOptionJ);
}

// The delegate hears of the refused handler install, with its status -50, before the throw, and no
// bind is tried.
TEST_F(RegistrationErrors, AHandlerThatCannotBeInstalledTellsTheDelegateFirst) {
    check({"no handler", [](ManagerTest& t) { t.binder.refuseNextInstall = -50; }, registerToggle,
           HotkeyError::Kind::eventMonitoringUnavailable, "Keyboard event monitoring is not available", 0, false});
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], EventMonitorError::failedToCreateEventHandler(-50));
    EXPECT_TRUE(binder.calls().empty());
}

// The flags tap is refused, so no Fn registration is kept and a later Fn event runs nothing.
TEST_F(RegistrationErrors, ARefusedFnTapStoresNoFnRegistration) {
    check({"refused tap", [](ManagerTest& t) { t.binder.refuseFlagsTaps = true; },
           [](ManagerTest& t) { t.manager.registerHotkey("fn", kFn, t.counter()); },
           HotkeyError::Kind::systemError,
           "System error (0): Failed to create Carbon event handler. Status: -1: Unknown error", 0, true});
    manager.handleFnKeyEvent(true);
    EXPECT_EQ(runs, 0);
}

// Both are refused before monitoring starts: hold needs both actions, and the error quotes the
// shortcut text untrimmed.
TEST_F(RegistrationErrors, FrontDoorRefusals) {
    check({"hold without release", nothing,
           [](ManagerTest& t) {
               t.manager.registerHotkey("h", kCtrlOptionK, HotkeyBehavior::holdAndRelease(), t.counter());
           },
           HotkeyError::Kind::invalidIdentifier, "Invalid identifier: Hold behavior requires both onPress and onRelease",
           0, false});
    check({"unreadable shortcut", nothing,
           [](ManagerTest& t) { t.manager.registerShortcut("s", " Ctrl+Nope ", t.counter()); },
           HotkeyError::Kind::invalidHotkey, "Invalid hotkey: Invalid combination: Invalid shortcut string:  Ctrl+Nope ",
           0, false});
}

// Control-K has a conflict that does not block, so the hotkey is registered and the delegate hears
// of it. The journal shows it heard after the binding.
TEST_F(ManagerTest, NonBlockingConflictsReachTheDelegateAfterTheBinding) {
    std::vector<std::string> journal;
    delegate->journal = &journal;
    manager.registerHotkey("k", Hotkey(KeyCode::k, ModifierSet::control), counter());
    ASSERT_EQ(delegate->conflicts.size(), 1u);
    EXPECT_EQ(delegate->conflicts[0].description, "Quick Switcher");
    EXPECT_EQ(journal, (std::vector<std::string>{"conflict after bind"}));
}

// Codes 40, 38 and 37 are the K, J and L hotkeys. A tap runs at the press. Hold runs its first
// action at the press and its second at the release. The hotkey carrying a repeat ran once, even
// after a second of loop time. hold counts one trigger for its press and release together.
TEST_F(ManagerTest, BehavioursPickTheActionsOfPressAndRelease) {
    std::vector<std::string> journal;
    auto note = [&](std::string text) { return [&journal, text] { journal.push_back(text); }; };
    manager.registerHotkey("tap", kCtrlOptionK, note("tap"));
    manager.registerHotkey("hold", kCtrlOptionJ, HotkeyBehavior::holdAndRelease(), note("down"), note("up"));
    // The plain front door registers a tap whatever behaviour the hotkey carries.
    manager.registerHotkey("r", Hotkey(KeyCode::l, kCtrlOptionK.modifiers, HotkeyBehavior::repeat(0.1)), note("once"));

    for (auto code : {40u, 38u, 37u}) {
        binder.press(code, kCtrlOptionBits);
        binder.release(code, kCtrlOptionBits);
    }
    loop.runUntilIdle();
    loop.advanceBy(std::chrono::seconds(1));
    EXPECT_EQ(journal, (std::vector<std::string>{"tap", "down", "up", "once"}));
    EXPECT_EQ(triggerCount("hold"), 1);
}

// Fn alone uses a flags tap, not a binding. Only changes of the function flag count, so adding
// shift to a held Fn is no second press, and dropping shift first is no release. After
// unregistering, the tap is gone and Fn runs nothing.
TEST_F(ManagerTest, TheFnPathReportsEachPressAndReleaseOnce) {
    int presses = 0, releases = 0;
    manager.registerHotkey("fn", kFn, HotkeyBehavior::holdAndRelease(), [&] { ++presses; }, [&] { ++releases; });
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.liveTapCount(), 1u);

    binder.changeFlags(eventflags::function);
    binder.changeFlags(eventflags::function | eventflags::shift);
    loop.runUntilIdle();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);

    binder.changeFlags(eventflags::shift);
    binder.changeFlags(0);
    loop.runUntilIdle();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(triggerCount("fn"), 1);

    manager.unregister("fn");
    EXPECT_EQ(binder.liveTapCount(), 0u);
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    EXPECT_EQ(presses, 1);
}

// After the service disables the tap, the next Fn press still runs the action.
TEST_F(ManagerTest, TheFnTapKeepsWorkingAfterTheServiceDisablesIt) {
    manager.registerHotkey("fn", kFn, counter());
    binder.disableTaps(platform::FlagsTapEvent::Kind::disabledByUserInput);
    loop.runUntilIdle();
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

// With a modifier, Fn is bound like any other key, with code 63. Only Fn alone takes the tap path,
// which writes its own record.
TEST_F(ManagerTest, FunctionWithAModifierGoesToCarbon) {
    debugMode.enable();
    manager.registerHotkey("fk", Hotkey(KeyCode::function, ModifierSet::command), counter());
    EXPECT_EQ(binder.bindings(), (std::vector<Binding>{{1, 1, 63, 0x100}}));
    manager.registerHotkey("fn", kFn, counter());
    EXPECT_TRUE(wrote("Registered hotkey 'fk': ⌘fn"));
    EXPECT_TRUE(wrote("Registered Fn key 'fn' (using CGEventTap)"));
    EXPECT_FALSE(wroteStartingWith("Registered hotkey 'fn'"));
}

// Stopping releases the bindings and the tap but keeps the registrations. Afterwards one K press
// and one Fn change run two actions.
TEST_F(ManagerTest, StartingAgainBindsEveryRegistrationAgain) {
    manager.registerHotkey("a", kCtrlOptionK, counter());
    manager.registerHotkey("fn", kFn, counter());
    manager.stopMonitoring();
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.liveTapCount(), 0u);
    EXPECT_TRUE(manager.isRegistered(kCtrlOptionK));

    // The next registration starts monitoring, which binds the earlier ones too.
    manager.registerHotkey("b", kCtrlOptionJ, counter());
    EXPECT_EQ(binder.bindings().size(), 2u);
    EXPECT_EQ(binder.liveTapCount(), 1u);

    binder.press(40, kCtrlOptionBits);
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 2);
}

// On restart each registration is bound again. The one whose combination is now taken is dropped,
// reported to the delegate with its status and named in a record's metadata, while the other
// stays.
TEST_F(ManagerTest, ARegistrationThatCannotBeBoundAgainIsDroppedAndReported) {
    debugMode.enable();
    manager.registerHotkey("a", kCtrlOptionK, counter());
    manager.registerHotkey("b", kCtrlOptionJ, counter());
    manager.stopMonitoring();
    binder.occupy(40, kCtrlOptionBits);

    manager.startMonitoring();
    EXPECT_FALSE(manager.isRegistered(kCtrlOptionK));
    EXPECT_TRUE(manager.isRegistered(kCtrlOptionJ));
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], EventMonitorError::failedToRegisterHotkey(-9878));
    EXPECT_EQ(record("Failed to bind hotkey again after start")["metadata"]["identifier"], "a");
}

// A refused tap on restart drops the Fn registration, so a later Fn event finds none and writes a
// record saying so.
TEST_F(ManagerTest, AnFnRegistrationThatCannotBeBoundAgainRunsNoMore) {
    debugMode.enable();
    manager.registerHotkey("fn", kFn, counter());
    manager.stopMonitoring();
    binder.refuseFlagsTaps = true;

    manager.startMonitoring();
    EXPECT_FALSE(manager.isRegistered(kFn));
    manager.handleFnKeyEvent(true);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(wrote("Received Fn key event but no registration found"));
}

// Each manager dispatches only its own bindings, and when one manager unregisters, the other's
// binding stays in place.
TEST_F(ManagerTest, TwoManagersOnOneBinderKeepTheirOwnBindings) {
    HotkeyManager other{loop, binder, debugMode};
    int otherRuns = 0;
    manager.registerHotkey("a", kCtrlOptionK, counter());
    other.registerHotkey("b", kCtrlOptionJ, [&] { ++otherRuns; });

    binder.press(40, kCtrlOptionBits);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(otherRuns, 0);

    other.unregister("b");
    binder.press(40, kCtrlOptionBits);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(binder.bindings(), (std::vector<Binding>{{1, 1, 40, kCtrlOptionBits}}));
}

// Unknown identifiers and hotkeys are unregistered silently. Removing by hotkey writes no
// unregister record, but removing by identifier does. Removing the last registration also records
// the stop, and the next registration records a new start.
TEST_F(ManagerTest, UnregisteringIsQuietForUnknownsAndByHotkeyWritesNoRecord) {
    debugMode.enable();
    manager.registerHotkey("a", kCtrlOptionK, counter());
    manager.registerHotkey("b", kCtrlOptionJ, counter());
    log->clear();

    manager.unregister("nobody");
    manager.unregisterHotkey(Hotkey(KeyCode::z, ModifierSet::control));
    EXPECT_TRUE(log->records().empty());

    manager.unregisterHotkey(kCtrlOptionJ);
    EXPECT_FALSE(wroteStartingWith("Unregistered hotkey"));
    EXPECT_TRUE(manager.isMonitoring());
    manager.unregister("a");
    EXPECT_TRUE(wrote("Unregistered hotkey 'a'"));
    EXPECT_TRUE(wrote("Stopped hotkey monitoring"));

    manager.registerHotkey("a", kCtrlOptionK, counter());
    EXPECT_TRUE(wrote("Started Carbon hotkey monitoring"));
}

TEST_F(ManagerTest, UnregisterAllReleasesEverythingAndStops) {
    manager.registerHotkey("a", kCtrlOptionK, counter());
    manager.registerHotkey("fn", kFn, counter());
    manager.unregisterAll();
    EXPECT_EQ(manager.registry().count(), 0u);
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.liveTapCount(), 0u);
    EXPECT_FALSE(manager.isMonitoring());
}

// With debug mode off, the only records left start with "Carbon", so every record the manager
// writes itself passes the debug gate.
TEST_F(ManagerTest, WithTheDebugModeOffTheManagerWritesNoRecordOfItsOwn) {
    manager.registerHotkey("a", kCtrlOptionK, counter());
    binder.press(40, kCtrlOptionBits);
    loop.runUntilIdle();
    manager.handleHotkeyEvent(kCtrlOptionJ, true);
    manager.unregister("a");
    for (const auto& message : messages()) {
        EXPECT_TRUE(message.starts_with("Carbon")) << message;
    }
    EXPECT_TRUE(wrote("Carbon hotkey registered"));
}

TEST_F(ManagerTest, EventRecordsNameTheIdentifierAndUnregisteredHotkeys) {
    debugMode.enable();
    manager.registerHotkey("a", kCtrlOptionK, counter());
    binder.press(40, kCtrlOptionBits);
    loop.runUntilIdle();
    manager.handleHotkeyEvent(kCtrlOptionJ, true);
    manager.handleFnKeyEvent(false);
    EXPECT_TRUE(wrote("Handling pressed event for hotkey 'a': ⌃⌥K"));
    EXPECT_EQ(record("Received event for unregistered hotkey: ⌃⌥J")["level"], "warning");
    EXPECT_TRUE(wrote("Received Fn key event but no registration found"));
}

// The action's exception is caught inside dispatch, so running the loop does not throw either
// time. The failure record appears only once debug mode is on, and it carries the exception's
// text.
TEST_F(ManagerTest, AThrowingActionIsLoggedAndTheLoopGoesOn) {
    manager.registerHotkey("a", kCtrlOptionK, [] { throw std::runtime_error("boom"); });
    binder.press(40, kCtrlOptionBits);
    EXPECT_NO_THROW(loop.runUntilIdle());
    // The failure record is the manager's own, so it passes the debug gate like the others.
    EXPECT_FALSE(wrote("Hotkey action failed"));

    debugMode.enable(HotkeyDebugConfiguration{});
    binder.press(40, kCtrlOptionBits);
    EXPECT_NO_THROW(loop.runUntilIdle());
    EXPECT_EQ(record("Hotkey action failed")["metadata"]["error"], "boom");
}

// The manager is destroyed while its dispatch is still waiting. The later loop turn drops that
// dispatch, and the binding is already gone after destruction.
TEST(HotkeyManagerLifetime, EventsQueuedForADestroyedManagerAreDropped) {
    HotkeyEngineWorld world;
    int runs = 0;
    {
        HotkeyManager manager{world.loop, world.binder, world.debugMode};
        manager.registerHotkey("a", kCtrlOptionK, [&] { ++runs; });
        world.binder.press(40, kCtrlOptionBits);
        world.loop.runOne();  // the dispatch is queued
    }
    world.loop.runUntilIdle();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(world.binder.bindings().empty());
}

// With no manager installed, shared() throws logic_error. installShared takes ownership, and
// resetShared destroys the manager, whose bindings go with it.
TEST(HotkeyManagerShared, IsInstalledOnceAndResetForTests) {
    HotkeyManager::resetShared();
    EXPECT_FALSE(HotkeyManager::hasShared());
    EXPECT_THROW(HotkeyManager::shared(), std::logic_error);

    HotkeyEngineWorld world;
    auto owned = std::make_unique<HotkeyManager>(world.loop, world.binder, world.debugMode);
    auto* raw = owned.get();
    HotkeyManager::installShared(std::move(owned));
    EXPECT_EQ(&HotkeyManager::shared(), raw);
    HotkeyManager::shared().registerHotkey(kToggle, kCtrlOptionK, [] {});
    HotkeyManager::resetShared();
    EXPECT_FALSE(HotkeyManager::hasShared());
    EXPECT_TRUE(world.binder.bindings().empty());
}

}  // namespace
