/*
 * Tests the Advanced tab: the trigger key and hold mode menus, the include-shift switch, the tap
 * timing stepper and its bounds, the profile export and import buttons, and the debug-logging
 * notice that follows the engine's key-recording state. The fixture grants permissions, launches,
 * requires a running engine, then builds a ProfileTransfer over the fixture's dialogs, files and
 * toasts, and the tab over the model and that transfer. An edit from the tab writes the model's
 * configuration, pushes it into the engine and persists it, and tests read the stored JSON back to
 * check the persisted form. A wrapper engine at the end lets one test set the key-recording state
 * by hand.
 */
#include "SettingsFixture.h"

#include "Orvane/Settings/AdvancedTab.h"

#include <gtest/gtest.h>

#include <QMenu>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;

namespace {

class AdvancedTabTest : public SettingsFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test runs against a stopped
    // engine.
    void SetUp() override {
        grantPermissions();
        launchAndSettle();
        ASSERT_TRUE(model->engineRunning().get());
        theme(root);
        profiles = std::make_unique<ProfileTransfer>(*model, dialogs, files, toasts);
        tab = new AdvancedTab(*model, *profiles, &root);
    }

    // Gives each menu action's title, with " *" when it is checked. An action that is not a
    // MenuSelectorEntry shows as "?" so it still appears in the compared list.
    std::vector<std::string> menuTitles(settingskitui::SettingsMenuSelector* selector) {
        std::vector<std::string> titles;
        for (QAction* action : selector->menu()->actions()) {
            auto* entry = qobject_cast<settingskitui::MenuSelectorEntry*>(action);
            titles.push_back(entry ? entry->look().title.text + (entry->look().checked ? " *" : "") : "?");
        }
        return titles;
    }
    // Triggers the first entry whose title matches exactly; if none matches, records a non-fatal
    // failure and leaves the selection as it was.
    void choose(settingskitui::SettingsMenuSelector* selector, const std::string& title) {
        for (QAction* action : selector->menu()->actions()) {
            auto* entry = qobject_cast<settingskitui::MenuSelectorEntry*>(action);
            if (entry && entry->look().title.text == title) return entry->trigger();
        }
        ADD_FAILURE() << "no entry " << title;
    }
    // Another remapper starts: an engine sync from here on would stop the engine.
    void startKarabiner() { workspace.running.push_back({"org.pqrs.Karabiner-Elements", "Karabiner-Elements", 7}); }
    // Parses the persisted JSON so checks see what was saved, not only the in-memory
    // configuration.
    RemapConfiguration stored() { return RemapConfiguration::fromJsonText(storedJSON()); }

    // Declared before root, so it is destroyed after root, and root deletes the tab that refers to
    // it.
    std::unique_ptr<ProfileTransfer> profiles;
    QWidget root;
    AdvancedTab* tab = nullptr;
};

// The " *" marks the current choices (Caps Lock and Inject + Layer). The label functions return an
// unmatched name unchanged, so "RightOption" and "layer" come back as given.
TEST_F(AdvancedTabTest, TriggerMenuListsTheTwelveTriggersInTableOrder) {
    EXPECT_EQ(menuTitles(tab->triggerKeySelector()),
              (std::vector<std::string>{"Caps Lock *", "Left Ctrl", "Left Shift", "Left Alt", "Left Super", "Right Ctrl",
                                        "Right Shift", "Right Alt", "Right Super", "Tab", "Esc", "Space"}));
    EXPECT_EQ(menuTitles(tab->holdModeSelector()),
              (std::vector<std::string>{"Inject Modifiers", "Activate Layer", "Inject + Layer *"}));
    // Names are matched exactly; anything else is shown as it is.
    EXPECT_EQ(triggerKeyLabel("RightOption"), "RightOption");
    EXPECT_EQ(holdModeLabel("layer"), "layer");
}

// The shown title falls back to Caps Lock for a name that is no trigger and matches "RIGHTOPTION"
// to Right Alt regardless of case. In every case the stored name stays exactly as written.
TEST_F(AdvancedTabTest, AStoredNameThatIsNoTriggerShowsCapsWithoutRewritingIt) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{"a", "Caps Lock"}, Case{"nonsense", "Caps Lock"}, Case{"capslock", "Caps Lock"},
                          Case{"RIGHTOPTION", "Right Alt"}, Case{"space", "Space"}}) {
        SCOPED_TRACE(c.stored);
        model->editConfiguration([&](RemapConfiguration& config) { config.triggerKeyName = c.stored; });
        EXPECT_EQ(tab->triggerKeySelector()->shownTitle().toStdString(), c.shown);
        EXPECT_EQ(model->remapConfiguration().triggerKeyName, c.stored);
    }
}

