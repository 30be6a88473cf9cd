/*
 * Tests ControlPicker in its segmented and menu forms: which writes a click or pick makes, under
 * which animation, the look tables built from tokens, hover, and sizing. PickerFixture binds the
 * picker to a plain string and records each write together with Transaction::current(), so tests
 * can check the animation a write was made in. RecordingMenu replaces the real menu and records
 * the items it is shown, and a test calls the saved handler to pick. The final tests cover the Qt
 * menu presenter, and fades driven by a manual frame clock.
 */
#include "ComponentKit/Pickers/ControlPicker.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Transaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

using namespace componentkit;

namespace {

// The menu that tests open: it records what it was asked to show and picks when told.
class RecordingMenu final : public MenuPresenter {
public:
    // Keeps the latest items and handler only, so a second present replaces what the first
    // recorded.
    void present(QWidget*, const std::vector<MenuItem>& items, PickHandler onPick) override {
        shown = items;
        pick = std::move(onPick);
    }
    std::vector<MenuItem> shown;
    PickHandler pick;
};

// The animation is whatever transaction was current when the binding's setter ran, or none if no
// transaction was open.
struct Write {
    std::string value;
    std::optional<Animation> animation;
};

// A picker over three strings, recording every write with the transaction it came in.
struct PickerFixture {
    explicit PickerFixture(std::string initial, PickerDisplayStyle style = PickerDisplayStyle::segmented)
        : value(std::move(initial)) {
        // The lambdas capture this, so the fixture must stay where it was built for as long as the
        // picker lives.
        Binding<std::string> binding([this] { return value; },
                                     [this](const std::string& v) {
                                         value = v;
                                         writes.push_back({v, Transaction::current()});
                                     });
        picker = new ControlPicker(binding, std::vector<std::string>{"Left", "Centre", "Right"},
                                   [](const std::string& s) { return s; },
                                   [](const std::string& s) -> std::optional<std::string> {
                                       if (s == "Left") return "chevron.left";
                                       return std::nullopt;
                                   },
                                   &root);
        auto menu = std::make_unique<RecordingMenu>();
        this->menu = menu.get();
        picker->setMenuPresenter(std::move(menu));
        // The style is written after the picker is created, so the picker takes it up from the
        // environment rather than from a constructor argument.
        EnvScope::on(&root).write(env::pickerDisplayStyle, style);
        root.resize(300, 60);
        picker->setGeometry(0, 0, 300, picker->sizeHint().height());
    }

    QWidget root;
    std::string value;
    std::vector<Write> writes;
    ControlPicker* picker;
    RecordingMenu* menu;
};

void moveMouse(QWidget* widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Dereferences both the optional style and its colour, so it may be used only on fills that are
// set and hold a plain colour.
double opacityOf(const std::optional<ShapeStyle>& style) { return style->color()->alpha(); }

}  // namespace

TEST(Picker, ASegmentClickWritesInAFastTransactionEvenWhenAlreadySelected) {
    PickerFixture f("Centre");
    std::vector<QRectF> segments = f.picker->segmentRects();
    ASSERT_EQ(segments.size(), 3u);
    // The second click on the already-selected segment still writes, and the click 200 points
    // below lies outside every segment and writes nothing.
    click(f.picker, segments[2].center());
    click(f.picker, segments[2].center());
    click(f.picker, segments[1].center() + QPointF(0, 200));  // outside every segment
    ASSERT_EQ(f.writes.size(), 2u);
    for (const Write& w : f.writes) {
        EXPECT_EQ(w.value, "Right");
        EXPECT_EQ(w.animation, env::motionFast.defaultValue);
    }
    EXPECT_EQ(f.picker->segmentLookAt(2).label.font.weight, FontWeight::semibold);
}

TEST(Picker, SegmentsShareTheWidthExactlyWhateverTheirLabels) {
    QWidget root;
    auto* picker = new ControlPicker(Binding<std::string>::stored("a"),
                                     std::vector<std::string>{"a", "a much longer description", "mid"},
                                     [](const std::string& s) { return s; }, {}, &root);
    // Worked example: 301 minus 4 padding on each side, minus two 6-point gaps, leaves 281, or
    // 93.67 per segment, whatever the label lengths.
    picker->setGeometry(0, 0, 301, 40);
    std::vector<QRectF> rects = picker->segmentRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[0].width(), rects[1].width());
    EXPECT_DOUBLE_EQ(rects[1].width(), rects[2].width());
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 6);
    EXPECT_DOUBLE_EQ(rects[0].left(), 4);  // spacing.xs
    EXPECT_DOUBLE_EQ(rects[2].right(), 301 - 4);
}

