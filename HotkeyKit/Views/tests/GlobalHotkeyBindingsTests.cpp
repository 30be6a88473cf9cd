/*
 * Tests globalShortcut, which ties a hotkey registration to whether a view is shown, and
 * GlobalHotkey, an editable value that is kept registered. Both run against FakeRegistrar, which
 * journals each register or unregister call at once but completes it only when finishOne or
 * finishAll runs the queued step. Tests read the journal with take, read registered for what
 * remains, and read the fixture's log records for failures. The last test replaces the fake with
 * ManagerHotkeyRegistrar over a real HotkeyManager, driven by the fixture's loop and binder.
 */
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/Views/GlobalHotkeyBindings.h"
#include "HotkeyKit/tests/HotkeyEngineFixture.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace hotkeykit;

namespace {

// All three share control and option and differ only in the key; their descriptions appear as ⌃⌥K,
// ⌃⌥J and ⌃⌥L in the expected journals.
const Hotkey kCtrlOptionK{KeyCode::k, {ModifierSet::control, ModifierSet::option}};
const Hotkey kCtrlOptionJ{KeyCode::j, {ModifierSet::control, ModifierSet::option}};
const Hotkey kCtrlOptionL{KeyCode::l, {ModifierSet::control, ModifierSet::option}};

// Writes every call into a journal and completes it only when the test says so.
class FakeRegistrar final : public HotkeyRegistrar {
public:
    // Each entry is written at call time, before completion, as "register <id> <description>" or
    // "unregister <id>".
    std::vector<std::string> calls;
    // A hotkey whose description is a key here fails with the mapped error when its queued step
    // runs, and registered is left unchanged.
    std::map<std::string, HotkeyError> refusals;  // by hotkey description
    std::vector<HotkeyConflict> conflicts;
    // Holds completed registrations only; an id whose registration is still queued is absent.
    std::map<std::string, Hotkey> registered;  // by identifier

    // The action is dropped, so pressing a key never reaches the fake; only the outcome is
    // deferred.
    void registerHotkey(const std::string& id, const Hotkey& hotkey, Action, RegisterDone done) override {
        calls.push_back("register " + id + " " + hotkey.description());
        pending_.push_back([this, id, hotkey, done] {
            // Refusals are looked up when the step runs rather than at the call, so a test can
            // change them in between.
            if (auto refusal = refusals.find(hotkey.description()); refusal != refusals.end()) {
                done(refusal->second);
                return;
            }
            // insert_or_assign lets a second registration under the same id replace the earlier
            // hotkey.
            registered.insert_or_assign(id, hotkey);
            done(std::nullopt);
        });
    }
    void unregister(const std::string& id, std::function<void()> done) override {
        calls.push_back("unregister " + id);
        pending_.push_back([this, id, done] {
            registered.erase(id);
            done();
        });
    }
    // Returns the same list whatever the hotkey and records no call, so conflict checks never show
    // in the journal.
    std::vector<HotkeyConflict> checkConflicts(const Hotkey&) const override { return conflicts; }

