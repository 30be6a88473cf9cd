/*
 * Checks SettingsMenuSelector from its computed looks down to raw input events. The closed
 * control's look is read under default tokens and under the settings preset. The menu's
 * MenuSelectorEntry actions are checked for title, subtitle and check mark across several
 * selections, including one not offered and an empty list. Later tests drive choices through
 * triggers, synthesized mouse events and keys, read back what the WriteLog binding received, and
 * compare size hints with and without a fixed width. Two helpers are shared: titleOf names each
 * option, and entries pulls the entries out of a menu.
 */
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsMenuSelector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::WriteLog;

namespace {

// Any option without a title of its own, such as a selection no longer offered, still gets a
// readable title that names the raw value.
std::string titleOf(const std::string& option) {
    if (option == "layer") return "Orvane Layer";
    if (option == "modifiers") return "Modifiers";
    if (option == "both") return "Layer & Modifiers";
    return "Unknown (" + option + ")";
}

// qobject_cast yields null for any action that is not a MenuSelectorEntry, so callers assert each
// element before using it.
std::vector<MenuSelectorEntry*> entries(QMenu* menu) {
    std::vector<MenuSelectorEntry*> result;
    for (QAction* action : menu->actions()) result.push_back(qobject_cast<MenuSelectorEntry*>(action));
    return result;
}

}  // namespace

TEST(SettingsMenuSelector, TheClosedControlTakesItsLookFromTheInlineTokens) {
    struct Case {
        const char* name;
        EnvChain writes;
        double fill;
    };
    // The two environments differ only in the field's fill alpha, 0.2 against 0.14; every other
    // value is expected to be the same in both.
    for (const Case& c : {Case{"default tokens", EnvChain(), 0.2},
                          Case{"settings preset", writes::componentPreset(ComponentPreset::settings), 0.14}}) {
        SCOPED_TRACE(c.name);
        QWidget root;
        EnvScope::on(&root).append(c.writes);
        EnvScope::on(&root).write(env::cornerRadius, 20.0);  // the container radius plays no part
        auto* selector = new SettingsMenuSelector(Binding<std::string>::stored("layer"), {"layer", "both"}, std::nullopt,
                                                  titleOf, {}, &root);
        const MenuSelectorLook look = selector->look();
        EXPECT_EQ(look.title, (TextLook{"Orvane Layer", Font::system(12, FontWeight::medium), Color::primary()}));
        EXPECT_EQ(look.chevron, "chevron.up.chevron.down");
        EXPECT_EQ(look.chevronFont, Font::system(10, FontWeight::semibold));
        EXPECT_EQ(look.chevronColor, Color::secondary());
        EXPECT_EQ(look.spacing, 6);
        EXPECT_EQ(look.minimumGap, 4);
        EXPECT_EQ(look.paddingH, 10);
        EXPECT_EQ(look.paddingV, 6);
        // Stays 6 even though the scope wrote a radius of 20 above.
        EXPECT_EQ(look.field.cornerRadius, 6);
        EXPECT_DOUBLE_EQ(look.field.fill->color()->alpha(), c.fill);
        EXPECT_DOUBLE_EQ(look.field.stroke->color.alpha(), 0.12);
        EXPECT_EQ(look.field.stroke->width, 0.8);
        EXPECT_EQ(look.field.stroke->placement, StrokePlacement::inside);
    }
}

