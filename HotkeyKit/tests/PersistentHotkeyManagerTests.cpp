/*
 * Tests PersistentHotkeyManager, which registers hotkeys with the fixture's HotkeyManager and
 * saves them to storage under a key prefix. Each test builds its own defaults, a persistent
 * manager that writes under "hk." and a separate storage view of the same defaults and prefix, so
 * saved data can be checked apart from the manager. Key presses go through the fixture's binder
 * and run their actions only after loop.runUntilIdle(), and runs counts the calls. The tests fix
 * the order: text that cannot be read changes nothing, an entry is kept even if registration
 * fails, and storage is written only after registration succeeds.
 */
#include "HotkeyKit/PersistentHotkeyManager.h"
#include "HotkeyKit/HotkeyStorageUserDefaults.h"
#include "HotkeyManagerFixture.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
using namespace hotkeykit::enginetest;

namespace {

// Members are built in declaration order, so defaults exists before persistent and view use it;
// the shared "hk." prefix lets view read what persistent writes.
struct PersistentTest : ManagerTest {
    platform::MemoryDefaults defaults;
    PersistentHotkeyManager persistent{defaults, "hk.", manager};
    UserDefaultsHotkeyStorage view{defaults, "hk."};
};

TEST_F(PersistentTest, SetShortcutRegistersUnderTheKeyAndSavesATap) {
    persistent.setShortcut("open", "Ctrl+Option+K", counter());
    EXPECT_EQ(manager.hotkey("open"), kCtrlOptionK);
    EXPECT_EQ(view.load("open"), kCtrlOptionK);
    // Text carries no behaviour, so the saved hotkey is a tap.
    EXPECT_EQ(view.load("open")->behavior, HotkeyBehavior::tap());
    EXPECT_EQ(persistent.registeredKeys(), (std::vector<std::string>{"open"}));

    // 40 is K's key code (see KeyCode::k's JSON form), so this press matches the hotkey just
    // registered.
    binder.press(40, kCtrlOptionBits);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST_F(PersistentTest, UnreadableTextChangesNothing) {
    auto error = thrown([&] { persistent.setShortcut("open", " Ctrl+Nope ", counter()); });
    EXPECT_EQ(error.kind(), HotkeyError::Kind::invalidHotkey);
    // The message nests three layers and keeps the original text, including its leading and
    // trailing spaces.
    EXPECT_EQ(error.errorDescription(), "Invalid hotkey: Invalid combination: Invalid hotkey string:  Ctrl+Nope ");
    EXPECT_TRUE(persistent.registeredKeys().empty());
    EXPECT_EQ(manager.registry().count(), 0u);
    EXPECT_TRUE(defaults.allKeys().empty());
}

TEST_F(PersistentTest, AFailedRegistrationKeepsTheEntryButSavesNothing) {
    manager.registerHotkey("elsewhere", kCtrlOptionK, counter());
    // "elsewhere" already holds this combination, so registration fails.
    EXPECT_THROW(persistent.setShortcut("open", kCtrlOptionK, counter()), HotkeyError);
    EXPECT_EQ(persistent.shortcut("open"), kCtrlOptionK);
    EXPECT_EQ(view.load("open"), std::nullopt);
}

TEST_F(PersistentTest, UpdateReplacesTheRegistrationAndNeedsAKnownKey) {
    EXPECT_EQ(thrown([&] { persistent.updateShortcut("open", kCtrlOptionJ); }).errorDescription(),
              "No hotkey registered with identifier 'open'");

    persistent.setShortcut("open", kCtrlOptionK, counter());
    persistent.updateShortcut("open", kCtrlOptionJ);
    EXPECT_EQ(manager.hotkey("open"), kCtrlOptionJ);
    // The update also releases the old combination.
    EXPECT_FALSE(manager.isRegistered(kCtrlOptionK));
    EXPECT_EQ(view.load("open"), kCtrlOptionJ);
    // 38 is J's code here, and only the new combination fires.
    binder.press(38, kCtrlOptionBits);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST_F(PersistentTest, RemoveAndClearReachRegistrationsMadeElsewhere) {
    manager.registerHotkey("stranger", kCtrlOptionJ, counter());
    // removeShortcut acts on the manager's registry, so it also removes a registration that
    // persistent never made.
    persistent.removeShortcut("stranger");
    EXPECT_EQ(manager.registry().count(), 0u);

    manager.registerHotkey("stranger", kCtrlOptionJ, counter());
    persistent.setShortcut("open", kCtrlOptionK, counter());
    persistent.clearAllShortcuts();
    EXPECT_EQ(manager.registry().count(), 0u);
    EXPECT_TRUE(persistent.registeredKeys().empty());
    EXPECT_TRUE(defaults.allKeys().empty());
}

TEST_F(PersistentTest, LoadAndRegisterSkipsKeysWithoutAnAction) {
    persistent.setShortcut("known", kCtrlOptionK, counter());
    manager.unregister("known");
    // This overwrites the stored hotkey for "known" with R and a repeat behaviour, while
    // persistent's own entry stays at K.
    view.save(Hotkey(KeyCode::r, kCtrlOptionK.modifiers, HotkeyBehavior::repeat(0.25)), "known");
    view.save(kCtrlOptionJ, "unknown");

    // Only "known" has an action in persistent, so "unknown" stays in storage but is not
    // registered.
    persistent.loadAndRegisterShortcuts();
    EXPECT_EQ(manager.registry().count(), 1u);
    EXPECT_FALSE(manager.isRegistered(kCtrlOptionJ));
    EXPECT_TRUE(view.load("unknown"));
    // The registry keeps the hotkey it was given; the stored one is registered.
    EXPECT_EQ(persistent.shortcut("known"), kCtrlOptionK);
    auto registered = manager.registry().registration(HotkeyIdentifier("known"));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->hotkey.behavior, HotkeyBehavior::repeat(0.25));
    // The action keeps the tap kind from setShortcut, even though the registered hotkey's
    // behaviour is repeat.
    EXPECT_EQ(registered->action.kind, HotkeyAction::Kind::tap);

    binder.press(15, kCtrlOptionBits);  // R: a tap, so it never repeats
    loop.runUntilIdle();
    // A full second gives a repeat time to fire, yet runs stays at 1.
    loop.advanceBy(std::chrono::seconds(1));
    EXPECT_EQ(runs, 1);
}

TEST_F(PersistentTest, LoadAndRegisterFailsOnBadDataOrAnAlreadyRegisteredKey) {
    persistent.setShortcut("open", kCtrlOptionK, counter());
    // "open" is already registered, so loading fails with conflictDetected instead of skipping it.
    EXPECT_EQ(thrown([&] { persistent.loadAndRegisterShortcuts(); }).kind(), HotkeyError::Kind::conflictDetected);

    std::string bad = "{}";
    // An empty JSON object under the prefix is not a hotkey, and the failure reaches the caller as
    // HotkeyStorageError.
    defaults.set("hk.bad", platform::Bytes(bad.begin(), bad.end()));
    EXPECT_THROW(persistent.loadAndRegisterShortcuts(), HotkeyStorageError);
}

TEST_F(PersistentTest, WorksOverAnyStorage) {
    auto storage = std::make_unique<InMemoryHotkeyStorage>();
    // raw stays valid after the move because inMemory owns the storage until the test ends.
    auto* raw = storage.get();
    PersistentHotkeyManager inMemory{std::move(storage), manager};
    inMemory.setShortcut("open", kCtrlOptionK, counter());
    EXPECT_EQ(raw->load("open"), kCtrlOptionK);
    inMemory.removeShortcut("open");
    EXPECT_EQ(raw->load("open"), std::nullopt);
    EXPECT_EQ(inMemory.shortcut("open"), std::nullopt);
}

}  // namespace
