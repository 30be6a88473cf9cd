/*
 * Exercises TagGroup, which shows strings as pills in a wrapping flow layout. It comes as a
 * display group with an optional colour, a multi-select group bound to a set, or a removable group
 * bound to a list. A tap on a pill reaches the binding as one write of the whole new value. The
 * group picks up outside changes only when refresh() rereads the binding. The tests also cover the
 * per-state pill look, the selection animation driven by a frame clock from the environment,
 * wrapping, and a rendered image.
 */
#include "ComponentKit/Display/FlowLayout.h"
#include "ComponentKit/Display/TagGroup.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace componentkit;
using Strings = std::vector<std::string>;
using StringSet = std::set<std::string>;

namespace {

// A bound value that records every write.
template <typename T>
struct Recorded {
    T value;
    std::vector<T> writes;
    // The closures capture this, so a Recorded must outlive every binding it hands out and every
    // widget holding one.
    Binding<T> binding() {
        return Binding<T>([this] { return value; }, [this](const T& v) {
            value = v;
            writes.push_back(v);
        });
    }
};

Strings labels(const TagGroup& group) {
    Strings out;
    for (TagPill* pill : group.pills()) out.push_back(pill->label());
    return out;
}

// Returns the first pill with that label, or null; with duplicate labels the later copies are not
// reachable through it.
TagPill* pill(const TagGroup& group, const std::string& label) {
    for (TagPill* p : group.pills())
        if (p->label() == label) return p;
    return nullptr;
}

// Clicks 4 px from the left edge at half the hinted height, the point these tests use to hit the
// pill's label.
void tapLabel(TagPill* p) { QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->sizeHint().height() / 2)); }
void tapRemove(TagPill* p) {
    // Sizes the pill to its hint first, so removeRect is computed for the same geometry the click
    // is sent against.
    p->resize(p->sizeHint());
    QTest::mouseClick(p, Qt::LeftButton, {}, p->removeRect().center().toPoint());
}

}  // namespace

TEST(TagGroup, AToggleWritesTheWholeSetOnceAndKeepsStringsItDoesNotShow) {
    // elsewhere is not one of the group's strings, yet it must survive every write because the
    // group writes the whole set.
    Recorded<StringSet> selection{{"elsewhere", "b"}, {}};
    TagGroup group({"a", "b", "c"}, selection.binding());
    EXPECT_TRUE(pill(group, "b")->state().selected);

    tapLabel(pill(group, "a"));
    ASSERT_EQ(selection.writes.size(), 1u);
    EXPECT_EQ(selection.writes[0], (StringSet{"a", "b", "elsewhere"}));
    EXPECT_TRUE(pill(group, "a")->state().selected);

    tapLabel(pill(group, "a"));
    ASSERT_EQ(selection.writes.size(), 2u);
    EXPECT_EQ(selection.value, (StringSet{"b", "elsewhere"}));  // as before the first tap

    // A change from outside shows once the group reads the binding again.
    selection.value = {"c"};
    // Without refresh the pills keep the state from the group's last read of the binding.
    group.refresh();
    EXPECT_FALSE(pill(group, "b")->state().selected);
    EXPECT_TRUE(pill(group, "c")->state().selected);
}

TEST(TagGroup, RemovingDeletesEveryCopyAndOnlyTheRemoveButtonRemoves) {
    // dup appears twice, so the removal can be checked to delete every equal string, not just the
    // tapped pill.
    Recorded<Strings> tags{{"x", "dup", "y", "dup"}, {}};
    TagGroup group(tags.binding());
    EXPECT_EQ(labels(group), (Strings{"x", "dup", "y", "dup"}));

    tapLabel(pill(group, "x"));  // a tap on the pill itself does nothing
    EXPECT_TRUE(tags.writes.empty());

    tapRemove(pill(group, "dup"));
    ASSERT_EQ(tags.writes.size(), 1u);
    EXPECT_EQ(tags.writes[0], (Strings{"x", "y"}));
    EXPECT_EQ(labels(group), (Strings{"x", "y"}));

    // The removable group follows its list, also after outside changes; a string still
    // shown keeps its pill.
    TagPill* y = pill(group, "y");
    tags.value = {"y", "z"};
    group.refresh();
    EXPECT_EQ(labels(group), (Strings{"y", "z"}));
    // Pills are matched by string across a refresh, so y keeps its widget pointer while z gets a
    // new pill.
    EXPECT_EQ(pill(group, "y"), y);
}

TEST(TagGroup, DisplayAndMultiSelectKeepTheirFirstTags) {
    // Neither group shows the later pushed string after refresh: they keep the strings they were
    // built with, and only the selection is reread.
    Strings source{"one", "two"};
    TagGroup display(source, std::nullopt);
    Recorded<StringSet> selection{{}, {}};
    TagGroup multi(source, selection.binding());
    source.push_back("three");
    display.refresh();
    multi.refresh();
    EXPECT_EQ(labels(display), (Strings{"one", "two"}));
    EXPECT_EQ(labels(multi), (Strings{"one", "two"}));

    tapLabel(pill(display, "one"));  // nothing to toggle in a display
    EXPECT_FALSE(pill(display, "one")->state().selected);
}