TEST(Picker, AMenuPickWritesWithoutAnimationAndTheCheckmarkFollowsTheValue) {
    PickerFixture f("Centre", PickerDisplayStyle::menu);
    // In menu form, a click anywhere on the picker opens the menu, with one item per option and
    // the checkmark on the current value.
    click(f.picker, QPointF(5, 5));
    ASSERT_EQ(f.menu->shown.size(), 3u);
    EXPECT_EQ(f.menu->shown[0], (MenuItem{"chevron.left", "Left", false}));
    EXPECT_EQ(f.menu->shown[1], (MenuItem{std::nullopt, "Centre", true}));
    EXPECT_FALSE(f.menu->shown[2].checked);

    f.menu->pick(1);  // the item with the checkmark writes again
    f.menu->pick(0);
    ASSERT_EQ(f.writes.size(), 2u);
    EXPECT_EQ(f.writes[0].value, "Centre");
    EXPECT_EQ(f.writes[1].value, "Left");
    for (const Write& w : f.writes) EXPECT_EQ(w.animation, std::nullopt);

    // Reopening builds the items again from the value, so the checkmark has moved to "Left".
    f.picker->openMenu();
    EXPECT_TRUE(f.menu->shown[0].checked);
    EXPECT_FALSE(f.menu->shown[1].checked);
    MenuButtonLook label = f.picker->menuLook();
    EXPECT_EQ(label.label.text, "Left");
    EXPECT_EQ(label.symbol, "chevron.left");
}

TEST(Picker, ASelectionOutsideTheOptionsStillShowsOnTheMenuLabel) {
    // A value outside the options is shown as its own text with no symbol. No menu item is
    // checked, and no segment takes the selected colour.
    PickerFixture f("Elsewhere", PickerDisplayStyle::menu);
    EXPECT_EQ(f.picker->menuLook().label.text, "Elsewhere");
    EXPECT_EQ(f.picker->menuLook().symbol, std::nullopt);
    f.picker->openMenu();
    for (const MenuItem& item : f.menu->shown) EXPECT_FALSE(item.checked);
    // The segmented form shows no selected segment.
    EnvScope::on(&f.root).write(env::pickerDisplayStyle, PickerDisplayStyle::segmented);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.picker->segmentLookAt(i).label.color, Color::secondary());
}

TEST(Picker, LookTableAtTheDefaultAndTheSettingsFillOpacity) {
    struct Row {
        const char* name;
        EnvChain writes;
        double container, hovered, selected, menu;
    };
    // The settings preset scales every fill by 0.7, for example 0.05 to 0.035, while stroke alphas
    // stay the same. In both rows, hover is 1.5 times the container fill, selection 2.5 times and
    // the menu 4 times.
    const Row rows[] = {
        {"defaults", EnvChain(), 0.05, 0.075, 0.125, 0.2},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), 0.035, 0.0525, 0.0875, 0.14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PickerTokens t = PickerTokens::read([&](const auto& key) { return row.writes.read(key); });
        SegmentedContainerLook container = segmentedContainerLook(t);
        EXPECT_NEAR(opacityOf(container.shape.fill), row.container, 1e-12);
        EXPECT_NEAR(container.shape.stroke->color.alpha(), 0.08, 1e-12);
        EXPECT_EQ(container.shape.cornerRadius, 10);
        EXPECT_EQ(container.padding, 4);

        SegmentLook rest = segmentLook(t, "A", std::nullopt, false, false);
        SegmentLook hovered = segmentLook(t, "A", std::nullopt, false, true);
        SegmentLook selected = segmentLook(t, "A", std::nullopt, true, false);
        EXPECT_EQ(opacityOf(rest.shape.fill), 0);
        EXPECT_EQ(rest.shape.stroke->color.alpha(), 0);
        EXPECT_NEAR(opacityOf(hovered.shape.fill), row.hovered, 1e-12);
        EXPECT_NEAR(opacityOf(selected.shape.fill), row.selected, 1e-12);
        EXPECT_EQ(selected.shape.stroke->color, Color::accent().opacity(0.72));
        EXPECT_EQ(selected, segmentLook(t, "A", std::nullopt, true, true));  // hover changes nothing when selected
        EXPECT_EQ(rest.paddingH, 9);
        EXPECT_EQ(rest.shape.cornerRadius, 4);

        MenuButtonLook menu = menuButtonLook(t, "A", std::nullopt);
        EXPECT_NEAR(opacityOf(menu.shape.fill), row.menu, 1e-12);
        EXPECT_NEAR(menu.shape.stroke->color.alpha(), 0.12, 1e-12);
        EXPECT_EQ(menu.shape.cornerRadius, 6);
        EXPECT_EQ(menu.paddingH, 10);
    }
    // Segments keep 9 points whatever controlPaddingH holds; the menu button follows it.
    PickerTokens wide = PickerTokens::read([](const auto& key) { return EnvChain().write(env::controlPaddingH, 20.0).read(key); });
    EXPECT_EQ(segmentLook(wide, "A", std::nullopt, false, false).paddingH, 9);
    EXPECT_EQ(menuButtonLook(wide, "A", std::nullopt).paddingH, 20);
}

