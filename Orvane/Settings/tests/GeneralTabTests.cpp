/*
 * Tests the General tab: the conflict badge beside the master switch, the master switch writing,
 * syncing and persisting, the shortcut recorder storing, clearing and refusing toggle shortcuts,
 * the permission badges, launch-at-login with its errors, and the onboarding button. The fixture
 * grants permissions, launches, then builds the tab on a themed root and shows it. Shortcut tests
 * check both the string stored under "toggleOrvaneHotkey" and the hotkey registered in the
 * fixture's manager under the model's toggle identifier.
 */
#include "SettingsFixture.h"

#include "Orvane/Settings/GeneralTab.h"
#include "Platform/EventFlags.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;
using hotkeykit::Hotkey;
using hotkeykit::KeyCode;
using hotkeykit::ModifierSet;

namespace {

class GeneralTabTest : public SettingsFixture {
protected:
    void SetUp() override {
        grantPermissions();
        launchAndSettle();
        theme(root);
        tab = new GeneralTab(services(), &root);
        root.show();
    }

    // The user clicks the recorder and presses `key` with `flags` held.
    void record(KeyCode key, platform::EventFlags flags) {
        // Sends one keyDown with the key's raw code and the flags, then runs the loop so the
        // model's storing and registering finish before any check.
        tab->recorder()->startRecording();
        tab->recorder()->handleKeyEvent({hotkeykit::HotkeyKeyEvent::Type::keyDown, hotkeykit::rawValue(key), flags});
        loop.runUntilIdle();
    }
    std::string badgeText(settingskitui::SettingsStatusBadge* badge) {
        // Returns "(none)" for a null badge, so a missing badge fails with readable text.
        return badge ? badge->badge()->look().label.text : "(none)";
    }
    // The colour the badge is tinted with: its fill's, whatever the fill's opacity.
    static componentkit::Color badgeTint(settingskitui::SettingsStatusBadge* badge) {
        // Rebuilds the colour from its red, green and blue parts, dropping the fill's opacity
        // before it is compared with system colours. The fill is dereferenced unchecked, so it
        // must be a colour fill.
        const componentkit::Color fill = *badge->badge()->look().capsule.fill->color();
        return componentkit::Color::rgb(fill.red(), fill.green(), fill.blue());
    }
    // Returns nullopt when nothing is registered under the toggle identifier.
    std::optional<Hotkey> registered() { return hotkeys.hotkey(OrvaneAppModel::kToggleHotkeyIdentifier); }

    QWidget root;
    GeneralTab* tab = nullptr;
};

TEST_F(GeneralTabTest, AConflictingRemapperShowsItsBadgeBesideTheSwitch) {
    EXPECT_EQ(tab->conflictBadge(), nullptr);
    workspace.running.push_back({"org.pqrs.Karabiner-Elements", "Karabiner-Elements", 7});
    // The badge follows the workspace only on redraw(); it is created when a conflict is seen and
    // removed again once none is.
    tab->redraw();
    ASSERT_NE(tab->conflictBadge(), nullptr);
    EXPECT_EQ(badgeText(tab->conflictBadge()), "Karabiner Detected");
    EXPECT_EQ(badgeTint(tab->conflictBadge()), componentkit::Color::systemOrange());
    EXPECT_TRUE(tab->conflictBadge()->isVisibleTo(&root));
    workspace.running.clear();
    tab->redraw();
    EXPECT_EQ(tab->conflictBadge(), nullptr);
}

TEST_F(GeneralTabTest, MasterSwitchWritesSyncsAndPersistsEvenWhenUnchanged) {
    ASSERT_TRUE(model->engineRunning().get());
    // One click turns the remapper off, stops the engine and persists the change.
    tab->masterSwitch()->click();
    EXPECT_FALSE(model->remapConfiguration().remapperEnabled);
    EXPECT_FALSE(model->engineRunning().get());
    EXPECT_FALSE(RemapConfiguration::fromJsonText(storedJSON()).remapperEnabled);

    // Setting the value it has still syncs: a permission granted meanwhile now counts.
    model->setRemapperEnabled(true);
    trust = {};
    model->permissionManager().refresh();
    tab->remapperEnabledBinding().set(true);
    EXPECT_FALSE(model->engineRunning().get());
}

TEST_F(GeneralTabTest, RecordingStoresTheShortcutAndClearRemovesIt) {
    EXPECT_EQ(tab->recorder()->displayText(), "Click to set");
    EXPECT_FALSE(tab->clearButton()->isVisibleTo(&root));

    // Ctrl with the option flag is stored as "Ctrl+Option+K" and registered with the same two
    // modifiers.
    record(KeyCode::k, platform::eventflags::control | platform::eventflags::option);
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Option+K");
    EXPECT_EQ(registered(), (Hotkey{KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option}}));
    EXPECT_TRUE(tab->clearButton()->isVisibleTo(&root));
    EXPECT_FALSE(tab->shortcutErrorLabel()->isVisibleTo(&root));

