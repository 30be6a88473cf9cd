/*
 * Checks ControlDropdown and its DropdownList. The tests cover the list's placement relative to
 * the trigger, the transactions a pick writes, what does and does not close the list, scrolling
 * once the rows pass a 220 cap, recreating the list on reopen, options replaced while the list is
 * open, and the values that the look functions derive from tokens. DropdownFixture writes a
 * ManualFrameClock into the window's environment, so animations only advance when a test steps the
 * clock. Its binding records the current Transaction on every write, which lets tests check how a
 * pick was animated.
 */
#include "ComponentKit/Pickers/ControlDropdown.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Transaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

// Tokens are read straight from an EnvChain, with no widget tree involved.
DropdownTokens tokensUnder(const EnvChain& writes) {
    return DropdownTokens::read([&](const auto& key) { return writes.read(key); });
}

// Both events go out through sendEvent, so they are handled synchronously before click returns. at
// is in the widget's own coordinates.
void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// A window holding one dropdown over `count` numbered options, on a hand-stepped clock.
struct DropdownFixture {
    explicit DropdownFixture(int count, int initial = 0) : value(initial) {
        // The clock is written on the window, so the dropdown created as its child reads the
        // manual clock.
        EnvScope::on(&window).write(env::frameClock, static_cast<FrameClock*>(&clock));
        std::vector<int> options;
        for (int i = 0; i < count; ++i) options.push_back(i);
        // The setter also records Transaction::current(), which is nullopt or the animation of the
        // write.
        Binding<int> binding([this] { return value; },
                             [this](const int& v) {
                                 value = v;
                                 writes.push_back(Transaction::current());
                             });
        dropdown = new ControlDropdown(binding, options, [](const int& v) { return "Option " + std::to_string(v); },
                                       {}, &window);
        window.resize(320, 400);
        // The trigger sits at (20, 30), 200 wide, at its own hint height of 28.
        dropdown->setGeometry(20, 30, 200, dropdown->sizeHint().height());
    }

    // Members are destroyed in reverse order, so the clock outlives the window that refers to it.
    ManualFrameClock clock;
    QWidget window;
    int value;
    std::vector<std::optional<Animation>> writes;
    // The window owns the dropdown as a Qt child.
    ControlDropdown* dropdown;
};

}  // namespace

TEST(Dropdown, TwentyEightPointsTallOpenOrClosedWithTheListAtThirtyTwo) {
    DropdownFixture f(4);
    EXPECT_EQ(f.dropdown->sizeHint().height(), 28);
    f.dropdown->toggle();
    // Running the clock to idle finishes the opening animation before the geometry is measured.
    f.clock.runUntilIdle();
    ASSERT_NE(f.dropdown->list(), nullptr);
    EXPECT_EQ(f.dropdown->sizeHint().height(), 28);
    QRectF list = f.dropdown->list()->listRect();
    // The list starts 32 below the trigger's top, which is 4 below the bottom of a 28-tall
    // trigger.
    EXPECT_DOUBLE_EQ(list.top() - f.dropdown->y(), 32);
    EXPECT_DOUBLE_EQ(list.left(), f.dropdown->x());
    EXPECT_DOUBLE_EQ(list.width(), f.dropdown->width());
    // The list is parented to the window, not the trigger, so Qt does not clip it to the trigger's
    // 28-pixel height.
    EXPECT_EQ(f.dropdown->list()->parentWidget(), &f.window);

    // The list follows the control when it moves.
    f.dropdown->move(40, 90);
    EXPECT_DOUBLE_EQ(f.dropdown->list()->listRect().top(), 90 + 32);
    // (41, 123) lies one pixel inside the list's left and top edges after the move to (40, 90).
    EXPECT_TRUE(f.dropdown->list()->geometry().contains(QPoint(41, 90 + 33)));

    // It hides with its control and comes back with it.
    f.dropdown->hide();
    // isVisibleTo is used because the window itself is never shown.
    EXPECT_FALSE(f.dropdown->list()->isVisibleTo(&f.window));
    f.dropdown->show();
    EXPECT_TRUE(f.dropdown->list()->isVisibleTo(&f.window));
}

TEST(Dropdown, APickWritesInAFastTransactionThenClosesInAnInteractiveOne) {
    // The value starts at 2, so the click below picks the row that is already chosen.
    DropdownFixture f(4, 2);
    f.dropdown->toggle();
    f.clock.runUntilIdle();
    // The recorder collects every transaction opened from this point on.
    Transaction::Recorder recorder;
    DropdownList* list = f.dropdown->list();
    click(list, list->rowRect(2).center());  // the chosen row writes again
    EXPECT_EQ(recorder.transactions(),
              (std::vector<std::optional<Animation>>{env::motionFast.defaultValue, env::motionInteractive.defaultValue}));
    ASSERT_EQ(f.writes.size(), 1u);
    EXPECT_EQ(f.writes[0], env::motionFast.defaultValue);
    EXPECT_EQ(f.value, 2);
    EXPECT_FALSE(f.dropdown->isExpanded());
    // After closing, list() is null; the list does not stay around hidden.
    EXPECT_EQ(f.dropdown->list(), nullptr);
}