    // Runs the oldest queued step, whose done callback may queue further steps; returns false only
    // when the queue is empty.
    bool finishOne() {
        if (pending_.empty()) return false;
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
        return true;
    }
    // Repeats until the queue is empty, so steps queued by done callbacks also complete.
    void finishAll() {
        while (finishOne()) {
        }
    }
    // The calls since the last look.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

private:
    // A deque used front to back, so steps complete in the order they were issued.
    std::deque<std::function<void()>> pending_;
};

// The engine fixture base is where logger, log, records, wrote, loop, binder and debugMode used
// below come from.
struct BindingsTest : ::testing::Test, enginetest::HotkeyEngineWorld {
    FakeRegistrar registrar;
    // Counts runs of every action made by action(); all shortcuts in a test share the one counter.
    int runs = 0;
    HotkeyRegistrar::Action action() {
        return [this] { ++runs; };
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(BindingsTest, AShortcutFollowsItsViewAndItsHotkey) {
    QWidget view;
    GlobalShortcut* shortcut = globalShortcut(&view, kCtrlOptionK, "app.toggle", action(), registrar, logger);
    EXPECT_TRUE(registrar.take().empty());  // not shown yet

    view.show();
    EXPECT_EQ(registrar.take(), Calls{"register app.toggle ⌃⌥K"});
    // The register call is out but not completed, so isRegistered stays false until finishAll.
    EXPECT_FALSE(shortcut->isRegistered());
    registrar.finishAll();
    EXPECT_TRUE(shortcut->isRegistered());

    view.show();  // appearing again does nothing
    shortcut->setHotkey(kCtrlOptionK);  // nor does the same hotkey
    EXPECT_TRUE(registrar.take().empty());

    // A new hotkey unregisters the old one and then registers the new one under the same id.
    shortcut->setHotkey(kCtrlOptionJ);
    registrar.finishAll();
    EXPECT_EQ(registrar.take(), (Calls{"unregister app.toggle", "register app.toggle ⌃⌥J"}));

    // Clearing the hotkey gives one unregister and no new register.
    shortcut->setHotkey(std::nullopt);
    registrar.finishAll();
    EXPECT_EQ(registrar.take(), Calls{"unregister app.toggle"});

    shortcut->setHotkey(kCtrlOptionL);
    registrar.finishAll();
    // Hiding unregisters the ⌃⌥L registration, so nothing remains in registered.
    view.hide();
    registrar.finishAll();
    EXPECT_EQ(registrar.take(), (Calls{"register app.toggle ⌃⌥L", "unregister app.toggle"}));
    EXPECT_TRUE(registrar.registered.empty());
    EXPECT_TRUE(log->messages().empty());
}

TEST_F(BindingsTest, ARefusalIsOneErrorRecordAndTheNextAppearanceTriesAgain) {
    // Keyed by description, so any id that registers ⌃⌥K is refused.
    registrar.refusals.insert({kCtrlOptionK.description(), HotkeyError::hotkeyAlreadyRegistered("other")});
    QWidget view;
    view.show();
    // The view is already shown, so registration starts when the shortcut is created, not at a
    // later show.
    GlobalShortcut* shortcut = globalShortcut(&view, kCtrlOptionK, "app.toggle", action(), registrar, logger);
    registrar.finishAll();
    EXPECT_FALSE(shortcut->isRegistered());
    // One refusal yields exactly one record, at error level in the ui category, carrying the id
    // and the error's description.
    ASSERT_EQ(records().size(), 1u);
    const auto record = records()[0];
    EXPECT_EQ(record["message"], "GlobalHotkeyModifier failed to register hotkey");
    EXPECT_EQ(record["level"], "error");
    EXPECT_EQ(record["category"], "ui");
    EXPECT_EQ(record["metadata"]["id"], "app.toggle");
    EXPECT_EQ(record["metadata"]["error"], HotkeyError::hotkeyAlreadyRegistered("other").errorDescription());

    view.hide();
    EXPECT_EQ(registrar.take(), Calls{"register app.toggle ⌃⌥K"});  // the hiding called nothing

    // With refusals cleared, the next show retries; success adds no record, so the count stays
    // one.
    registrar.refusals.clear();
    view.show();
    registrar.finishAll();
    EXPECT_TRUE(shortcut->isRegistered());
    EXPECT_EQ(records().size(), 1u);
}

// Neither an absent hotkey nor a string that fails to parse registers or logs anything, even
// across a show and a hide.
TEST_F(BindingsTest, NoHotkeyRegistersAndLogsNothing) {
    QWidget view;
    globalShortcut(&view, std::nullopt, "a", action(), registrar, logger);
    globalShortcut(&view, std::string_view("cmd+nonsense+"), "b", action(), registrar, logger);
    view.show();
    view.hide();
    registrar.finishAll();
    EXPECT_TRUE(registrar.take().empty());
    EXPECT_TRUE(log->messages().empty());

    // A string that parses, ctrl+alt+k, becomes ⌃⌥K and registers on the next show.
    globalShortcut(&view, std::string_view("ctrl+alt+k"), "c", action(), registrar, logger);
    view.show();
    EXPECT_EQ(registrar.take(), Calls{"register c ⌃⌥K"});
}

// Each step waits for the one before; after each, what is wanted then is what happens next.
TEST_F(BindingsTest, StepsRunInOrderAndUndoWhatIsNoLongerWanted) {
    // during runs while the first registration is still queued; calls is the whole journal
    // expected after finishAll and left is what registered should hold.
    struct Case {
        const char* name;
        std::function<void(QWidget*&, GlobalShortcut*)> during;  // while the first registration is out
        Calls calls;
        std::map<std::string, Hotkey> left;
    };
    // A view that goes away or hides gets its pending registration undone once it lands; two quick
    // changes skip J and register only L; changing back, or hiding and showing again, adds no
    // calls at all.
    const Case cases[] = {
        {"the view goes away", [](QWidget*& view, GlobalShortcut*) { delete std::exchange(view, nullptr); },
         {"register id ⌃⌥K", "unregister id"}, {}},
        {"the view hides", [](QWidget*& view, GlobalShortcut*) { view->hide(); }, {"register id ⌃⌥K", "unregister id"}, {}},
        {"two quick changes", [](QWidget*&, GlobalShortcut* s) { s->setHotkey(kCtrlOptionJ); s->setHotkey(kCtrlOptionL); },
         {"register id ⌃⌥K", "unregister id", "register id ⌃⌥L"}, {{"id", kCtrlOptionL}}},
        {"a change and back", [](QWidget*&, GlobalShortcut* s) { s->setHotkey(kCtrlOptionJ); s->setHotkey(kCtrlOptionK); },
         {"register id ⌃⌥K"}, {{"id", kCtrlOptionK}}},
        {"hidden and shown again", [](QWidget*& view, GlobalShortcut*) { view->hide(); view->show(); },
         {"register id ⌃⌥K"}, {{"id", kCtrlOptionK}}},
    };
    // Each case gets a fresh fake and a heap view; view is passed by reference, so a case that
    // deletes it leaves nullptr and the delete below does nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registrar = FakeRegistrar();
        QWidget* view = new QWidget;
        view->show();
        GlobalShortcut* shortcut = globalShortcut(view, kCtrlOptionK, "id", action(), registrar, logger);
        c.during(view, shortcut);
        registrar.finishAll();
        EXPECT_EQ(registrar.take(), c.calls);
        EXPECT_EQ(registrar.registered, c.left);
        // Deleting the view and finishing again clears what the case left before the next case
        // replaces the fake.
        delete view;
        registrar.finishAll();
    }
}

TEST_F(BindingsTest, AnEditableHotkeyChecksConflictsWhenAsked) {
    const HotkeyConflict informational(kCtrlOptionK, ConflictType::commonApplication("Editor"), ConflictSeverity::informational,
                                       "Used by Editor");
    registrar.conflicts = {informational};
    // The third argument turns on the hotkey's own conflict check, so the listed conflict stops it
    // before any register call.
    GlobalHotkey checked("edit", kCtrlOptionK, true, action(), registrar, logger);
    std::vector<std::optional<GlobalHotkeyFailure>> outcomes;
    checked.registerHotkey([&](std::optional<GlobalHotkeyFailure> failure) { outcomes.push_back(failure); });
    // The failure arrives synchronously, with no finishAll, because the conflict check returns
    // before the registrar is called.
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0]);
    ASSERT_TRUE(std::holds_alternative<GlobalHotkeyError>(*outcomes[0]));
    EXPECT_EQ(describe(*outcomes[0]), "Used by Editor");
    EXPECT_EQ(checked.currentConflict(), informational);
    EXPECT_FALSE(checked.isActive());
    EXPECT_TRUE(registrar.take().empty());
    EXPECT_TRUE(log->messages().empty());  // the caller was told