    // Cleared from the keyboard, the focus stays on the field, not on what follows Clear.
    QApplication::setActiveWindow(&root);
    tab->clearButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tab->clearButton(), Qt::Key_Space);
    loop.runUntilIdle();
    QApplication::processEvents();
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "");
    EXPECT_FALSE(registered());
    EXPECT_EQ(tab->recorder()->displayText(), "Click to set");
    EXPECT_FALSE(tab->clearButton()->isVisibleTo(&root));
    EXPECT_EQ(QApplication::focusWidget(), tab->recorder());
}

// A key alone is not taken, and the field says what it waits for while it keeps recording.
TEST_F(GeneralTabTest, APlainLetterIsNotTakenAndTheFieldSaysWhy) {
    tab->recorder()->startRecording();
    // With no modifier flags, the key is not taken. The recorder keeps recording and exposes its
    // hint as both display text and accessible description. value_or covers a missing key.
    tab->recorder()->handleKeyEvent({hotkeykit::HotkeyKeyEvent::Type::keyDown, hotkeykit::rawValue(KeyCode::k), 0});
    loop.runUntilIdle();
    EXPECT_TRUE(tab->recorder()->isRecording());
    EXPECT_EQ(tab->recorder()->displayText(), "Hold Ctrl, Alt or Super with the key");
    EXPECT_EQ(tab->recorder()->accessibleDescription(), "Hold Ctrl, Alt or Super with the key");
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey").value_or(""), "");
}

TEST_F(GeneralTabTest, ARefusedShortcutIsNotSavedAndSaysTheModelsReason) {
    struct Case {
        const char* why;
        KeyCode key;
        platform::EventFlags flags;
        const char* reasonContains;
    };
    const Case cases[] = {
        {"would not read back", KeyCode::pageUp, platform::eventflags::control | platform::eventflags::option,
         "would not be read back"},
        {"could spell text", KeyCode::k, platform::eventflags::shift, "could spell text"},
        {"kept by the desktop", KeyCode::t, platform::eventflags::control | platform::eventflags::option,
         "The shortcut Ctrl+Alt+T cannot be the toggle shortcut: the desktop keeps it for Launch Terminal."},
    };
    QApplication::setActiveWindow(&root);
    auto* recorder = tab->recorder();
    // Each case first stores Ctrl+Option+K, then tries the refused shortcut. The model refuses it
    // before registration, so the registration error stays empty and the stored and registered
    // shortcut is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        record(KeyCode::k, platform::eventflags::control | platform::eventflags::option);
        const std::string stored = *defaults.string("toggleOrvaneHotkey");
        const std::string shown = tab->recorder()->displayText();

        recorder->setFocus(Qt::TabFocusReason);
        record(c.key, c.flags);
        QApplication::processEvents();
        // The same field keeps the focus and its place, and a reader on it hears why.
        EXPECT_EQ(tab->recorder(), recorder);
        EXPECT_EQ(QApplication::focusWidget(), recorder);
        EXPECT_EQ(recorder->accessibleDescription(), tab->shortcutErrorLabel()->text());
        EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), stored);
        EXPECT_EQ(registered(), (Hotkey{KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option}}));
        ASSERT_TRUE(tab->shortcutErrorLabel()->isVisibleTo(&root));
        const std::string reason = tab->shortcutErrorLabel()->text().toStdString();
        EXPECT_NE(reason.find(c.reasonContains), std::string::npos) << reason;
        EXPECT_EQ(model->toggleHotkeyRegistrationError().get(), std::nullopt) << "nothing reached the service";
        // The recorder shows the shortcut that is stored, not the refused one.
        EXPECT_EQ(tab->recorder()->displayText(), shown);

        // The next shortcut that is stored takes the message away.
        record(KeyCode::j, platform::eventflags::command | platform::eventflags::shift);
        EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Shift+Cmd+J");
        EXPECT_FALSE(tab->shortcutErrorLabel()->isVisibleTo(&root));
        EXPECT_EQ(recorder->accessibleDescription().toStdString(), recorder->displayText());
    }
}