TEST(Dropdown, OutsideClicksKeepItOpenWhileTheTriggerAndEscapeClose) {
    DropdownFixture f(3);
    auto* elsewhere = new QWidget(&f.window);
    elsewhere->setGeometry(250, 300, 50, 50);
    // A click on the trigger opens the list on its own, without toggle().
    click(f.dropdown, QPointF(10, 10));
    EXPECT_TRUE(f.dropdown->isExpanded());

    click(elsewhere, QPointF(5, 5));
    // This clicks the window itself, outside both the trigger and the list.
    click(&f.window, QPointF(300, 10));
    EXPECT_TRUE(f.dropdown->isExpanded());
    EXPECT_NE(f.dropdown->list(), nullptr);

    click(f.dropdown, QPointF(10, 10));
    EXPECT_FALSE(f.dropdown->isExpanded());

    // Escape closes it as it closes a combo box's list, without a pick.
    f.dropdown->toggle();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.dropdown, &escape);
    EXPECT_FALSE(f.dropdown->isExpanded());
    // Escape is accepted, so it does not travel on to the window.
    EXPECT_TRUE(escape.isAccepted());
    // No click or key in this test picked a row, so the binding was never written.
    EXPECT_TRUE(f.writes.empty());
}

TEST(Dropdown, ScrollsWheneverTheRowsAreTallerThanTheCap) {
    // The counts straddle eight rows, where the content first needs more than the 220 cap.
    for (int count : {3, 7, 8, 9, 20}) {
        SCOPED_TRACE(count);
        DropdownFixture f(count);
        f.dropdown->toggle();
        f.clock.runUntilIdle();
        DropdownList* list = f.dropdown->list();
        bool taller = list->contentHeight() > 220;
        // Only counts of eight or more are asserted to be taller. For every count, isScrollable
        // must simply match taller.
        if (count >= 8) { EXPECT_TRUE(taller); }  // eight rows of this size need more than the cap
        EXPECT_EQ(list->isScrollable(), taller);
        EXPECT_LE(list->visibleHeight(), 220);
        if (!taller) {
            // A list that fits ignores scrolling, and its offset stays 0.
            list->scrollBy(100);
            EXPECT_EQ(list->scrollOffset(), 0);
            continue;
        }
        // The last row can be brought into view and picked.
        list->scrollBy(1e6);
        QRectF last = list->rowRect(std::size_t(count - 1));
        // listRect is in window coordinates. Shifting it by the list's top-left puts it in list
        // coordinates, the same as rowRect.
        QRectF box = list->listRect().translated(-QPointF(list->geometry().topLeft()));
        // The half-pixel tolerance allows for fractional row positions.
        EXPECT_LE(last.bottom(), box.bottom() + 0.5);
        EXPECT_GE(last.top(), box.top());
        click(list, last.center());
        EXPECT_EQ(f.value, count - 1);
    }
    // The fixture is a temporary, so it is made and destroyed within this one line.
    EXPECT_GT(DropdownFixture(7).dropdown->sizeHint().height(), 0);
}

TEST(Dropdown, ReopeningRecreatesTheRowsWithHoverCleared) {
    DropdownFixture f(4);
    f.dropdown->toggle();
    f.clock.runUntilIdle();
    // A QPointer becomes null when its widget is deleted, which is how the old list's destruction
    // is seen.
    QPointer<DropdownList> first = f.dropdown->list();
    first->hoverRow(1);
    EXPECT_EQ(first->hoveredRow(), 1u);
    // 0.125 matches the hoveredRow alpha in the defaults row of the look table below.
    EXPECT_NEAR(first->rowLookAt(1).background.alpha(), 0.125, 1e-12);
    f.dropdown->toggle();
    // The clock is not stepped between the two toggles: the list closes and then opens fresh.
    f.dropdown->toggle();
    DropdownList* second = f.dropdown->list();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->hoveredRow(), std::nullopt);
}

TEST(Dropdown, OptionsThatChangeWhileTheListIsOpenAreDrawnAsTheyNowAre) {
    // With 1 or 3 options, hovered row 11 no longer exists. With 20 it does. With 0 there are no
    // rows at all.
    for (int after : {1, 3, 20, 0}) {
        SCOPED_TRACE(after);
        DropdownFixture f(12);
        f.dropdown->toggle();
        f.clock.runUntilIdle();
        DropdownList* list = f.dropdown->list();
        list->scrollBy(1e6);
        // Row 11 is the last of 12, so it is hovered while the list is scrolled to its end.
        list->hoverRow(11);
        std::vector<int> options;
        for (int i = 0; i < after; ++i) options.push_back(i);
        // The new binding does not record writes; only the options and labels change here.
        f.dropdown->setOptions(Binding<int>([&f] { return f.value; }, [&f](const int& v) { f.value = v; }), options,
                               [](const int& v) { return "Now " + std::to_string(v); });
        ASSERT_EQ(f.dropdown->list(), list) << "the list stays open";
        EXPECT_EQ(list->rowCount(), std::size_t(after));
        // The hover survives only when row 11 still exists, which here means after is 20.
        EXPECT_EQ(list->hoveredRow(), after > 11 ? std::optional<std::size_t>(11) : std::nullopt);
        // The offset must fall within the new maximum scroll, which is 0 once the rows fit.
        EXPECT_LE(list->scrollOffset(), std::max(0.0, list->contentHeight() - list->visibleHeight()));
        list->resize(list->size());
        // grab() paints the list with its new rows.
        list->grab();  // paints every row there is now
        // after is one past the last row, so hovering it must leave nothing hovered.
        list->hoverRow(std::size_t(after));  // past the end: nothing to hover
        EXPECT_EQ(list->hoveredRow(), std::nullopt);
        list->hoverRow(std::nullopt);
        if (after > 0) {
            list->hoverRow(std::size_t(after - 1));
            list->grab();
            EXPECT_EQ(list->hoveredRow(), std::size_t(after - 1));
        }
    }
}