    // Without its own check, the manager's refusal reaches the caller unchanged.
    registrar.refusals.insert({kCtrlOptionK.description(), HotkeyError::hotkeyAlreadyRegistered("other")});
    // false skips the check, so the same conflict list does not stop it, and the fake's refusal
    // reaches the callback as a HotkeyError.
    GlobalHotkey unchecked("edit2", kCtrlOptionK, false, action(), registrar, logger);
    unchecked.registerHotkey([&](std::optional<GlobalHotkeyFailure> failure) { outcomes.push_back(failure); });
    registrar.finishAll();
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_TRUE(outcomes[1] && std::holds_alternative<HotkeyError>(*outcomes[1]));
    EXPECT_EQ(std::get<HotkeyError>(*outcomes[1]).kind(), HotkeyError::Kind::hotkeyAlreadyRegistered);

    // No value: nothing to do, and that is a success.
    GlobalHotkey empty("edit3", std::nullopt, true, action(), registrar, logger);
    empty.registerHotkey([&](std::optional<GlobalHotkeyFailure> failure) { outcomes.push_back(failure); });
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[2]);
    bool unregistered = false;
    empty.unregister([&] { unregistered = true; });
    EXPECT_TRUE(unregistered);
    EXPECT_TRUE(registrar.take().size() == 1);  // only unchecked's register
}