TEST(SettingsMenuSelector, TheMenuListsEveryOptionWithItsSubtitleAndChecksTheChosenOne) {
    auto subtitle = [](const std::string& option) -> std::optional<std::string> {
        if (option == "layer") return "Remaps keys while held";
        return std::nullopt;
    };
    struct Case {
        const char* name;
        std::string selection;
        std::vector<std::string> options;
        // An empty function means no subtitles at all, as in the second case, where every entry
        // reports none.
        SettingsMenuSelector::SubtitleFunction subtitle;
        std::vector<std::string> titles;
        std::vector<bool> subtitles;
        std::vector<bool> checked;
        std::string closedTitle;
    };
    // Each case gives, option by option, the expected title, subtitle presence and check mark. A
    // selection outside the options checks nothing and shows titleOf's fallback, "Unknown (gone)".
    // With no options the menu is empty, yet the closed title still comes from the selection.
    const std::vector<Case> cases = {
        {"chosen among the options", "both", {"layer", "modifiers", "both"}, subtitle,
         {"Orvane Layer", "Modifiers", "Layer & Modifiers"}, {true, false, false}, {false, false, true},
         "Layer & Modifiers"},
        {"no subtitle callback", "layer", {"layer", "modifiers"}, {}, {"Orvane Layer", "Modifiers"}, {false, false},
         {true, false}, "Orvane Layer"},
        {"chosen one not offered", "gone", {"layer", "modifiers"}, subtitle, {"Orvane Layer", "Modifiers"},
         {true, false}, {false, false}, "Unknown (gone)"},
        {"no options", "layer", {}, subtitle, {}, {}, {}, "Orvane Layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsMenuSelector selector(Binding<std::string>::stored(c.selection), c.options, std::nullopt, titleOf,
                                      c.subtitle);
        EXPECT_EQ(selector.look().title.text, c.closedTitle);
        const auto list = entries(selector.menu());
        // ASSERT stops a case whose count differs before the loop indexes past the end of the
        // expected vectors.
        ASSERT_EQ(list.size(), c.options.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_NE(list[i], nullptr);
            EXPECT_EQ(list[i]->option(), c.options[i]);
            EXPECT_EQ(list[i]->look().title.text, c.titles[i]);
            EXPECT_EQ(list[i]->look().subtitle.has_value(), c.subtitles[i]);
            EXPECT_EQ(list[i]->look().checked, c.checked[i]);
        }
    }
}

TEST(SettingsMenuSelector, ChoosingAnEntryWritesItEvenWhenAlreadyChosen) {
    WriteLog<std::string> log;
    log.value = "layer";
    SettingsMenuSelector selector(log.binding(), {"layer", "modifiers", "both"}, std::nullopt, titleOf);
    // Triggering the third entry writes "both". The list is then read again and the same entry is
    // triggered a second time, which still writes, followed by the first entry. That makes three
    // writes: "both", "both", "layer".
    entries(selector.menu())[2]->trigger();
    EXPECT_EQ(selector.look().title.text, "Layer & Modifiers");
    auto list = entries(selector.menu());
    EXPECT_TRUE(list[2]->look().checked);
    list[2]->trigger();
    list[0]->trigger();
    EXPECT_EQ(log.writes, (std::vector<std::string>{"both", "both", "layer"}));

    // A press and release on a drawn entry chooses it, and a key press on the focused one does too.
    QWidget* drawn = entries(selector.menu())[1]->defaultWidget();
    // Sized to its hint so that the point (10, 10) lies inside the entry's rect.
    drawn->resize(drawn->sizeHint());
    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, drawn->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, drawn->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Press then release on the second entry writes "modifiers" as the fourth write.
    QApplication::sendEvent(drawn, &press);
    QApplication::sendEvent(drawn, &release);
    EXPECT_EQ(log.value, "modifiers");
    EXPECT_EQ(log.writes.size(), 4u);
}

