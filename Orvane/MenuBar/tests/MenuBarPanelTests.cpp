/*
 * Tests the tray panel at two levels: the pure status, contrast, banner and look functions with
 * fixed inputs, and panels built on a test model whose fake permissions, session, updater,
 * workspace, defaults and environment each test changes. Panel tests run the model's loop before
 * asserting, because the panel redraws once per loop turn rather than on each change notice. A
 * single switch row is also rendered to an image to check its ink. Each fixture test starts from a
 * settled launch with the standard theme on the root.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/RenderToPng.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/MenuBar/MenuBarPanel.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace orvane;
using namespace orvane::menubar;
using componentkit::Color;

namespace {

// One row of the status table; the label is printed when the case fails.
struct StatusCase {
    const char* label;
    StatusInputs in;
    StatusLook expected;
};

// Every input that yields Active; most cases below change one or two fields from it.
StatusInputs allGood() {
    return {.hasAccessibility = true, .hasInputMonitoring = true, .remapperEnabled = true, .anyBehaviorEnabled = true,
            .engineRunning = true};
}

// Copies allGood and applies the edit, so each case differs only by what its lambda sets.
template <typename Edit>
StatusInputs with(Edit edit) {
    StatusInputs in = allGood();
    edit(in);
    return in;
}

}  // namespace

TEST(MenuBarStatus, FirstMatchWinsAndAStoppedEngineIsNeverActive) {
    const Color orange = Color::systemOrange();
    const Color secondary = Color::secondary();
    // The cases pit causes against each other: a conflicting remapper wins even without
    // permissions, another controller wins over a stopped engine and over the master switch,
    // accessibility over input monitoring, and a stopped engine over a held keyboard.
    const StatusCase cases[] = {
        {"conflict before everything",
         {.conflictingRemapper = "Karabiner", .remapperEnabled = true, .anyBehaviorEnabled = true},
         {"Paused", orange}},
        {"accessibility before input monitoring", with([](auto& in) { in.hasAccessibility = in.hasInputMonitoring = false; }),
         {"Needs Access", orange}},
        {"input monitoring", with([](auto& in) { in.hasInputMonitoring = false; }), {"Needs Input", orange}},
        {"remapper off", with([](auto& in) { in.remapperEnabled = false; }), {"Paused", secondary}},
        {"working", allGood(), {"Active", Color::systemGreen()}},
        {"every behaviour off", with([](auto& in) { in.anyBehaviorEnabled = false; }), {"Partial", secondary}},
        {"engine stopped itself", with([](auto& in) { in.engineRunning = false; }),
         {"Paused", secondary, "Switched on, but Orvane could not start reading the keyboard."}},
        {"a keyboard another program holds", with([](auto& in) { in.keyboardsNotRemapped = {"Desk Keyboard"}; }),
         {"Partial", secondary}},
        {"a keyboard left alone", with([](auto& in) { in.keyboardsLeftAlone = {"K400: has a pointer"}; }),
         {"Partial", secondary}},
        {"stopped before a held keyboard",
         with([](auto& in) { in.engineRunning = false, in.keyboardsNotRemapped = {"Desk Keyboard"}; }),
         {"Paused", secondary, "Switched on, but Orvane could not start reading the keyboard."}},
        {"another program controls the service, even with the engine stopped",
         with([](auto& in) { in.engineRunning = false, in.controlledElsewhere = "Another program, x (pid 9), ..."; }),
         {"Paused", orange, "Another program, x (pid 9), ..."}},
        {"the master switch after another controller",
         with([](auto& in) { in.remapperEnabled = false, in.controlledElsewhere = "Another program"; }),
         {"Paused", orange, "Another program"}},
    };
    // Word, colour and detail are compared together; a case without detail expects the default
    // one.
    for (const auto& c : cases) EXPECT_EQ(statusLook(c.in), c.expected) << c.label;
}

TEST(MenuBarLooks, StatusWordsAndRowTextReadAtFourAndAHalfToOneInBothSchemes) {
    using componentkit::contrastOnBackdrop;
    using componentkit::kLegibleContrast;
    // The enabled row at rest, with default tokens.
    const RowLook row = rowLook(MenuBarTokens{}, false, true);
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == platform::ColorScheme::dark ? "dark" : "light");
        const componentkit::ColorContext colors{scheme};
        // Needs Access, Active and a grey Paused, in both schemes.
        for (const StatusInputs& in : {StatusInputs{.hasAccessibility = false}, allGood(),
                                       with([](auto& in) { in.remapperEnabled = false; })}) {
            const StatusLook status = statusLook(in);
            SCOPED_TRACE(status.word);
            const auto capsule = statusCapsuleColors(status, colors);
            // The capsule fill is the status colour at 14% opacity, and the word must read at
            // legible contrast on it.
            EXPECT_EQ(capsule.fill, status.color.opacity(0.14));
            EXPECT_GE(contrastOnBackdrop(capsule.word, capsule.fill, colors), kLegibleContrast);
        }
        // Titles are primary, or secondary as Quit's is; the shortcut at a row's end is hinted.
        for (const Color& text : {Color::primary(), Color::secondary(), row.hintColor})
            EXPECT_GE(contrastOnBackdrop(text, Color::clear(), colors), kLegibleContrast);
        // A secondary title stays well apart from a disabled row's.
        const Color disabled = Color::primary().opacity(rowLook(MenuBarTokens{}, false, false).opacity);
        // The contrast gap between a secondary title and a primary one dimmed to the disabled
        // opacity must exceed 1.5.
        EXPECT_GT(contrastOnBackdrop(Color::secondary(), Color::clear(), colors) -
                      contrastOnBackdrop(disabled, Color::clear(), colors),
                  1.5);
    }
}

TEST(MenuBarLooks, TheKeyboardsBannerSaysWhichAreHeldAndWhichAreLeftAloneAndWhy) {
    const std::string pointer = "Logitech K400: has a pointer on the same device, so its keys are not remapped";
    const std::string virtualOne = "Remote Desktop: is another program's virtual device, so its keys are not remapped";
    // One held keyboard gets "its", two are joined by "and" and get "their"; each left-alone
    // reason ends with a period on its own line.
    EXPECT_EQ(keyboardsBannerText({"Desk Keyboard"}, {}), "Another program holds Desk Keyboard, so its keys are not remapped.");
    EXPECT_EQ(keyboardsBannerText({}, {pointer}), pointer + ".");
    EXPECT_EQ(keyboardsBannerText({"A", "B"}, {pointer, virtualOne}),
              "Another program holds A and B, so their keys are not remapped.\n" + pointer + ".\n" + virtualOne + ".");
}

TEST(MenuBarLooks, RowsHighlightAtOnceAndDimWhenDisabled) {
    MenuBarTokens tokens;
    RowLook rest = rowLook(tokens, false, true);
    EXPECT_EQ(rest.highlightOpacity, 0);
    // Under the pointer an enabled row highlights at 0.07.
    EXPECT_EQ(rowLook(tokens, true, true).highlightOpacity, 0.07);
    EXPECT_EQ(rest.highlightRadius, 6);
    EXPECT_EQ(rest.paddingH, 12);
    EXPECT_EQ(rest.paddingV, 6);
    EXPECT_EQ(rest.insetH, 4);
    RowLook disabled = rowLook(tokens, true, false);
    // A disabled row neither highlights nor takes input, and dims to 0.45.
    EXPECT_EQ(disabled.highlightOpacity, 0) << "a disabled row does not highlight under the pointer";
    EXPECT_EQ(disabled.opacity, 0.45);
    EXPECT_FALSE(disabled.acceptsInput);

    // The critical flag picks the title; the version goes into the subtitle.
    UpdateCardLook card = updateCardLook(tokens, "2.1", true, false);
    EXPECT_EQ(card.title, "Critical Update Available");
    EXPECT_EQ(card.subtitle, "Orvane 2.1 is ready to install");
    // White text reads at 4.5:1 on either end of the card, at rest and under the pointer.
    for (bool hovered : {false, true}) {
        const UpdateCardLook look = updateCardLook(tokens, "2.1", false, hovered);
        for (const Color& end : {look.gradientStart, look.gradientEnd}) {
            const auto under = componentkit::rgbaComponents(end);
            // Opaque ends keep the contrast independent of what lies beneath.
            EXPECT_EQ(under.alpha, 1) << "opaque: the panel beneath decides nothing";
            EXPECT_GE(componentkit::contrastRatio(componentkit::rgbaComponents(Color::white()), under),
                      componentkit::kLegibleContrast);
        }
    }
    EXPECT_EQ(updateCardLook(tokens, "2.1", false, true).title, "Update Available");
}

TEST(MenuBarLooks, TheUpdateRowFollowsTheManagerAndAsksTheUpdaterOnlyOnceStarted) {
    using Kind = updatekit::UpdateState::Kind;
    int asked = 0;
    // Each probe counts its calls, to prove when updateRowLook asks whether a check is possible.
    auto canCheck = [&asked](bool answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    // Checking and a not-started updater both leave the probe unasked; checking disables the row
    // and names it.
    EXPECT_EQ(updateRowLook(Kind::checking, true, canCheck(true)), (UpdateRowLook{"Checking for Updates...", false}));
    EXPECT_EQ(updateRowLook(Kind::idle, false, canCheck(true)), (UpdateRowLook{"Check for Updates\u2026", false}));
    EXPECT_EQ(asked, 0);
    // A started updater that cannot check disables the row.
    EXPECT_EQ(updateRowLook(Kind::idle, true, canCheck(false)), (UpdateRowLook{"Check for Updates\u2026", false}));
    // After an error the row still offers a check.
    EXPECT_EQ(updateRowLook(Kind::error, true, canCheck(true)), (UpdateRowLook{"Check for Updates\u2026", true}));
}

namespace {

class MenuBarPanelTest : public orvane::testing::ModelFixture {
protected:
    // No permissions are granted here; the tests grant them as they need.
    void SetUp() override {
        launchAndSettle();
        componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
        panel = new MenuBarPanel(*model, {.openSettings = [this] { opened.push_back("settings"); },
                                          .openOnboarding = [this] { opened.push_back("onboarding"); },
                                          .quit = [this] { opened.push_back("quit"); }},
                                 &root);
    }

    // Clicks the centre of the switch, the only part of a switch row that takes clicks.
    void clickSwitch(MenuBarToggleRow* row) {
        QPoint at = row->switchRect().center().toPoint();
        QTest::mouseClick(row, Qt::LeftButton, {}, at);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> result;
        for (auto* row : panel->behaviorRows()) result.push_back(row->title());
        return result;
    }

    QWidget root;
    MenuBarPanel* panel = nullptr;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(MenuBarPanelTest, TheMasterSwitchWritesSyncsAndPersistsButAMissingPermissionKeepsTheEngineStopped) {
    trust.postingTrusted = true;  // Input Monitoring still missing
    panel->refreshState();
    // The switch is flipped once, and back if it was on, so the remapper ends on whatever its
    // start; the stored JSON shows the flipped value.
    bool wasOn = model->remapConfiguration().remapperEnabled;
    clickSwitch(panel->masterSwitch());
    EXPECT_EQ(model->remapConfiguration().remapperEnabled, !wasOn);
    EXPECT_NE(storedJSON().find(wasOn ? "\"remapperEnabled\":false" : "\"remapperEnabled\":true"), std::string::npos);
    if (wasOn) clickSwitch(panel->masterSwitch());
    EXPECT_TRUE(model->remapConfiguration().remapperEnabled);
    // Switched on, the engine still stays stopped while a permission is missing.
    EXPECT_FALSE(model->remapEngine().isRunning());
    loop.runUntilIdle();
    // The status changes only after the loop has run the coalesced redraw.
    EXPECT_EQ(panel->status().word, "Needs Input");

    grantPermissions();
    panel->refreshState();
    // refreshState re-reads the permissions and syncs the engine.
    EXPECT_TRUE(model->remapEngine().isRunning()) << "showing the panel syncs the engine";
    loop.runUntilIdle();
    EXPECT_EQ(panel->status().word, "Active");

    // A keyboard that another program holds is not remapped: the status says so, and why.
    session.setKeyboardsNotTapped({"Desk Keyboard", "Macro Pad"});
    // A held keyboard makes the status Partial and shows the banner; releasing it restores Active
    // and hides the banner.
    loop.runUntilIdle();
    EXPECT_EQ(panel->status().word, "Partial");
    EXPECT_TRUE(panel->conflictBanner()->isVisibleTo(panel));
    EXPECT_EQ(panel->conflictBanner()->text(), "Another program holds Desk Keyboard and Macro Pad, so their keys are not remapped.");
    session.setKeyboardsNotTapped({});
    loop.runUntilIdle();
    EXPECT_EQ(panel->status().word, "Active");
    EXPECT_FALSE(panel->conflictBanner()->isVisibleTo(panel));
}

TEST_F(MenuBarPanelTest, BehaviourRowsFollowTheDescriptorsAndAreDeadWhileTheRemapperIsOff) {
    auto descriptors = model->behaviorDescriptors();
    ASSERT_FALSE(descriptors.empty());
    std::vector<std::string> expected;
    for (const auto& d : descriptors) expected.push_back(d.title);
    // Rows come in descriptor order, titled as the descriptors are.
    EXPECT_EQ(titles(), expected);

    grantPermissions();
    panel->refreshState();
    model->setRemapperEnabled(true);
    loop.runUntilIdle();
    MenuBarToggleRow* first = panel->behaviorRows().front();
    bool before = behaviorEnabled(*model, descriptors.front());
    bool engineBefore = model->remapEngine().isRunning();
    clickSwitch(first);
    EXPECT_EQ(behaviorEnabled(*model, descriptors.front()), !before);
    // A behaviour switch leaves the engine's running state as it was.
    EXPECT_EQ(model->remapEngine().isRunning(), engineBefore) << "a behaviour switch pushes and persists, it does not sync";

    model->setRemapperEnabled(false);
    loop.runUntilIdle();
    first = panel->behaviorRows().front();
    // With the master switch off, behaviour rows dim and a click leaves the flag as it was, while
    // the master switch still takes input.
    EXPECT_EQ(first->look().opacity, 0.45);
    clickSwitch(first);
    EXPECT_EQ(behaviorEnabled(*model, descriptors.front()), !before) << "a dimmed row takes no clicks";
    EXPECT_TRUE(panel->masterSwitch()->look().acceptsInput);
}

TEST_F(MenuBarPanelTest, ARedrawKeepsEachRowAndCoalescesPerLoopTurn) {
    std::vector<MenuBarToggleRow*> before = panel->behaviorRows();
    int redraws = panel->redrawCount();
    // Four changes in one loop turn: remapper, behaviour, permissions and their refresh.
    model->setRemapperEnabled(!model->remapConfiguration().remapperEnabled);
    model->setBehaviorEnabled(model->behaviorDescriptors().front().id.rawValue, true);
    trust.postingTrusted = true;
    model->permissionManager().refresh();
    loop.runUntilIdle();
    // Those four changes produce exactly one redraw.
    EXPECT_EQ(panel->redrawCount(), redraws + 1);
    EXPECT_EQ(panel->behaviorRows(), before) << "rows are kept by behaviour id";

    // A configuration without behaviours leaves the list empty and the status falls through.
    grantPermissions();
    model->permissionManager().refresh();
    // Without behaviours no behaviour is enabled, so an otherwise working remapper shows Partial.
    model->editConfiguration([](RemapConfiguration& c) {
        c.remapperEnabled = true;
        c.behaviors.clear();
    });
    model->syncEngineState();
    loop.runUntilIdle();
    EXPECT_TRUE(panel->behaviorRows().empty());
    EXPECT_EQ(panel->status().word, "Partial");
}

TEST_F(MenuBarPanelTest, ActionRowsFollowPermissionsUpdatesAndTheConflict) {
    auto titlesOf = [this] {
        std::vector<std::string> result;
        for (QWidget* row : panel->actionRows()) {
            if (auto* button = dynamic_cast<MenuBarButtonRow*>(row)) result.push_back(button->title());
            else result.push_back("[update card]");
        }
        return result;
    };
    // Ends the check begun at launch, so the update row offers a new check.
    updater.reportCycleEnd(std::nullopt);  // the check started at launch is over
    panel->refreshState();
    loop.runUntilIdle();
    // Without permissions both help rows show, and no update card.
    EXPECT_EQ(titlesOf(), (std::vector<std::string>{"Settings\u2026", "Onboarding", "Check for Updates\u2026",
                                                     "How to Grant Accessibility", "How to Grant Input Monitoring",
                                                     "Quit Orvane"}));
    // Hidden, the card and the banner say nothing to a screen reader.
    auto saysNothing = [](QWidget* hidden) {
        return hidden->accessibleName().isEmpty() && hidden->accessibleDescription().isEmpty();
    };
    EXPECT_TRUE(saysNothing(panel->updateCard()));
    EXPECT_TRUE(panel->conflictBanner()->text().isEmpty());
    grantPermissions();
    panel->refreshState();
    updater.reportFoundUpdate({.displayVersion = "2.0", .internalVersion = "200", .critical = true});
    loop.runUntilIdle();
    // Granted permissions remove the help rows; a found update inserts the card before the update
    // row.
    EXPECT_EQ(titlesOf(), (std::vector<std::string>{"Settings\u2026", "Onboarding", "[update card]", "Check for Updates\u2026",
                                                     "Quit Orvane"}));
    EXPECT_EQ(panel->updateCard()->look().title, "Critical Update Available");
    EXPECT_EQ(panel->updateCard()->accessibleDescription(), "Orvane 2.0 is ready to install");
    // A click on the card starts a user check, which hides the card and disables the update row.
    panel->updateCard()->click();
    EXPECT_EQ(updater.userChecks, 1);
    loop.runUntilIdle();
    EXPECT_FALSE(panel->updateCard()->isVisibleTo(panel)) << "checking shows no card";
    EXPECT_TRUE(saysNothing(panel->updateCard()));
    EXPECT_EQ(panel->updateRow()->title(), "Checking for Updates...");
    EXPECT_FALSE(panel->updateRow()->look().acceptsInput);

    // A known conflicting program is seen at the next refresh and pauses the remapper.
    workspace.running = {{.bundleIdentifier = "org.pqrs.Karabiner-Elements", .localizedName = "Karabiner-Elements"}};
    panel->refreshState();
    EXPECT_TRUE(panel->conflictBanner()->isVisibleTo(panel));
    EXPECT_EQ(panel->conflictBanner()->text(), "Karabiner is running, so Orvane is paused.");
    // The banner shows a program's name literally, never as rich text.
    EXPECT_EQ(panel->conflictBanner()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->status().word, "Paused");
    workspace.running.clear();
    panel->refreshState();
    EXPECT_FALSE(panel->conflictBanner()->isVisibleTo(panel));
    EXPECT_TRUE(panel->conflictBanner()->text().isEmpty());
}

TEST_F(MenuBarPanelTest, ThePopupsHeightFollowsItsContentEachTimeItOpens) {
    grantPermissions();
    // A parentless panel with no actions, as the tray shows it.
    MenuBarPanel popup(*model, {});
    componentkit::EnvScope::on(&popup).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
    popup.setWindowFlags(Qt::Popup);
    // Mirrors the tray's order: hide, fit to content, then show.
    auto open = [&] {
        // As the tray does it: sized, placed, then shown.
        popup.hide();
        popup.adjustSize();
        popup.show();
        QApplication::processEvents();
    };
    // The layout's height for the current width, or its size hint when it has no height-for-width.
    auto fitted = [&] {
        QLayout* root = popup.layout();
        return root->hasHeightForWidth() ? root->totalHeightForWidth(popup.width()) : root->totalSizeHint().height();
    };
    // The behaviour list shows whole: no scroll bar and a viewport at least as tall as its
    // content.
    auto everyRowShows = [&] {
        auto* list = popup.findChild<QScrollArea*>("behaviorList");
        return list && !list->verticalScrollBar()->isVisible() &&
               list->viewport()->height() >= list->widget()->sizeHint().height();
    };
    open();
    const int plain = popup.height();
    EXPECT_EQ(plain, fitted());
    EXPECT_TRUE(everyRowShows());

    workspace.running = {{.bundleIdentifier = "org.pqrs.Karabiner-Elements", .localizedName = "Karabiner-Elements"}};
    open();
    ASSERT_TRUE(popup.conflictBanner()->isVisible());
    // The banner adds height, at its full text height, and closing it returns exactly to the plain
    // height.
    EXPECT_GT(popup.height(), plain);
    EXPECT_EQ(popup.height(), fitted());
    EXPECT_GE(popup.conflictBanner()->height(), popup.conflictBanner()->heightForWidth(popup.conflictBanner()->width()))
        << "the banner keeps its full height";
    EXPECT_TRUE(everyRowShows()) << "no behaviour hides behind a scroll bar";

    workspace.running = {};
    open();
    EXPECT_FALSE(popup.conflictBanner()->isVisible());
    EXPECT_EQ(popup.height(), plain) << "no gap where the banner was";
}

TEST_F(MenuBarPanelTest, AnEngineThatCouldNotStartSaysSoUnderTheStatus) {
    grantPermissions();
    // An engine that cannot start leaves the status Paused with a detail line explaining why.
    session.refuseTaps = true;
    panel->refreshState();
    auto* detail = panel->findChild<QLabel*>("statusDetail");
    ASSERT_TRUE(detail);
    EXPECT_EQ(panel->status().word, "Paused");
    EXPECT_TRUE(detail->isVisibleTo(panel));
    EXPECT_EQ(detail->text(), "Switched on, but Orvane could not start reading the keyboard.");

    // Switched off is only "Paused": nothing more to say.
    session.refuseTaps = false;
    // Switched off, the status is Paused and the detail line is hidden.
    model->editConfiguration([](auto& c) { c.remapperEnabled = false; });
    panel->refreshState();
    EXPECT_EQ(panel->status().word, "Paused");
    EXPECT_FALSE(detail->isVisibleTo(panel));
}

TEST(MenuBarRows, AToggleRowsIconIsSecondaryAndItsTitlePrimary) {
    QWidget root;
    componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
    // A switch row alone on a themed root, bound to a stored true.
    auto* row = new MenuBarToggleRow("accessibility", "Shift Holds", componentkit::Binding<bool>::stored(true), true, &root);
    row->resize(static_cast<QWidget*>(row)->sizeHint());
    QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const RowLook look = row->look();
    // When the environment variable names a directory, the render is saved there.
    if (const char* dir = std::getenv("ORVANE_REVIEW_DIR")) image.save(QString::fromUtf8(dir) + "/toggle-row.png");
    // The strongest alpha in a column range across the full height.
    auto strongest = [&](double left, double right) {
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = int(left); x < int(right); ++x) alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        }
        return alpha;
    };
    const double iconLeft = look.insetH + look.paddingH;
    const double titleLeft = iconLeft + look.iconWidth + look.spacing;
    // Black ink at the secondary level (half opacity) for the icon, at the primary level for the title.
    EXPECT_LE(strongest(iconLeft, iconLeft + look.iconWidth), 140);
    EXPECT_GE(strongest(iconLeft, iconLeft + look.iconWidth), 100);
    EXPECT_GE(strongest(titleLeft, titleLeft + 40), 200);
}

TEST_F(MenuBarPanelTest, AFailedSaveIsSaidUnderTheStatusUntilASaveWorks) {
    loop.runUntilIdle();
    EXPECT_FALSE(panel->saveFailureLine()->isVisibleTo(panel));
    // With writes failing, the next change shows the failure line with its reason; the next
    // working save hides it.
    defaults.setWritesFail(true);
    model->setRemapperEnabled(false);
    loop.runUntilIdle();
    ASSERT_TRUE(panel->saveFailureLine()->isVisibleTo(panel));
    EXPECT_EQ(panel->saveFailureLine()->text(), "Settings could not be saved: the disk refused the write");
    EXPECT_EQ(panel->saveFailureLine()->textFormat(), Qt::PlainText);
    defaults.setWritesFail(false);
    model->setRemapperEnabled(true);
    loop.runUntilIdle();
    EXPECT_FALSE(panel->saveFailureLine()->isVisibleTo(panel));
}

TEST_F(MenuBarPanelTest, RowsAndKeysRunTheirActions) {
    // Clicks each button row in order; the card, not a button row, is skipped.
    for (QWidget* row : panel->actionRows()) {
        if (auto* button = dynamic_cast<MenuBarButtonRow*>(row)) button->click();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"settings", "onboarding", "quit"}));
    // The two permission help rows each open one address.
    EXPECT_EQ(workspace.openedAddresses.size(), 2u) << "each permission row opens its settings";
    EXPECT_EQ(updater.userChecks + updater.starts > 0, true);

    opened.clear();
    root.show();
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    // Ctrl+, and Ctrl+Q on the active panel run settings and quit.
    QTest::keyClick(panel, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(opened, (std::vector<std::string>{"settings", "quit"}));
}

TEST_F(MenuBarPanelTest, ReviewRender) {
    workspace.running = {{.bundleIdentifier = "org.pqrs.Karabiner-Elements", .localizedName = "Karabiner-Elements"}};
    // A conflict and an update at once; both schemes are rendered only when the variable is set.
    updater.reportFoundUpdate({.displayVersion = "2.0", .internalVersion = "200"});
    panel->refreshState();
    loop.runUntilIdle();
    panel->adjustSize();
    const char* dir = std::getenv("ORVANE_REVIEW_DIR");
    if (dir) {
        componentkit::renderToPng(*panel, QString::fromUtf8(dir) + "/menubar-panel-light.png", 2.0);
        componentkit::EnvScope::on(&root).write(componentkit::env::colorScheme, platform::ColorScheme::dark);
        loop.runUntilIdle();
        componentkit::renderToPng(*panel, QString::fromUtf8(dir) + "/menubar-panel-dark.png", 2.0);
    }
    // The panel keeps its fixed width of 280.
    EXPECT_EQ(panel->width(), 280);
}

TEST_F(MenuBarPanelTest, AWaylandSessionWithoutTheInputServiceShowsWhatTheToggleShortcutCannotDo) {
    EXPECT_TRUE(panel->desktopNotice()->isHidden());
    EXPECT_TRUE(panel->desktopNotice()->text().isEmpty()) << "hidden, it says nothing to a screen reader";
    // Either variable alone marks the session as Wayland; the model is relaunched for each.
    for (auto variables : {std::pair<std::string, std::string>{"WAYLAND_DISPLAY", "wayland-0"},
                           std::pair<std::string, std::string>{"XDG_SESSION_TYPE", "wayland"}}) {
        environment.set(variables.first, variables.second);
        model.reset();
        launchAndSettle();
        QWidget waylandRoot;
        MenuBarPanel waylandPanel(*model, {}, &waylandRoot);
        EXPECT_FALSE(waylandPanel.desktopNotice()->isHidden()) << variables.first;
        EXPECT_EQ(waylandPanel.desktopNotice()->text().toStdString(),
                  "Wayland session: the toggle shortcut works only while an X11 window has the focus.");

        // The input service reads the shortcut from the keyboards: nothing to say while it lets
        // this user in.
        trust.postingTrusted = true;
        model.reset();
        launchAndSettle();
        MenuBarPanel servedPanel(*model, {}, &waylandRoot);
        EXPECT_TRUE(servedPanel.desktopNotice()->isHidden()) << variables.first;
        EXPECT_TRUE(servedPanel.desktopNotice()->text().isEmpty()) << variables.first;
        // Trust and environment are reset so the next variable is tested alone.
        trust.postingTrusted = false;
        environment.unset(variables.first);
    }
}