// The conflict starts first, so an engine sync during any edit would stop the engine. Each edit is
// then checked in the model, the engine and storage: Right Super stores "rightcommand", the switch
// goes from on to off, and one stepUp takes 200 to 210.
TEST_F(AdvancedTabTest, EveryEditIsPushedAndPersistedButNeverSyncsTheEngine) {
    startKarabiner();
    choose(tab->triggerKeySelector(), "Right Super");
    EXPECT_EQ(model->remapConfiguration().triggerKeyName, "rightcommand");
    EXPECT_EQ(model->remapEngine().configuration().trigger.key, hotkeykit::KeyCode::rightCommand);
    EXPECT_EQ(stored().triggerKeyName, "rightcommand");

    choose(tab->holdModeSelector(), "Activate Layer");
    EXPECT_EQ(model->remapEngine().configuration().holdMode, OrvaneHoldMode::activateLayer);
    EXPECT_EQ(stored().holdMode, OrvaneHoldMode::activateLayer);

    tab->includeShiftSwitch()->click();
    EXPECT_FALSE(model->remapEngine().configuration().includeShiftInOrvaneModifiers);
    EXPECT_FALSE(stored().includeShiftInOrvaneModifiers);
    EXPECT_FALSE(tab->includeShiftSwitch()->look().knobPosition);

    tab->tapTimingStepper()->stepUp();
    EXPECT_EQ(model->remapEngine().configuration().dualRoleThresholdMs, 210);
    EXPECT_EQ(stored().dualRoleThresholdMs, 210);

    // The engine kept running although another remapper now runs: nothing synced it.
    EXPECT_TRUE(model->engineRunning().get());
}

// Unknown trigger names, unknown hold modes and empty strings set through the bindings leave the
// stored JSON identical and keep capslock and injectAndLayer.
TEST_F(AdvancedTabTest, UnknownChoicesChangeNothing) {
    const std::string before = storedJSON();
    for (const char* name : {"a", "nonsense", "f5", ""}) tab->triggerKeyBinding().set(name);
    for (const char* option : {"layer", "InjectModifiers", ""}) tab->holdModeBinding().set(option);
    EXPECT_EQ(storedJSON(), before);
    EXPECT_EQ(model->remapConfiguration().triggerKeyName, "capslock");
    EXPECT_EQ(model->remapConfiguration().holdMode, OrvaneHoldMode::injectAndLayer);
}

// Values are clamped to 100..350 (95→100, 400→350, -5→100). Each write is absolute, so a case does
// not depend on the one before it.
TEST_F(AdvancedTabTest, TapTimingStaysWithinItsBounds) {
    struct Case {
        int written;
        int stored;
    };
    for (const Case& c : {Case{95, 100}, Case{400, 350}, Case{200, 200}, Case{-5, 100}, Case{350, 350}}) {
        SCOPED_TRACE(c.written);
        tab->tapTimingBinding().set(c.written);
        EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, c.stored);
        EXPECT_EQ(stored().dualRoleThresholdMs, c.stored);
        EXPECT_EQ(model->remapEngine().configuration().dualRoleThresholdMs, c.stored);
    }
    // The stepper itself goes no further than its ends, in steps of 10.
    tab->tapTimingStepper()->stepUp();
    EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, 350);
    tab->tapTimingBinding().set(100);
    tab->tapTimingStepper()->stepDown();
    EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, 100);
    tab->tapTimingStepper()->stepUp();
    EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, 110);
    EXPECT_EQ(tab->tapTimingStepper()->look().value.text, "110 ms") << "the value with its unit";
    // Changed elsewhere (an imported profile), the value a reader hears follows.
    model->editConfiguration([](RemapConfiguration& c) { c.dualRoleThresholdMs = 250; });
    // The accessible description changes only after the loop runs, so the tab applies an outside
    // edit through the main loop.
    loop.runUntilIdle();
    EXPECT_EQ(tab->tapTimingStepper()->accessibleDescription().toStdString(), "250 ms");
}

// With no answer set on the dialogs, each button shows exactly one dialog of its own kind.
TEST_F(AdvancedTabTest, ProfileButtonsRunTheTransfers) {
    dialogs.answer = std::nullopt;
    tab->exportButton()->click();
    tab->importButton()->click();
    EXPECT_EQ(dialogs.saveShown.size(), 1u);
    EXPECT_EQ(dialogs.openShown.size(), 1u);
}

// A notice appears only when logging is enabled and recording is asking or refused. rfind(prefix,
// 0) == 0 is a starts-with test.
TEST(DebugLogNotice, SaysWhyNoKeyIsRecordedOnlyWhileDebugLoggingWaitsForTheUser) {
    const struct {
        bool enabled;
        KeyRecording recording;
        const char* startsWith;
    } cases[] = {
        {false, KeyRecording::refused, nullptr},
        {true, KeyRecording::off, nullptr},
        {true, KeyRecording::allowed, nullptr},
        {true, KeyRecording::asking, "Debug logging records every key you type, so your desktop asks"},
        {true, KeyRecording::refused, "Debug logging is on but records no key"},
    };
    for (const auto& c : cases) {
        auto notice = debugLogNotice(c.enabled, c.recording);
        if (!c.startsWith) {
            EXPECT_EQ(notice, std::nullopt) << int(c.recording);
        } else {
            ASSERT_TRUE(notice) << int(c.recording);
            EXPECT_EQ(notice->rfind(c.startsWith, 0), 0u) << *notice;
        }
    }
}