// The menu keeps one current entry for the keyboard, the highlight and screen readers: a
// pointer resting where the menu opened moves nothing, each step is one focus event for the
// reader, and the drop-down has its focus ring back once the menu closes.
TEST(SettingsMenuSelector, TheKeyboardTheHighlightAndTheReaderFollowOneEntry) {
    WriteLog<std::string> log;
    log.value = "layer";
    QWidget window;
    auto* selector = new SettingsMenuSelector(log.binding(), {"layer", "modifiers", "both"}, std::nullopt, titleOf, {},
                                              &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Reached with Tab (the window gave it the focus on its own when it became active).
    selector->clearFocus();
    selector->setFocus(Qt::TabFocusReason);
    auto* ring = selector->findChild<FocusRing*>();
    // The ring is a FocusRing child of the selector, and it is visible here because the focus came
    // from Tab.
    ASSERT_TRUE(ring && ring->isVisible());

    QTest::keyClick(selector, Qt::Key_Space);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    auto list = entries(menu);
    // Opening while "layer" is chosen makes its entry, the first, current.
    EXPECT_EQ(menu->activeAction(), list[0]) << "the chosen entry is current";
    // The pointer rests over the last entry, where it was when the menu opened.
    QWidget* under = list[2]->defaultWidget();
    // The move is sent at wherever the real cursor is, in the last entry's coordinates; the
    // current entry must not change.
    const QPointF restingAt = under->mapFromGlobal(QCursor::pos());
    QMouseEvent rest(QEvent::MouseMove, restingAt, QCursor::pos(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &rest);
    EXPECT_EQ(menu->activeAction(), list[0]);

    // Each step makes one entry current, which the menu announces as its item; the drawn
    // entries never take the focus, whose own event would say the same place again, unnamed.
    QSignalSpy steps(menu, &QMenu::hovered);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), list[1]);
    // One Down gives exactly one hovered signal.
    EXPECT_EQ(steps.count(), 1);
    for (auto* entry : list) {
        // Each entry takes no focus and carries its text as its accessible name, so the reader
        // hears it only through the menu.
        EXPECT_EQ(entry->defaultWidget()->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(entry->defaultWidget()->accessibleName(), entry->text());
    }

    // Return chooses the current entry; processEvents lets the menu finish closing before the
    // checks.
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(log.value, "modifiers") << "the keyboard's entry, not the one under the pointer";
    EXPECT_FALSE(menu->isVisible());
    // The offscreen platform gives the popup the window's activation and keeps it; a desktop
    // leaves the window active.
    EXPECT_EQ(window.focusWidget(), selector);
    // Activation is handed back so that hasFocus and the ring reflect the window being active
    // again.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(selector->hasFocus());
    EXPECT_TRUE(ring->isVisible()) << "the ring comes back with the focus";

}

TEST(SettingsMenuSelector, TheReleaseOfTheOpeningClickNeverChoosesAnEntry) {
    WriteLog<std::string> log;
    log.value = "layer";
    SettingsMenuSelector selector(log.binding(), {"layer", "modifiers", "both"}, std::nullopt, titleOf);
    // Sized to its hint so that (5, 5) lands on the control.
    selector.resize(selector.sizeHint());
    // The press opens the menu; its release lands on an entry that slid under the pointer.
    const QPointF onSelector(5, 5);
    QMouseEvent open(QEvent::MouseButtonPress, onSelector, selector.mapToGlobal(onSelector), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &open);
    ASSERT_TRUE(selector.findChild<QMenu*>());
    QMenu* menu = selector.findChild<QMenu*>();
    QWidget* drawn = entries(menu)[2]->defaultWidget();
    drawn->resize(drawn->sizeHint());
    const QPointF inside(10, 10);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, drawn->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // This release had no press on the entry itself, so nothing is written.
    QApplication::sendEvent(drawn, &release);
    EXPECT_TRUE(log.writes.empty());
    EXPECT_EQ(log.value, "layer");

    // A press that began elsewhere and a release outside the entry choose nothing either.
    QMouseEvent press(QEvent::MouseButtonPress, inside, drawn->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    const QPointF outside(-5, -5);
    QMouseEvent releaseOutside(QEvent::MouseButtonRelease, outside, drawn->mapToGlobal(outside), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
    // The press on the entry ends with the release outside, and the later release inside follows
    // no fresh press, so neither one chooses.
    QApplication::sendEvent(drawn, &press);
    QApplication::sendEvent(drawn, &releaseOutside);
    QApplication::sendEvent(drawn, &release);
    EXPECT_TRUE(log.writes.empty());
    // Closed here, since no choice closed it.
    menu->close();
}

TEST(SettingsMenuSelector, WithoutAWidthItFitsTheTitleAndWithOneItCutsIt) {
    const std::string longTitle = "A rather long title for a compact control";
    auto title = [&](const std::string&) { return longTitle; };
    // Three selectors: a long title with no width, the same title fixed at 120, and a short title
    // with no width.
    SettingsMenuSelector free(Binding<std::string>::stored("x"), {"x"}, std::nullopt, title);
    SettingsMenuSelector fixed(Binding<std::string>::stored("x"), {"x"}, 120.0, title);
    SettingsMenuSelector shortFree(Binding<std::string>::stored("x"), {"x"}, std::nullopt,
                                   [](const std::string&) { return std::string("On"); });
    // Without a width the hint grows with the title, so the long title's hint exceeds both 120 and
    // the short one's, and the full title is shown.
    EXPECT_GT(free.sizeHint().width(), 120);
    EXPECT_GT(free.sizeHint().width(), shortFree.sizeHint().width());
    free.resize(free.sizeHint());
    EXPECT_EQ(free.shownTitle(), QString::fromStdString(longTitle));
    EXPECT_EQ(fixed.sizeHint().width(), 120);
    fixed.resize(fixed.sizeHint());
    // With width 120 the hint is exactly 120 and the shown title ends in an ellipsis; the height
    // does not depend on the width.
    EXPECT_TRUE(fixed.shownTitle().endsWith(QChar(0x2026)));
    EXPECT_EQ(fixed.sizeHint().height(), free.sizeHint().height());
}
