/*
 * Exercises the model's toggle shortcut from storage to registration. Text in the defaults is
 * parsed at launch, setToggleHotkey stores a shortcut and queues its registration, and pressing
 * the bound combination flips whether the remapper is enabled. Registration happens on a later
 * turn of the virtual loop, so tests run the loop until idle before reading the registry.
 * setToggleHotkey returns an error only for shortcuts refused before saving; a bind that fails
 * later shows as one printed line and through the registration-error value.
 */
#include "ModelFixture.h"

#include "HotkeyKit/ShortcutParser.h"

using namespace orvane;
using orvane::testing::ModelFixture;
using hotkeykit::Hotkey;
using hotkeykit::KeyCode;
using hotkeykit::ModifierSet;

namespace {

const Hotkey kControlOptionK{KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option}};
const Hotkey kCommandShiftT{KeyCode::t, ModifierSet{ModifierSet::command, ModifierSet::shift}};

class ToggleHotkeyTest : public ModelFixture {
protected:
    // Empty while nothing is registered under the toggle identifier.
    std::optional<Hotkey> registered() { return hotkeys.hotkey(OrvaneAppModel::kToggleHotkeyIdentifier); }
    // The user presses the registered combination.
    void pressToggle() {
        // Exactly one binding must exist, so the press can only reach the toggle. Releasing and
        // then running the loop let the tap complete and the model act on it.
        ASSERT_EQ(binder.bindings().size(), 1u);
        auto binding = binder.bindings().front();
        ASSERT_TRUE(binder.press(binding.keyCode, binding.modifiers));
        binder.release(binding.keyCode, binding.modifiers);
        loop.runUntilIdle();
    }
};

}  // namespace

TEST_F(ToggleHotkeyTest, StoredShortcutIsRegisteredAfterStartUpAsATap) {
    // Surrounding spaces, a trailing newline and lower case still parse to the same shortcut.
    defaults.set("toggleOrvaneHotkey", std::string("  ctrl+option+k\n"));
    auto& m = launch();
    EXPECT_FALSE(registered()) << "registration waits for a later turn of the loop";
    loop.runUntilIdle();
    EXPECT_EQ(registered(), kControlOptionK);
    EXPECT_EQ(m.storedToggleHotkey(), kControlOptionK);
    // The stored form has no behaviour, so the shortcut always comes back as a tap.
    EXPECT_EQ(m.storedToggleHotkey()->behavior, hotkeykit::HotkeyBehavior::tap());
}

TEST_F(ToggleHotkeyTest, UnreadableStoredTextRegistersNothingAndPrintsNothing) {
    defaults.set("toggleOrvaneHotkey", std::string("Ctrl+Banana"));
    auto& m = launchAndSettle();
    EXPECT_FALSE(m.storedToggleHotkey());
    EXPECT_FALSE(registered());
    EXPECT_TRUE(output.lines().empty());
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Banana") << "the text stays until the user changes it";
}

TEST_F(ToggleHotkeyTest, PressingTwiceRestoresTheSwitchAndPersistsEachTime) {
    auto& m = launchAndSettle();
    // A missing error means the shortcut was accepted and stored; its registration still waits for
    // the loop.
    ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
    loop.runUntilIdle();
    pressToggle();
    EXPECT_FALSE(m.remapConfiguration().remapperEnabled);
    // Each press stores the configuration at once, so the saved JSON equals the in-memory one
    // after either press.
    EXPECT_EQ(storedJSON(), m.remapConfiguration().jsonText());
    pressToggle();
    EXPECT_TRUE(m.remapConfiguration().remapperEnabled);
    EXPECT_EQ(storedJSON(), m.remapConfiguration().jsonText());
    EXPECT_FALSE(m.remapEngine().isRunning()) << "a permission is missing both times";
}

TEST_F(ToggleHotkeyTest, StoresOnlyKeysAndModifiersAndRegistersATap) {
    auto& m = launchAndSettle();
    Hotkey held{KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option},
                hotkeykit::HotkeyBehavior::holdAndRelease()};
    ASSERT_FALSE(m.setToggleHotkey(held));
    // The hold-and-release behaviour is dropped: only keys and modifiers reach the stored text,
    // and the registration checked below is a tap.
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Option+K");
    loop.runUntilIdle();
    auto registration = hotkeys.registry().registration(kControlOptionK);
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->action.kind, hotkeykit::HotkeyAction::Kind::tap);
}

