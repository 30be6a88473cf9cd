/*
 * Tests the About tab and the free functions behind it: the ten-line support report built from the
 * model, bundle and system info, the version text, copying to the clipboard with toasts, toasts
 * for update errors, and the check button and automatic-updates switch as they follow the update
 * manager and the simulated updater. Each fixture test pins the wall clock, launches the model and
 * lets it settle before any report or tab is built. The table test changes shared fixture state in
 * each case and puts it back before the next case runs.
 */
#include "SettingsFixture.h"

#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Settings/AboutTab.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;

namespace {

// 2026-01-05T10:20:30Z
constexpr std::int64_t kGeneratedAt = 1767608430;

// Splits on '\n' and starts with one empty line, so "" gives one element and "a\nb" gives
// {"a","b"}, but "a\n" gives {"a",""}. A trailing line feed therefore adds an eleventh element,
// which the count of 10 in the table test catches.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result(1);
    for (char c : text) {
        if (c == '\n') result.emplace_back();
        else result.back() += c;
    }
    return result;
}

class AboutTabTest : public SettingsFixture {
protected:
    // The clock is set before launch so the report's Generated line always reads the fixed instant
    // kGeneratedAt.
    void SetUp() override {
        setWallTime(kGeneratedAt);
        launchAndSettle();
    }
    // The theme goes on root before the tab is built, and the tab is parented to root so root
    // deletes it. Root is shown so that isVisibleTo and hide() act on a visible window.
    AboutTab* makeTab() {
        theme(root);
        auto* tab = new AboutTab(services(), &root);
        root.show();
        return tab;
    }
    // Adds a running app that the model treats as a conflicting remapper, which turns the key line
    // to Paused and names the conflict in the report.
    void startKarabiner() { workspace.running.push_back({"org.pqrs.Karabiner-Elements", "Karabiner-Elements", 7}); }
    // `count` behaviours, the first `enabled` of them switched on.
    void setBehaviors(int count, int enabled) {
        // Rebuilds the list from empty. Behaviour i is preset i modulo the preset count, and any
        // index past that list is replaced by the first behaviour of the other preset. For
        // example, count 4 with enabled 3 gives indices 0 to 2 on and 3 off, which reads "3/4";
        // count 0 leaves the list empty, which reads "0/0".
        model->editConfiguration([&](RemapConfiguration& c) {
            c.behaviors.clear();
            auto presets = presetBehaviors(OnboardingPreset::orvaneHJKLPlusSymbols);
            for (int i = 0; i < count; ++i) {
                auto behavior = presets[std::size_t(i) % presets.size()];
                if (i >= int(presets.size())) behavior = presetBehaviors(OnboardingPreset::orvaneHJKL)[0];
                behavior.setEnabled(i < enabled);
                c.behaviors.push_back(behavior);
            }
        });
    }
    // Ends an updater cycle with an error whose first two fields are fixed; only the message
    // varies between calls.
    void reportUpdateError(const std::string& message) { updater.reportCycleEnd(platform::UpdaterError{"feed", 1, message}); }

    QWidget root;
};

// The report combines a conflict (Paused), trust left at its default (Needs Setup), trigger
// "rightoption" shown as Right Alt, and 3 behaviours with 1 enabled. The whole string is compared,
// so any trailing line feed fails the test.
TEST_F(AboutTabTest, SupportReportIsTenExactLinesWithoutATrailingLineFeed) {
    startKarabiner();
    model->editConfiguration([](RemapConfiguration& c) { c.triggerKeyName = "rightoption"; });
    setBehaviors(3, 1);

    EXPECT_EQ(supportInfo(*model, bundle, system),
              "Orvane Support Info\n"
              "Generated: 2026-01-05T10:20:30Z\n"
              "App: Orvane\n"
              "Version: 1.2 (Build 45)\n"
              "Linux: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64\n"
              "Orvane Key: Paused\n"
              "Permissions: Needs Setup\n"
              "Potential conflict: Karabiner\n"
              "Enabled Features: 1/3\n"
              "Trigger Key: Right Alt");
}