// The engine as the input service's client tells it: debug lines wait for the user's yes.
class ConsentSeekingEngine final : public RemapEngineControl {
public:
    // Owns the wrapped engine and forwards to it the calls it does not handle itself.
    explicit ConsentSeekingEngine(std::unique_ptr<RemapEngineControl> engine) : engine_(std::move(engine)) {}
    void start() override { engine_->start(); }
    void stop() override { engine_->stop(); }
    // Turning debug logging on while recording is off moves to asking before the update is
    // forwarded, so observers see asking within the same call.
    void update(RemapEngineConfiguration configuration) override {
        if (configuration.debugLoggingEnabled && recording == KeyRecording::off) tell(KeyRecording::asking);
        engine_->update(std::move(configuration));
    }
    bool isRunning() const override { return engine_->isRunning(); }
    void setRunningObserver(std::function<void(bool)> observer) override { engine_->setRunningObserver(std::move(observer)); }
    const RemapEngineConfiguration& configuration() const override { return engine_->configuration(); }
    std::uint64_t configurationGeneration() const override { return engine_->configurationGeneration(); }
    // Reports no unremapped keyboards and drops that observer, so only the key-recording state
    // varies here.
    std::vector<std::string> keyboardsNotRemapped() const override { return {}; }
    void setKeyboardsNotRemappedObserver(std::function<void()>) override {}
    KeyRecording keyRecording() const override { return recording; }
    // Keeps a single observer; a later call replaces the earlier one.
    void setKeyRecordingObserver(std::function<void()> observer) override { observer_ = std::move(observer); }
    // Counts each request and moves to asking, which lets the test check that the tab's button
    // reached the engine.
    void askToRecordKeysAgain() override {
        ++askedAgain;
        tell(KeyRecording::asking);
    }
    // Sets the state before notifying, so an observer that reads keyRecording() sees the new
    // value.
    void tell(KeyRecording now) {
        recording = now;
        if (observer_) observer_();
    }

    KeyRecording recording = KeyRecording::off;
    int askedAgain = 0;

private:
    std::unique_ptr<RemapEngineControl> engine_;
    std::function<void()> observer_;
};

// The model is built by hand so its engine factory can wrap the local engine and keep a raw
// pointer to the wrapper. That pointer stays valid while the model owns the engine. The factory
// may run on the loop, so the null check comes after runUntilIdle.
TEST_F(SettingsFixture, TheAdvancedTabSaysWhyDebugLoggingRecordsNoKeyAndAsksAgainOnRequest) {
    grantPermissions();
    ConsentSeekingEngine* engine = nullptr;
    auto local = localEngine(RemapEngineServices{loop, session, hid, locks, workspace, engineLog, *debugSink});
    model = std::make_unique<OrvaneAppModel>(OrvaneAppServices{
        defaults, trust, loginItems, workspace, loop, environment, output,
        [this]() -> hotkeykit::HotkeyManager& { return hotkeys; }, updates,
        [&]() -> std::unique_ptr<RemapEngineControl> {
            auto made = std::make_unique<ConsentSeekingEngine>(local());
            engine = made.get();
            return made;
        },
        &desktopFrontmost});
    loop.runUntilIdle();
    ASSERT_NE(engine, nullptr);
    QWidget root;
    theme(root);
    ProfileTransfer profiles(*model, dialogs, files, toasts);
    auto* tab = new AdvancedTab(*model, profiles, &root);
    EXPECT_TRUE(tab->debugLogGroup()->isHidden()) << "nothing to say while debug logging is off";

    // editConfiguration alone does not sync the engine, so applyConfigurationToEngine is what
    // reaches update() and moves recording to asking.
    model->editConfiguration([](RemapConfiguration& c) { c.debugLoggingEnabled = true; });
    model->applyConfigurationToEngine();
    EXPECT_FALSE(tab->debugLogGroup()->isHidden());
    EXPECT_EQ(tab->debugLogNoticeLabel()->text().toStdString(), *debugLogNotice(true, KeyRecording::asking));
    EXPECT_TRUE(tab->allowKeyRecordingButton()->isHidden()) << "the desktop is asking already";

    // When the state is refused, the allow button appears with an accessible name, and one click
    // asks the engine once.
    engine->tell(KeyRecording::refused);
    EXPECT_EQ(tab->debugLogNoticeLabel()->text().toStdString(), *debugLogNotice(true, KeyRecording::refused));
    ASSERT_FALSE(tab->allowKeyRecordingButton()->isHidden());
    EXPECT_FALSE(tab->allowKeyRecordingButton()->accessibleName().isEmpty());
    tab->allowKeyRecordingButton()->click();
    EXPECT_EQ(engine->askedAgain, 1);

    // When recording is allowed, the group hides and the label text is cleared along with it.
    engine->tell(KeyRecording::allowed);
    EXPECT_TRUE(tab->debugLogGroup()->isHidden());
    EXPECT_TRUE(tab->debugLogNoticeLabel()->text().isEmpty()) << "no stale words behind a hidden group";
}

}  // namespace