TEST_F(ToggleHotkeyTest, OnlyShortcutsThatReadBackAreStored) {
    auto& m = launchAndSettle();
    // Page keys, Fn and the keypad's full stop have not read back from their text.
    const Hotkey candidates[] = {
        {KeyCode::pageUp, ModifierSet{ModifierSet::control, ModifierSet::option}},
        {KeyCode::pageDown, ModifierSet::command},
        {KeyCode::k, ModifierSet{ModifierSet::function, ModifierSet::control}},
        {KeyCode::keypadDecimal, ModifierSet::control},
        kCommandShiftT,
    };
    for (const auto& hotkey : candidates) {
        // Each round starts from a registered, stored Ctrl+Option+K, so a refused candidate can be
        // seen to leave that text and registration untouched.
        ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
        loop.runUntilIdle();
        auto text = hotkey.displayString();
        auto readBack = hotkeykit::HotkeyParser::parseShortcut(text);
        // A candidate must be accepted exactly when its display string parses back to an equal
        // hotkey; otherwise the error must quote that display string.
        bool readsBack = readBack && *readBack == hotkey;

        auto error = m.setToggleHotkey(hotkey);
        loop.runUntilIdle();
        if (readsBack) {
            EXPECT_FALSE(error) << text;
            EXPECT_EQ(registered(), hotkey) << text;
            continue;
        }
        ASSERT_TRUE(error) << text;
        EXPECT_NE(error->localizedDescription.find(text), std::string::npos) << error->localizedDescription;
        EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Option+K") << "nothing stored for " << text;
        EXPECT_EQ(registered(), kControlOptionK) << "nothing registered for " << text;
    }
}

TEST_F(ToggleHotkeyTest, RegistrationsRunOneAfterAnotherAndTheLatestWins) {
    auto& m = launchAndSettle();
    ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
    // Two sets before the loop runs queue two registrations. After both run, only the latter is
    // registered and a single binding exists, so the earlier one was replaced rather than kept.
    ASSERT_FALSE(m.setToggleHotkey(kCommandShiftT));
    loop.runUntilIdle();
    EXPECT_EQ(registered(), kCommandShiftT);
    EXPECT_EQ(m.storedToggleHotkey(), kCommandShiftT);
    EXPECT_EQ(binder.bindings().size(), 1u);

    ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
    // Clearing right after a queued set wins too: the stored text becomes empty and no binding
    // remains.
    ASSERT_FALSE(m.setToggleHotkey(std::nullopt));
    loop.runUntilIdle();
    EXPECT_FALSE(registered());
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "");
    EXPECT_TRUE(binder.bindings().empty());
}

TEST_F(ToggleHotkeyTest, FailedRegistrationPrintsExactlyOneLine) {
    auto& m = launchAndSettle();
    // The binder refuses with the already-exists status, so setToggleHotkey still succeeds and the
    // failure shows only when the queued registration runs.
    binder.refuseBinds = platform::kHotkeyExistsStatus;
    ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
    loop.runUntilIdle();
    auto lines = output.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The single line starts with the fixed prefix, carries a reason after it and contains no
    // newline.
    EXPECT_EQ(lines[0].rfind("[Orvane] Failed to register toggle hotkey: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("[Orvane] Failed to register toggle hotkey: ").size());
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_FALSE(registered());
    EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), "Ctrl+Option+K") << "the stored text stays";
}