// The settings preset scales each default alpha by 0.7: 0.1 becomes 0.07, 0.125 becomes 0.0875 and
// 0.025 becomes 0.0175.
TEST(Dropdown, LookTableAtTheDefaultAndTheSettingsFillOpacity) {
    struct Row {
        const char* name;
        EnvChain writes;
        double closed, hovered, open, list, hoveredRow, chosenRow;
    };
    const Row rows[] = {
        {"defaults", EnvChain(), 0.1, 0.15, 0.125, 0.025, 0.125, 0.15},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), 0.07, 0.105, 0.0875, 0.0175, 0.0875,
         0.105},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DropdownTokens t = tokensUnder(row.writes);
        // Only the last two flags vary: (false, false) for closed, (false, true) for hovered and
        // (true, true) for open.
        DropdownTriggerLook closed = dropdownTriggerLook(t, "A", false, std::nullopt, false, false);
        DropdownTriggerLook hovered = dropdownTriggerLook(t, "A", false, std::nullopt, false, true);
        DropdownTriggerLook open = dropdownTriggerLook(t, "A", false, std::nullopt, true, true);
        EXPECT_NEAR(closed.shape.fill->color()->alpha(), row.closed, 1e-12);
        EXPECT_NEAR(hovered.shape.fill->color()->alpha(), row.hovered, 1e-12);
        EXPECT_EQ(open.shape.fill->color()->kind(), Color::Kind::accent);
        EXPECT_NEAR(open.shape.fill->color()->alpha(), row.open, 1e-12);
        EXPECT_EQ(open.shape.stroke->color, Color::accent().opacity(0.35));
        EXPECT_NEAR(closed.shape.stroke->color.alpha(), 0.08, 1e-12);
        EXPECT_EQ(closed.symbolColumnWidth, 0);
        DropdownListLook list = dropdownListLook(t);
        EXPECT_NEAR(list.fill.alpha(), row.list, 1e-12);
        // Both list shadows are the same under either token set.
        EXPECT_EQ(list.firstShadow, (Shadow{Color::black(0.12), 12, 0, 4}));
        EXPECT_EQ(list.secondShadow, (Shadow{Color::black(0.06), 4, 0, 2}));
        EXPECT_NEAR(dropdownRowLook(t, "A", std::nullopt, false, true).background.alpha(), row.hoveredRow, 1e-12);
        DropdownRowLook chosen = dropdownRowLook(t, "A", std::nullopt, true, false);
        EXPECT_EQ(chosen.background.kind(), Color::Kind::accent);
        EXPECT_NEAR(chosen.background.alpha(), row.chosenRow, 1e-12);
        EXPECT_TRUE(chosen.showsCheckmark);
        // The chosen row looks the same whether or not the last flag is set.
        EXPECT_EQ(chosen, dropdownRowLook(t, "A", std::nullopt, true, true));
        EXPECT_EQ(dropdownRowLook(t, "A", std::nullopt, false, false).symbolColumnWidth, 16);
    }
    // The list's radius follows cornerRadius up to 10 in these cases: 6 gives 6, while 12 and 22
    // both give 10.
    for (auto [radius, expected] : {std::pair{6.0, 6.0}, {12.0, 10.0}, {22.0, 10.0}}) {
        EXPECT_EQ(dropdownListLook(tokensUnder(EnvChain().write(env::cornerRadius, radius))).cornerRadius, expected);
    }
    DropdownTokens withSymbols = tokensUnder({});
    // With the third flag true and a "star" symbol, the trigger gains a 16-wide symbol column,
    // where it had 0 before.
    DropdownTriggerLook trigger = dropdownTriggerLook(withSymbols, "A", true, "star", false, false);
    EXPECT_EQ(trigger.symbolColumnWidth, 16);
    EXPECT_EQ(trigger.symbolFont.size, withSymbols.typography.captionSize);
    // The trigger draws its symbol at caption size, while a row draws its symbol at label size.
    EXPECT_EQ(dropdownRowLook(withSymbols, "A", "star", false, false).symbolFont.size, withSymbols.typography.labelSize);
}