TEST_F(AboutTabTest, SupportReportLinesFollowTheModel) {
    // `line` is a zero-based index into the split report; `arrange` changes the fixture on top of
    // the state reset by the previous case.
    struct Case {
        const char* label;
        std::function<void()> arrange;
        std::size_t line;
        const char* expected;
    };
    // These rows show the rules the report follows. A trigger name that is not a known trigger
    // reads as Caps Lock, and "command" reads as Left Super. The app name is the display name,
    // else the name, else the default. Without a distribution name only the kernel release shows.
    const std::vector<Case> cases{
        {"remapper on, nothing in the way", [] {}, 5, "Orvane Key: On"},
        {"remapper off", [&] { model->setRemapperEnabled(false); }, 5, "Orvane Key: Off"},
        {"a conflict outranks the switch", [&] { startKarabiner(); }, 5, "Orvane Key: Paused"},
        {"both permissions", [&] { grantPermissions(); model->permissionManager().refresh(); }, 6, "Permissions: Ready"},
        {"one permission",
         [&] { trust.postingTrusted = true; model->permissionManager().refresh(); }, 6, "Permissions: Needs Setup"},
        {"no conflict", [] {}, 7, "No remapper conflicts detected"},
        {"three of four enabled", [&] { setBehaviors(4, 3); }, 8, "Enabled Features: 3/4"},
        {"no behaviours", [&] { setBehaviors(0, 0); }, 8, "Enabled Features: 0/0"},
        {"caps lock", [&] { model->editConfiguration([](auto& c) { c.triggerKeyName = "capslock"; }); }, 9, "Trigger Key: Caps Lock"},
        {"no trigger", [&] { model->editConfiguration([](auto& c) { c.triggerKeyName = "a"; }); }, 9, "Trigger Key: Caps Lock"},
        {"left command", [&] { model->editConfiguration([](auto& c) { c.triggerKeyName = "command"; }); }, 9, "Trigger Key: Left Super"},
        {"no display name, a name", [&] { bundle = {.name = "Orvane Nightly"}; }, 2, "App: Orvane Nightly"},
        {"a display name first", [&] { bundle = {.displayName = "Orvane!", .name = "Orvane Nightly"}; }, 2, "App: Orvane!"},
        {"no names", [&] { bundle = {}; }, 2, "App: Orvane"},
        {"no distribution", [&] { system.distributionName.clear(); }, 4, "Linux: 6.1.0-18-amd64"},
    };
    // Every case runs in one fixture, so each one depends on the reset at the end of the loop
    // body; the first case sees the state left by SetUp.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange();
        auto report = lines(supportInfo(*model, bundle, system));
        // A fatal assert stops the loop before report[c.line] is indexed on a report of the wrong
        // length.
        ASSERT_EQ(report.size(), 10u);
        EXPECT_EQ(report[c.line], c.expected);
        // Back to the fixture's state for the next case.
        workspace.running.clear();
        // Trust is cleared and then re-read by refresh(), so permissions granted in one case don't
        // reach the next.
        trust = {};
        model->permissionManager().refresh();
        model->setRemapperEnabled(true);
        bundle = {.name = "Orvane", .shortVersion = "1.2", .buildNumber = "45"};
        system = {"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"};
    }
}