TEST_F(ToggleHotkeyTest, AShortcutThatCannotBeRegisteredSaysWhyUntilOneCan) {
    auto& m = launchAndSettle();
    EXPECT_EQ(m.toggleHotkeyRegistrationError().get(), std::nullopt);
    // The cases run in order against one model. The error appears on a refused bind, clears when
    // the same shortcut binds, returns for a different refused one, and clears when the shortcut
    // is removed.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::optional<hotkeykit::Hotkey> hotkey;
        const char* error;
    } cases[] = {
        {"held by another program", [&] { binder.refuseBinds = platform::kHotkeyExistsStatus; }, kControlOptionK,
         "The shortcut Ctrl+Alt+K is saved but does not work: System error (0): Failed to register hotkey. "
         "Status: -9878: The combination is taken by another application. Choose another combination."},
        {"registered", [&] { binder.refuseBinds.reset(); }, kControlOptionK, ""},
        {"held again", [&] { binder.refuseBinds = platform::kHotkeyExistsStatus; }, kCommandShiftT, "held"},
        {"cleared", [] {}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ASSERT_FALSE(m.setToggleHotkey(c.hotkey));
        loop.runUntilIdle();
        const auto& error = m.toggleHotkeyRegistrationError().get();
        // An empty expected text means no error. The word held means only the phrase about another
        // application is checked. Anything else must match the whole message.
        if (std::string_view(c.error).empty()) {
            EXPECT_EQ(error, std::nullopt);
        } else if (std::string_view(c.error) == "held") {
            ASSERT_TRUE(error);
            EXPECT_NE(error->find("taken by another application"), std::string::npos) << *error;
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

// One the desktop keeps never reaches us, and one most applications use would switch the
// remapper at each use: both are refused before they are saved, in the desktop's key names.
TEST_F(ToggleHotkeyTest, AShortcutTheDesktopKeepsOrMostAppsUseIsRefusedBeforeItIsSaved) {
    auto& m = launchAndSettle();
    ASSERT_FALSE(m.setToggleHotkey(kControlOptionK));
    using hotkeykit::Hotkey;
    using hotkeykit::KeyCode;
    using hotkeykit::ModifierSet;
    // The refusals name keys as the desktop does, so the option modifier appears as Alt in the
    // expected messages.
    const ModifierSet controlAlt{ModifierSet::control, ModifierSet::option};
    const struct {
        Hotkey hotkey;
        const char* refusal;  // empty: stored
    } cases[] = {
        {Hotkey(KeyCode::t, controlAlt),
         "The shortcut Ctrl+Alt+T cannot be the toggle shortcut: the desktop keeps it for Launch Terminal. Choose "
         "another combination."},
        {Hotkey(KeyCode::c, ModifierSet::control),
         "The shortcut Ctrl+C cannot be the toggle shortcut: most apps use it for Copy. Choose another combination."},
        {Hotkey(KeyCode::v, ModifierSet::control), "Paste"},
        {Hotkey(KeyCode::c, ModifierSet::command), ""},
        {Hotkey(KeyCode::t, ModifierSet::control), ""},  // only browsers, and only a hint there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey.desktopString());
        // The stored text before each attempt, compared afterwards to show that a refusal stores
        // nothing.
        const std::string before = *defaults.string("toggleOrvaneHotkey");
        auto error = m.setToggleHotkey(c.hotkey);
        loop.runUntilIdle();
        if (std::string_view(c.refusal).empty()) {
            EXPECT_FALSE(error);
            EXPECT_EQ(registered(), c.hotkey);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedDescription.find(c.refusal), std::string::npos) << error->localizedDescription;
        EXPECT_EQ(defaults.string("toggleOrvaneHotkey"), before);
        // A refused shortcut never reaches registration, so no registration error is set either.
        EXPECT_EQ(m.toggleHotkeyRegistrationError().get(), std::nullopt);
    }

    // One stored before such shortcuts were refused still says why it does not work.
    defaults.set("toggleOrvaneHotkey", std::string("Option+Tab"));
    // A shortcut already in storage is not refused at launch. Its conflict is reported through the
    // registration error instead.
    launchAndSettle();
    EXPECT_EQ(model->toggleHotkeyRegistrationError().get(),
              "The shortcut Alt+Tab is saved but does not work: Hotkey conflict: Switch Applications. Choose another "
              "combination.");
}

TEST_F(ToggleHotkeyTest, QueuedRegistrationOfAModelThatIsGoneDoesNothing) {
    defaults.set("toggleOrvaneHotkey", std::string("Ctrl+Option+K"));
    launch();
    // The model is destroyed before the loop runs its queued registration, which must then
    // register nothing.
    model.reset();
    loop.runUntilIdle();
    EXPECT_FALSE(registered());
}