TEST_F(GeneralTabTest, AShortcutThatCannotBeRegisteredShowsWhyWhereItIsSet) {
    // When the binder refuses, the shortcut is still stored but not registered, and the label
    // shows the model's registration error word for word.
    binder.refuseBinds = platform::kHotkeyExistsStatus;
    record(KeyCode::k, platform::eventflags::control | platform::eventflags::option);
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Option+K");
    EXPECT_FALSE(registered());
    ASSERT_TRUE(tab->shortcutErrorLabel()->isVisibleTo(&root));
    EXPECT_EQ(tab->shortcutErrorLabel()->text().toStdString(), *model->toggleHotkeyRegistrationError().get());
    EXPECT_TRUE(tab->shortcutErrorLabel()->text().contains("taken by another application"));

    // Once binds are allowed again, the next recorded shortcut registers and the error hides.
    binder.refuseBinds.reset();
    record(KeyCode::j, platform::eventflags::control | platform::eventflags::option);
    EXPECT_TRUE(registered());
    EXPECT_FALSE(tab->shortcutErrorLabel()->isVisibleTo(&root));
}

TEST_F(GeneralTabTest, PermissionRowsShowWhetherEachPermissionIsHeld) {
    struct Case {
        bool posting, reading;
        const char* accessibility;
        const char* inputMonitoring;
    };
    // Posting trust drives the Accessibility badge and keyboard reading drives the Input
    // Monitoring badge. Granted is tinted green and Not Granted orange.
    for (const Case& c : {Case{true, true, "Granted", "Granted"}, Case{false, true, "Not Granted", "Granted"},
                          Case{true, false, "Granted", "Not Granted"}, Case{false, false, "Not Granted", "Not Granted"}}) {
        SCOPED_TRACE(std::string(c.accessibility) + " / " + c.inputMonitoring);
        trust.postingTrusted = c.posting;
        trust.keyboardReadable = c.reading;
        model->permissionManager().refresh();
        loop.runUntilIdle();
        EXPECT_EQ(badgeText(tab->accessibilityBadge()), c.accessibility);
        EXPECT_EQ(badgeText(tab->inputMonitoringBadge()), c.inputMonitoring);
        EXPECT_EQ(badgeTint(tab->accessibilityBadge()), permissionBadge(c.posting).tint);
    }
    EXPECT_EQ(permissionBadge(true), (PermissionBadge{"Granted", componentkit::Color::systemGreen()}));
    EXPECT_EQ(permissionBadge(false), (PermissionBadge{"Not Granted", componentkit::Color::systemOrange()}));
}

TEST_F(GeneralTabTest, LaunchAtLoginShowsTheServicesStatusAndItsLastError) {
    EXPECT_FALSE(tab->launchAtLoginErrorRow()->isVisibleTo(&root));
    // A failed register shows the service's message and leaves the binding off. The next
    // successful click hides the error row, and both attempts reach the service as "register".
    loginItems.registerError = platform::LoginItemError{"The autostart folder is not writable."};
    tab->launchAtLoginSwitch()->click();
    loop.runUntilIdle();
    EXPECT_TRUE(tab->launchAtLoginErrorRow()->isVisibleTo(&root));
    EXPECT_EQ(tab->launchAtLoginErrorLabel()->text(), "The autostart folder is not writable.");
    EXPECT_FALSE(tab->launchAtLoginBinding().get());

    loginItems.registerError.reset();
    tab->launchAtLoginSwitch()->click();
    loop.runUntilIdle();
    EXPECT_FALSE(tab->launchAtLoginErrorRow()->isVisibleTo(&root));
    EXPECT_TRUE(tab->launchAtLoginBinding().get());
    EXPECT_EQ(loginItems.calls, (std::vector<std::string>{"register", "register"}));

    // A registration waiting for approval leaves the switch off, with no error.
    loginItems.currentStatus = platform::LoginItemStatus::requiresApproval;
    model->refreshLaunchAtLoginStatus();
    loop.runUntilIdle();
    EXPECT_FALSE(tab->launchAtLoginBinding().get());
    EXPECT_EQ(tab->launchAtLoginSwitch()->knobPosition(), 0);
    EXPECT_FALSE(tab->launchAtLoginErrorRow()->isVisibleTo(&root));
}

TEST_F(GeneralTabTest, OpenOnboardingStartsAFreshSessionThenOpensTheWindow) {
    // The click makes a new onboarding session before opening the window, so the window opens with
    // the new id, not the old one.
    const platform::Uuid before = model->onboardingSessionID().get();
    tab->onboardingButton()->click();
    ASSERT_EQ(openedWindows.size(), 1u);
    EXPECT_EQ(openedWindows[0].id, "onboarding");
    EXPECT_NE(openedWindows[0].sessionAtOpening, before);
    EXPECT_EQ(openedWindows[0].sessionAtOpening, model->onboardingSessionID().get());
}

}  // namespace