TEST(TagGroup, PillLooks) {
    const TagTokens tokens;
    const Color tint = tokens.tintColor;
    struct Case {
        const char* name;
        TagState state;
        Color fill;
        Color stroke;
        Color label;
    };
    const Color primary = Color::primary();
    // Selection swaps primary for the tint, or the accent override, and raises both fill and
    // stroke. Hover raises only the fill: 0.1 to 0.15 unselected and 0.14 to 0.18 selected.
    // 0.15000000000000002 is what 0.1 + 0.05 gives in double arithmetic, which matters because
    // EXPECT_EQ compares colours exactly.
    const Case cases[] = {
        {"rest", {}, primary.opacity(0.1), primary.opacity(0.16), Color::secondary()},
        {"hovered", {.hovered = true}, primary.opacity(0.15000000000000002), primary.opacity(0.16), Color::secondary()},
        {"selected", {.selected = true}, tint.opacity(0.14), tint.opacity(0.3), tint},
        {"selected hovered", {.selected = true, .hovered = true}, tint.opacity(0.18), tint.opacity(0.3), tint},
        {"override", {.selected = true, .accent = Color::systemRed()}, Color::systemRed().opacity(0.14),
         Color::systemRed().opacity(0.3), Color::systemRed()},
    };
    for (const Case& c : cases) {
        TagLook look = tagLook(tokens, "Work", c.state);
        EXPECT_EQ(look.background.fill, ShapeStyle(c.fill)) << c.name;
        EXPECT_EQ(look.background.stroke->color, c.stroke) << c.name;
        EXPECT_EQ(look.background.stroke->placement, StrokePlacement::centered) << c.name;
        EXPECT_EQ(look.label.color, c.label) << c.name;
        EXPECT_EQ(look.label.font, Font::system(12, FontWeight::medium)) << c.name;
        EXPECT_EQ(look.paddingH, 8) << c.name;
        EXPECT_EQ(look.paddingV, 4) << c.name;
        EXPECT_FALSE(look.removeMark) << c.name;
    }
    // Only removable pills get a mark: a multiplication sign in a 13 pt semibold font, heavier
    // than the 12 pt medium label, placed 4 px away.
    TagLook removable = tagLook(tokens, "Work", {.removable = true});
    ASSERT_TRUE(removable.removeMark);
    EXPECT_EQ(removable.removeMark->text, "\u00D7");
    EXPECT_EQ(removable.removeMark->font, Font::system(13, FontWeight::semibold));
    EXPECT_EQ(removable.gap, 4);
}

TEST(TagGroup, SelectionAndHoverAnimateWithTheFastCurve) {
    ManualFrameClock clock;
    QWidget root;
    // The pill animations read their clock from the environment, so a manual clock written on root
    // lets the test step time by hand.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    Recorded<StringSet> selection{{}, {}};
    auto* group = new TagGroup({"a"}, selection.binding(), &root);
    TagPill* a = pill(*group, "a");
    EXPECT_EQ(a->selectedAmount(), 0);
    tapLabel(a);
    // The tap changes the target, but the shown amount moves only when the clock advances.
    EXPECT_EQ(a->selectedAmount(), 0);
    clock.advance(0.05);
    EXPECT_GT(a->selectedAmount(), 0);
    clock.advance(0.05);
    EXPECT_EQ(a->selectedAmount(), 1);  // the 0.1 s ease-out has arrived
}

TEST(TagGroup, PillsWrapAtTheGroupsWidth) {
    TagGroup group({"alpha", "beta", "gamma", "delta", "epsilon"}, std::nullopt);
    EXPECT_EQ(group.flowLayout()->hSpacing(), 4);
    const int oneRow = group.flowLayout()->sizeHint().height();
    // At the single-row width the height is one row; at 80 px the five labels need more than two
    // rows.
    EXPECT_EQ(group.heightForWidth(group.flowLayout()->sizeHint().width()), oneRow);
    EXPECT_GT(group.heightForWidth(80), 2 * oneRow);
}

TEST(TagGroup, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* column = new QVBoxLayout(&root);
    column->addWidget(new TagGroup({"Swift", "Rust", "C++", "Go", "Kotlin", "TypeScript", "Zig"}, std::nullopt));
    column->addWidget(new TagGroup({"Work", "Home", "Travel"}, Color::systemOrange()));
    // Static so these bindings outlive root and the groups it owns.
    static Recorded<StringSet> selection{{"Home"}, {}};
    column->addWidget(new TagGroup({"Work", "Home", "Travel", "Errands"}, selection.binding()));
    static Recorded<Strings> tags{{"com.example.editor", "org.terminal", "net.browser"}, {}};
    column->addWidget(new TagGroup(tags.binding()));
    // Uses root's height-for-width answer when it gives one, else its size hint, so the wrapped
    // groups get their full height at 260 px.
    root.resize(260, root.heightForWidth(260) > 0 ? root.heightForWidth(260) : root.sizeHint().height());
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-tags"))));
}
