/*
 * Tests of the settings window built over SettingsFixture's fakes: its four sidebar sections and
 * the tab each one shows, one error toast per run of failed saves, exact raw tab names, the order
 * of refreshes each time the window shows, the header's onboarding button, the minimum size and
 * toast overlay, and the layout of the refused-shortcut message. Each fixture test starts from a
 * launched, settled model, then builds its window through makeWindow so that it carries the theme
 * the application gives. Everything observed goes through the fixture's fakes: the toast queue,
 * the opened-window log, the defaults and the permission sources.
 */
#include "SettingsFixture.h"

#include "ComponentKit/AppearanceBridge.h"
#include "Orvane/Settings/AboutTab.h"
#include "Orvane/Settings/AdvancedTab.h"
#include "Orvane/Settings/GeneralTab.h"
#include "Orvane/Settings/RulesTab.h"
#include "Orvane/Settings/SettingsWindow.h"
#include "Platform/SystemAppearance.h"
#include "SettingsKitUI/SettingsSidebar.h"
#include "SettingsKitUI/SettingsSidebarCell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <algorithm>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;

namespace {

class SettingsWindowTest : public SettingsFixture {
protected:
    // The model must be launched before any window is made, because services() reads *model and
    // the window takes it at construction.
    void SetUp() override { launchAndSettle(); }