// The version falls back to "Unknown" on its own. The build is appended as "(Build N)" only when
// present and not the text "Unknown", so {nullopt, "45"} gives "Unknown (Build 45)" and {"1.2",
// "Unknown"} gives "1.2".
TEST(AboutVersionText, FallsBackToUnknownPartByPart) {
    struct Case {
        std::optional<std::string> version, build;
        const char* expected;
    };
    for (const Case& c : {Case{"1.2", "45", "1.2 (Build 45)"}, Case{"1.2", std::nullopt, "1.2"},
                          Case{std::nullopt, std::nullopt, "Unknown"}, Case{std::nullopt, "45", "Unknown (Build 45)"},
                          Case{"1.2", "Unknown", "1.2"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(appVersionText(BundleInfo{.shortVersion = c.version, .buildNumber = c.build}), c.expected);
    }
}

// The first click puts exactly the tab's report on the clipboard. Once the clipboard refuses, the
// second click gives the error toast, so the two toasts come in click order.
TEST_F(AboutTabTest, CopyingPutsTheReportOnTheClipboardOrSaysItCouldNot) {
    AboutTab* tab = makeTab();
    EXPECT_EQ(tab->versionPill()->look().text.text, "1.2 (Build 45)");
    tab->copyButton()->click();
    EXPECT_EQ(clipboard.text, tab->supportInfo());
    clipboard.accepts = false;
    tab->copyButton()->click();
    EXPECT_EQ(shownToasts(), (std::vector{successToast("Support info copied."), errorToast("Could not copy support info.")}));
}

// An error present before the tab exists is never announced. A repeat of the last announced
// message gives no second toast, even after the manager cleared its error in between. A new
// message gives one toast, and nothing is announced once the tab is hidden.
TEST_F(AboutTabTest, EachNewUpdateErrorMessageIsOneToastWhileTheTabIsShown) {
    reportUpdateError("Already there");  // before the tab: not announced when it appears
    AboutTab* tab = makeTab();
    EXPECT_TRUE(shownToasts().empty());

    reportUpdateError("Feed unreachable");
    reportUpdateError("Feed unreachable");
    model->updateManager().setAutomaticChecksEnabled(true);  // clears the last error
    ASSERT_FALSE(model->updateManager().lastError().get());
    reportUpdateError("Feed unreachable");
    EXPECT_EQ(shownToasts(), std::vector{errorToast("Feed unreachable")});

    reportUpdateError("Signature invalid");
    tab->hide();
    reportUpdateError("Hidden away");
    EXPECT_EQ(shownToasts(), (std::vector{errorToast("Feed unreachable"), errorToast("Signature invalid")}));
}

// While the start-up check runs, the button reads Checking... and is disabled; ending the cycle
// restores Check Now.
TEST_F(AboutTabTest, CheckButtonFollowsTheUpdateState) {
    AboutTab* tab = makeTab();
    // The start-up check in the background is still running.
    EXPECT_EQ(tab->checkButton()->title().toStdString(), "Checking...");
    EXPECT_FALSE(tab->checkButton()->isEnabled());
    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(tab->checkButton()->title().toStdString(), "Check Now");
    EXPECT_TRUE(tab->checkButton()->isEnabled());

    loop.advanceBy(std::chrono::minutes(5));
    // A user click is counted by the updater, puts the button back to Checking..., and the label
    // shows the manager's own last-check description.
    tab->checkButton()->click();
    EXPECT_EQ(updater.userChecks, 1);
    EXPECT_EQ(tab->checkButton()->title().toStdString(), "Checking...");
    EXPECT_FALSE(tab->checkButton()->isEnabled());
    EXPECT_EQ(tab->lastCheckLabel()->text().toStdString(), model->updateManager().lastCheckDescription());

    // When the updater cannot check, the end of a cycle restores the title but leaves the button
    // disabled.
    updater.canCheck = false;
    updater.reportCycleEnd(std::nullopt);
    EXPECT_EQ(tab->checkButton()->title().toStdString(), "Check Now");
    EXPECT_FALSE(tab->checkButton()->isEnabled());
}

// The switch starts on. Each click writes through the manager to the updater's setting and adds or
// removes the proactive check timer. The reason label stays hidden while checking is possible.
TEST_F(AboutTabTest, AutomaticUpdatesSwitchWritesThroughTheManager) {
    AboutTab* tab = makeTab();
    ASSERT_TRUE(tab->automaticUpdatesBinding().get());
    tab->automaticUpdatesSwitch()->click();
    EXPECT_FALSE(updater.automaticChecks);
    EXPECT_FALSE(model->updateManager().hasProactiveCheckTimer());
    EXPECT_FALSE(tab->automaticUpdatesBinding().get());
    tab->automaticUpdatesSwitch()->click();
    EXPECT_TRUE(updater.automaticChecks);
    EXPECT_TRUE(model->updateManager().hasProactiveCheckTimer());
    EXPECT_FALSE(tab->updatesUnavailableReason()->isVisibleTo(tab));
}

// When nothing can check, the binding reads off although the stored setting is on. The switch is
// drawn off and disabled, the reason is shown, and a click leaves the stored setting untouched.
TEST_F(AboutTabTest, AutomaticUpdatesIsNeverShownOnWhileNothingCanCheckAndSaysWhy) {
    updater.canCheck = false;  // a build without an update source
    ASSERT_TRUE(updater.automaticChecks) << "the stored setting says on";
    AboutTab* tab = makeTab();
    updater.reportCycleEnd(std::nullopt);
    EXPECT_FALSE(tab->automaticUpdatesBinding().get());
    EXPECT_EQ(tab->automaticUpdatesSwitch()->look().knobPosition, 0) << "drawn off";
    EXPECT_FALSE(tab->automaticUpdatesSwitch()->isEnabled());
    EXPECT_FALSE(tab->checkButton()->isEnabled());
    EXPECT_TRUE(tab->updatesUnavailableReason()->isVisibleTo(tab));
    EXPECT_EQ(tab->updatesUnavailableReason()->text().toStdString(), AboutTab::kUpdatesUnavailableReason);
    tab->automaticUpdatesSwitch()->click();
    EXPECT_TRUE(updater.automaticChecks) << "a disabled switch changes nothing";
}

}  // namespace