TEST(Picker, HoverShowsOnUnselectedSegmentsAndSwitchingTheFormDiscardsIt) {
    PickerFixture f("Left");
    std::vector<QRectF> segments = f.picker->segmentRects();
    moveMouse(f.picker, segments[1].center());
    EXPECT_EQ(f.picker->hoveredSegment(), 1u);
    EXPECT_GT(opacityOf(f.picker->segmentLookAt(1).shape.fill), 0);
    moveMouse(f.picker, segments[0].center());
    // Hovering the selected segment leaves exactly the selected look, with no hover added.
    EXPECT_EQ(f.picker->segmentLookAt(0), segmentLook(f.picker->tokens(), "Left", "chevron.left", true, false));

    EnvScope::on(&f.root).write(env::pickerDisplayStyle, PickerDisplayStyle::menu);
    // Switching to menu and back clears the remembered hover, so it comes back empty.
    EnvScope::on(&f.root).write(env::pickerDisplayStyle, PickerDisplayStyle::segmented);
    EXPECT_EQ(f.picker->hoveredSegment(), std::nullopt);
}

TEST(Picker, TheMenuButtonIsNeverNarrowerThanItsText) {
    PickerFixture f("Centre", PickerDisplayStyle::menu);
    QSize ideal = f.picker->sizeHint();
    // The minimum width equals the ideal width, so a layout never squeezes the menu button below
    // its text.
    EXPECT_EQ(f.picker->minimumSizeHint().width(), ideal.width());
    EnvScope::on(&f.root).write(env::controlPaddingH, 30.0);
    // The default padding is 10, so raising it to 30 adds 2 * 20 = 40 to the width.
    EXPECT_EQ(f.picker->sizeHint().width(), ideal.width() + 40);
}

TEST(Picker, TheQtMenuShowsTextsAsTheyAreAndReportsThePick) {
    QWidget anchor;
    QtMenuPresenter presenter;
    std::optional<std::size_t> picked;
    presenter.present(&anchor, {{std::nullopt, "Fish & Chips", false}, {"gear", "Settings", true}},
                      [&](std::size_t index) { picked = index; });
    QMenu* menu = anchor.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    // Qt reads a single "&" as a mnemonic marker, so the presenter doubles it to show the
    // ampersand as written.
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Fish && Chips"));
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    actions[1]->trigger();
    EXPECT_EQ(picked, 1u);
    menu->close();
}

TEST(Picker, HoverFadesWithTheFastMotionAndOutsideWritesFollowTheirTransaction) {
    PickerFixture f("Left");
    ManualFrameClock clock;
    EnvScope::on(&f.root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    std::vector<QRectF> segments = f.picker->segmentRects();

    moveMouse(f.picker, segments[1].center());
    EXPECT_TRUE(f.picker->segmentFade(1).isAnimating());
    // The hover fade lasts exactly the fast motion's duration, so advancing by that amount settles
    // it on its target.
    clock.advance(env::motionFast.defaultValue.duration);
    EXPECT_FALSE(f.picker->segmentFade(1).isAnimating());
    EXPECT_EQ(f.picker->segmentFade(1).current(), *f.picker->segmentFade(1).target());

    // Someone else writes: at once outside a transaction, animated inside one.
    f.value = "Right";
    // refresh() outside any transaction moves to the new value at once, without animation.
    f.picker->refresh();
    EXPECT_FALSE(f.picker->segmentFade(2).isAnimating());
    f.value = "Centre";
    // Inside withAnimation, both the newly selected segment and the one it replaces fade, and
    // halfway through the one-second linear animation, segment 2 is still short of its target.
    withAnimation(Animation::linear(1), [&] { f.picker->refresh(); });
    EXPECT_TRUE(f.picker->segmentFade(1).isAnimating());
    EXPECT_TRUE(f.picker->segmentFade(2).isAnimating());
    clock.advance(0.5);
    EXPECT_NE(f.picker->segmentFade(2).current(), *f.picker->segmentFade(2).target());
    clock.runUntilIdle();
    EXPECT_EQ(f.picker->segmentFade(2).current(), *f.picker->segmentFade(2).target());
}