    // Returns an owned, themed window that is not yet shown, so a test can set up state before the
    // first showing triggers its refreshes.
    std::unique_ptr<SettingsWindow> makeWindow() {
        auto window = std::make_unique<SettingsWindow>(services());
        theme(*window);
        return window;
    }
};

TEST_F(SettingsWindowTest, FourTabsWithGeneralShownFirst) {
    auto window = makeWindow();
    auto* view = window->view();
    std::vector<std::string> sidebar;
    for (const auto& section : view->configuration().sections()) {
        // Each entry joins id, title and icon with spaces, for example "general General
        // gearshape", so a single comparison checks order, labels and icons together.
        sidebar.push_back(section->id() + " " + section->title() + " " + section->icon());
    }
    EXPECT_EQ(sidebar, (std::vector<std::string>{"general General gearshape", "rules Rules list.bullet.rectangle",
                                                 "advanced Advanced wrench.and.screwdriver", "about About info.circle"}));
    EXPECT_EQ(view->sidebar()->cells().size(), 4u);
    EXPECT_EQ(view->selectedSectionID(), "general");
    // With no selection made, the content pane already holds a GeneralTab; each dynamic_cast
    // succeeds only if the pane holds that tab's own type.
    EXPECT_TRUE(dynamic_cast<GeneralTab*>(view->content()));

    view->select("rules");
    EXPECT_TRUE(dynamic_cast<RulesTab*>(view->content()));
    view->select("advanced");
    EXPECT_TRUE(dynamic_cast<AdvancedTab*>(view->content()));
    view->select("about");
    EXPECT_TRUE(dynamic_cast<AboutTab*>(view->content()));

    // A section of someone else's gives an empty detail pane.
    settingskit::BasicSettingsSection stranger("general", "General", "gearshape");
    // The stranger has the same id, title and icon as the window's general section, yet gets no
    // content, so matching fields alone do not make it one of the window's sections.
    EXPECT_EQ(window->tabContent(stranger), nullptr);

    const auto& configuration = view->configuration();
    EXPECT_EQ(configuration.windowTitle(), "Orvane Settings");
    EXPECT_EQ(configuration.initialWindowSize(), (settingskit::WindowSize{800, 500}));
    EXPECT_EQ(configuration.windowCornerRadius(), 12);
}

TEST_F(SettingsWindowTest, AFailedSaveIsToldOnceWithItsReason) {
    auto window = makeWindow();
    // With writes failing, each of the next three model changes tries to save and fails, yet the
    // expectation below allows exactly one error toast for the whole run.
    defaults.setWritesFail(true);
    model->setRemapperEnabled(false);
    model->setRemapperEnabled(true);
    model->completeOnboarding();
    EXPECT_EQ(shownToasts(), std::vector<ShownToast>{errorToast("Settings could not be saved: the disk refused the write")});
    // One successful save ends the run, so the next failure counts as a new run and adds a second
    // toast.
    defaults.setWritesFail(false);
    model->setRemapperEnabled(false);
    defaults.setWritesFail(true);
    model->setRemapperEnabled(true);
    EXPECT_EQ(shownToasts().size(), 2u) << "a new run of failures is told again";
}

// A plain test with no fixture: capitalised, upper-case, space-padded and empty names all map to
// nullopt, and only the exact lower-case names match.
TEST(SettingsTab, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(settingsTabFromRawValue("general"), OrvaneSettingsTab::general);
    EXPECT_EQ(settingsTabFromRawValue("about"), OrvaneSettingsTab::about);
    for (const char* text : {"General", "ABOUT", " rules", ""}) EXPECT_EQ(settingsTabFromRawValue(text), std::nullopt) << text;
}

TEST_F(SettingsWindowTest, ShowingRefreshesPermissionsThenLaunchAtLoginThenSyncs) {
    // Everything changed while the window was closed; nothing has been re-read yet.
    grantPermissions();
    loginItems.currentStatus = platform::LoginItemStatus::enabled;
    // The permissions granted above are not yet seen by the model, so the engine is still stopped.
    ASSERT_FALSE(model->engineRunning().get());
    std::vector<std::string> heard;
    std::vector<Subscription> subscriptions;
    auto& permissions = model->permissionManager();
    subscriptions.push_back(permissions.hasAccessibility().observe([&](bool) { heard.push_back("accessibility"); }));
    subscriptions.push_back(permissions.hasInputMonitoring().observe([&](bool) { heard.push_back("input monitoring"); }));
    subscriptions.push_back(model->launchAtLoginStatus().observe([&](auto) { heard.push_back("launch at login"); }));
    subscriptions.push_back(model->engineRunning().observe([&](bool) { heard.push_back("engine"); }));

    auto window = makeWindow();
    EXPECT_TRUE(heard.empty()) << "nothing is read before the window shows";
    window->show();
    // The order is the point: both permissions first, then launch at login, and only then the
    // engine, which then starts on the freshly read permissions.
    EXPECT_EQ(heard, (std::vector<std::string>{"accessibility", "input monitoring", "launch at login", "engine"}));
    EXPECT_TRUE(model->engineRunning().get());

    // Every showing does it again.
    window->hide();
    // Resets the simulated trust to its default state, which withdraws the permissions granted
    // earlier, so the second showing must re-read them and stop the engine.
    trust = {};
    window->show();
    EXPECT_FALSE(model->engineRunning().get());
}

TEST_F(SettingsWindowTest, OpenOnboardingInTheHeaderStartsAFreshSessionThenOpensTheWindow) {
    auto window = makeWindow();
    window->show();
    const platform::Uuid before = model->onboardingSessionID().get();
    ASSERT_TRUE(window->onboardingButton()->isVisibleTo(window.get()));
    EXPECT_EQ(window->onboardingButton()->parentWidget(), window->view()->header());
    // The fixture's window opener records the session current at opening; because that session
    // differs from the one read before the click, the new session was started before the window
    // was asked to open.
    window->onboardingButton()->click();
    ASSERT_EQ(openedWindows.size(), 1u);
    EXPECT_EQ(openedWindows[0].id, "onboarding");
    EXPECT_NE(openedWindows[0].sessionAtOpening, before);

    // Pressed again: another session, so an open flow starts over.
    window->onboardingButton()->click();
    ASSERT_EQ(openedWindows.size(), 2u);
    EXPECT_NE(openedWindows[1].sessionAtOpening, openedWindows[0].sessionAtOpening);
}

TEST_F(SettingsWindowTest, TheWindowIsNeverSmallerThan760By520AndShowsTheToasts) {
    auto window = makeWindow();
    // The minimum size is fixed before the first showing and does not depend on the size requested
    // below.
    EXPECT_EQ(window->minimumSize(), QSize(760, 520));
    window->resize(820, 600);
    window->show();
    // The toast goes to the fixture's shared ToastManager, and it appears as a card in this
    // window's own overlay.
    toasts.success("Exported orvane-profile-2026-03-05.orvaneprofile", 3.0);
    ASSERT_EQ(window->toastOverlay()->cards().size(), 1u);
}

// A message under a row's title is read whole: every line of it inside its row, under the
// title and its description, at the window's smallest and default sizes and in both schemes.
TEST_F(SettingsWindowTest, TheShortcutRefusalIsShownWholeFromTheSmallestWindowUp) {
    // Four cases in all: each scheme at the minimum size 760x520 and at 820x600, each run with a
    // fresh window.
    for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        for (const QSize size : {QSize(760, 520), QSize(820, 600)}) {
            SCOPED_TRACE(::testing::Message() << "scheme " << int(scheme) << ", " << size.width() << "x" << size.height());
            platform::SimulatedSystemAppearance appearance;
            appearance.setColorScheme(scheme);
            auto window = makeWindow();
            componentkit::installSystemAppearance(window.get(), appearance);
            window->resize(size);
            window->show();
            auto* general = window->findChild<GeneralTab*>();
            ASSERT_NE(general, nullptr);
            // Ctrl+Option+T is refused, which makes the error row appear, and its message names
            // the shortcut as Ctrl+Alt+T.
            general->toggleHotkeyBinding().set(hotkeykit::Hotkey{
                hotkeykit::KeyCode::t, hotkeykit::ModifierSet{hotkeykit::ModifierSet::control, hotkeykit::ModifierSet::option}});
            loop.runUntilIdle();
            // The row shows on the next turn of Qt's loop; the layouts above it settle in rounds.
            QApplication::processEvents();
            // Eight rounds of posted layout requests let the nested layouts settle in turn, from
            // the row up to the window, before any geometry is read.
            for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

            QLabel* message = general->shortcutErrorLabel();
            ASSERT_TRUE(message->isVisibleTo(window.get()));
            ASSERT_TRUE(message->text().contains("Ctrl+Alt+T"));
            QWidget* row = general->shortcutErrorRow();
            QList<QLabel*> texts = row->findChildren<QLabel*>();
            // Sorting the labels by their top edge in row coordinates puts them in visual order:
            // title, then description, then message.
            std::sort(texts.begin(), texts.end(), [row](QLabel* a, QLabel* b) {
                return a->mapTo(row, QPoint()).y() < b->mapTo(row, QPoint()).y();
            });
            ASSERT_EQ(texts.size(), 3);  // title, description, message
            for (int i = 0; i < texts.size(); ++i) {
                const QRect shown(texts[i]->mapTo(row, QPoint()), texts[i]->size());
                EXPECT_TRUE(row->rect().contains(shown)) << texts[i]->text().toStdString();
                // A label shorter than its heightForWidth at its current width would clip its last
                // lines.
                EXPECT_GE(texts[i]->height(), texts[i]->heightForWidth(texts[i]->width())) << texts[i]->text().toStdString();
                // Each under the one before, none squeezed beside another.
                if (i > 0) {
                    // Each label's top must be at or below the previous label's bottom, so no two
                    // labels overlap or sit side by side.
                    EXPECT_GE(shown.top(), texts[i - 1]->mapTo(row, QPoint()).y() + texts[i - 1]->height());
                }
            }
        }
    }
}

}  // namespace