// A write through binding() stores the value and starts registration, just as setValue does below.
TEST_F(BindingsTest, WritesReplaceTheRegistrationAndLogTheirFailures) {
    GlobalHotkey hotkey("edit", std::nullopt, false, action(), registrar, logger);
    hotkey.binding().set(kCtrlOptionK);
    EXPECT_EQ(hotkey.value(), kCtrlOptionK);
    registrar.finishAll();
    EXPECT_TRUE(hotkey.isActive());
    bool done = false;
    hotkey.registerHotkey([&](std::optional<GlobalHotkeyFailure> failure) { done = !failure; });
    EXPECT_TRUE(done);  // already registered: no second offer that would conflict with itself

    // Two writes before finishAll: J is never registered, and the journal still starts with the K
    // register, since nothing took it earlier.
    hotkey.setValue(kCtrlOptionJ);
    hotkey.setValue(kCtrlOptionL);
    registrar.finishAll();
    EXPECT_EQ(registrar.take(), (Calls{"register edit ⌃⌥K", "unregister edit", "register edit ⌃⌥L"}));

    // A refused write leaves the hotkey inactive and logs one record whose message names
    // GlobalHotkey rather than GlobalHotkeyModifier.
    registrar.refusals.insert({kCtrlOptionJ.description(), HotkeyError::hotkeyAlreadyRegistered("other")});
    hotkey.setValue(kCtrlOptionJ);
    registrar.finishAll();
    EXPECT_FALSE(hotkey.isActive());
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0]["message"], "GlobalHotkey failed to register hotkey");
    EXPECT_EQ(records()[0]["metadata"]["id"], "edit");

    // Clearing the value unregisters without logging, so the record count stays one.
    hotkey.setValue(std::nullopt);
    registrar.finishAll();
    EXPECT_EQ(hotkey.value(), std::nullopt);
    EXPECT_EQ(records().size(), 1u);
}

// "taken" holds ⌃⌥J before the shortcuts exist, so "second" is refused and logged while "first"
// registers; log->clear empties the log beforehand so wrote sees only the shortcuts' messages.
TEST_F(BindingsTest, TheManagerAsRegistrar) {
    HotkeyManager manager(loop, binder, debugMode);
    ManagerHotkeyRegistrar managerRegistrar(manager);
    manager.registerHotkey(HotkeyIdentifier("taken"), kCtrlOptionJ, [] {});
    log->clear();

    QWidget view;
    view.show();
    GlobalShortcut* first = globalShortcut(&view, kCtrlOptionK, "first", action(), managerRegistrar, logger);
    GlobalShortcut* second = globalShortcut(&view, kCtrlOptionJ, "second", action(), managerRegistrar, logger);
    // Registration through the manager completes only as the loop runs, so nothing is settled
    // until runUntilIdle.
    loop.runUntilIdle();
    EXPECT_TRUE(first->isRegistered());
    EXPECT_EQ(manager.hotkey(HotkeyIdentifier("first")), kCtrlOptionK);
    EXPECT_FALSE(second->isRegistered());
    EXPECT_TRUE(wrote("GlobalHotkeyModifier failed to register hotkey"));

    // The action runs as an item of the loop, not inside the press.
    binder.press(rawValue(KeyCode::k), 0x1800);  // control and option
    binder.release(rawValue(KeyCode::k), 0x1800);
    EXPECT_EQ(runs, 0);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);

    // Hiding unregisters through the manager, which again takes effect only once the loop runs.
    view.hide();
    loop.runUntilIdle();
    EXPECT_EQ(manager.hotkey(HotkeyIdentifier("first")), std::nullopt);
}
