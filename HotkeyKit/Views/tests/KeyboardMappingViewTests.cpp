/*
 * Tests the keyboard mapping view and its free helpers: label sizing and cap colours per scheme,
 * the key unit chosen for a width, the frames of placed keys, and how the view combines mappings,
 * selection, legend and action panel. MappingViewTest builds views whose callbacks all append to
 * one journal and whose selection binding reads and writes one shared optional key. That lets a
 * test check both the order in which callbacks fire and the state the view shows. PickingMenu
 * replaces the menu presenter: it records each menu and picks an entry at once, so the assign flow
 * finishes synchronously.
 */
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/KeyboardMappingView.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace hotkeykit;
using namespace componentkit;
using Layout = KeyboardLayout;
using platform::ColorScheme;

namespace {

// Picks the entry at `pick` (when set) as soon as the menu is shown.
class PickingMenu final : public MenuPresenter {
public:
    // Holds a reference to the test's list of shown menus, so that list must outlive the
    // presenter.
    PickingMenu(std::vector<std::vector<MenuItem>>& shown, std::optional<std::size_t> pick) : shown_(shown), pick_(pick) {}
    // Records the items before picking, so a test sees the menu even when the pick changes the
    // view. When pick_ is empty, the menu is recorded and nothing is chosen.
    void present(QWidget*, const std::vector<MenuItem>& items, PickHandler onPick) override {
        shown_.push_back(items);
        if (pick_) onPick(*pick_);
    }

private:
    std::vector<std::vector<MenuItem>>& shown_;
    std::optional<std::size_t> pick_;
};

struct MappingViewTest : ::testing::Test {
    // The value the binding reads and writes; tests assign it directly to preset a selection
    // without adding a journal entry.
    std::shared_ptr<std::optional<KeyCode>> selected = std::make_shared<std::optional<KeyCode>>();
    std::vector<std::string> journal;
    std::vector<std::vector<MenuItem>> menus;

    Binding<std::optional<KeyCode>> selection() {
        return Binding<std::optional<KeyCode>>([this] { return *selected; },
                                               [this](const std::optional<KeyCode>& key) {
                                                   *selected = key;
                                                   // Each write is journaled as "select <name>", which
                                                   // lets tests see whether a selection came before the
                                                   // matching tap.
                                                   journal.push_back("select " + std::string(name(*key)));
                                               });
    }
    std::unique_ptr<KeyboardMappingView> make(const Layout& layout, std::vector<KeyboardKeyMapping> mappings,
                                              std::vector<KeyboardMappingAction> actions = {}, bool legend = true,
                                              bool withAssign = true, bool withClear = true) {
        auto view = std::make_unique<KeyboardMappingView>(
            layout, mappings, actions, selection(), legend,
            [this](KeyCode key) {
                // Appends " (selected)" when the selection already equals the tapped key, which
                // shows whether the view wrote the selection before calling the tap callback.
                journal.push_back("tap " + std::string(name(key)) + (*selected == key ? " (selected)" : ""));
            },
            withAssign ? KeyboardMappingView::AssignCallback([this](KeyCode key, const KeyboardMappingAction& action) {
                journal.push_back("assign " + std::string(name(key)) + " " + action.id);
            })
                       : KeyboardMappingView::AssignCallback(),
            withClear ? KeyboardMappingView::KeyCallback(
                            [this](KeyCode key) { journal.push_back("clear " + std::string(name(key))); })
                      : KeyboardMappingView::KeyCallback());
        return view;
    }
};

// kArrow has a description and kBracket has none; the menu check below shows that only titles
// reach the menu entries.
const KeyboardMappingAction kArrow{"arrow", "Arrow", "moves"};
const KeyboardMappingAction kBracket{"bracket", "Bracket", std::nullopt};

}  // namespace

TEST(LayoutKeyCap, LabelSizesColoursAndMarks) {
    struct SizeCase {
        const char* label;
        bool modifier;
        double size;
    };
    // Size depends on label length and the modifier flag. A single letter gets 13, a modifier
    // glyph 12, and an empty modifier label also 12, while long labels drop to 9 or 10.
    for (const SizeCase& c : {SizeCase{"Space", false, 10}, SizeCase{"esc", false, 11}, SizeCase{"⌘", true, 12},
                              SizeCase{"A", false, 13}, SizeCase{"", true, 12}, SizeCase{"abcdefgh", false, 9},
                              SizeCase{"abcdefg", true, 10}}) {
        EXPECT_EQ(layoutKeyLabelSize(c.label, c.modifier), c.size) << c.label;
    }

    struct LookCase {
        ColorScheme scheme;
        bool mapped, selected;
        Color base, top, border;
        double borderWidth;
        double label;
    };
    // The dark cases cover all four mapped/selected combinations and the light ones only the
    // unselected pair. Selection alone decides the border: accent at 0.95 opacity and width 2.
    // Without selection, a mapped key gets accent at 0.55 and an unmapped key a translucent grey,
    // both at width 1. Mapping alone decides the blue fill.
    const LookCase cases[] = {
        {ColorScheme::dark, true, true, Color::rgb(0.08, 0.24, 0.36), Color::rgb(0.11, 0.30, 0.45),
         Color::accent().opacity(0.95), 2, 0.9},
        {ColorScheme::dark, false, true, Color::grey(0.14), Color::grey(0.21), Color::accent().opacity(0.95), 2, 0.9},
        {ColorScheme::dark, true, false, Color::rgb(0.08, 0.24, 0.36), Color::rgb(0.11, 0.30, 0.45),
         Color::accent().opacity(0.55), 1, 0.9},
        {ColorScheme::dark, false, false, Color::grey(0.14), Color::grey(0.21), Color::grey(0.36, 0.3), 1, 0.9},
        {ColorScheme::light, true, false, Color::rgb(0.10, 0.30, 0.45), Color::rgb(0.14, 0.36, 0.54),
         Color::accent().opacity(0.55), 1, 0.93},
        {ColorScheme::light, false, false, Color::grey(0.22), Color::grey(0.28), Color::grey(0.45, 0.3), 1, 0.93},
    };
    for (const LookCase& c : cases) {
        // Only mapped, selected and scheme vary between cases; every other input is fixed.
        const LayoutKeyCapLook look = layoutKeyCapLook({"A", 40, 28, false, c.mapped, c.selected, c.scheme});
        EXPECT_EQ(look.baseColor, c.base);
        EXPECT_EQ(look.topColor, c.top);
        EXPECT_EQ(look.border, (StrokeLook{c.border, c.borderWidth}));
        EXPECT_EQ(look.label.color, Color::grey(c.label));
        // A mapped cap carries a dot and an unmapped cap has none.
        EXPECT_EQ(look.dot.has_value(), c.mapped);
        EXPECT_EQ(look.height, 30);  // two points taller than the cap
        EXPECT_EQ(look.baseOffsetY, 2);
        EXPECT_EQ(look.shadow, (Shadow{Color::black(0.45), 2.5, 0, 2}));
    }
}

TEST(KeyboardGeometry, TheUnitComesFromTheWidthAndTheWidestRow) {
    const Layout& compact = Layout::macOSCompact();
    // Widths at or below zero, and 420, which is narrower than the compact layout's 510 at unit
    // 28, all fall back to 28.
    EXPECT_EQ(keyUnitWidth(compact, 0), 28);
    EXPECT_EQ(keyUnitWidth(compact, -5), 28);
    EXPECT_EQ(keyUnitWidth(compact, 600), 34);
    EXPECT_EQ(keyUnitWidth(compact, 420), 28);
    // Total width is 15 units plus a fixed 90: 15×28 + 90 = 510 and 15×34 + 90 = 600, which is why
    // a width of 600 gives unit 34.
    EXPECT_EQ(keyboardGeometry(compact, 28).width, 510);
    EXPECT_EQ(keyboardGeometry(compact, 34).width, 600);

    // Every layout's keys stay inside the inset at the unit computed for the width.
    for (const Layout& layout : {compact, Layout::macOSFullANSI(), Layout::macOSCompactNoKeypad()}) {
        for (double width : {800.0, 1000.0, 1300.0}) {
            const double unit = keyUnitWidth(layout, width);
            const KeyboardGeometry geometry = keyboardGeometry(layout, unit);
            EXPECT_NEAR(geometry.width, width, 1e-6) << "width " << width;
            for (const PlacedKey& placed : geometry.keys) {
                EXPECT_LE(placed.frame.right(), width - 10 + 1e-6) << name(placed.key.keyCode);
            }
        }
    }
}

TEST(KeyboardGeometry, KeySizesAndTheInvertedT) {
    const Layout sample{{Layout::Section{{Layout::Row{{Layout::Key(KeyCode::tab, "tab", 1.5), Layout::Gap{0.5},
                                                       Layout::Key(KeyCode::shift, "⇧", 2.25, true),
                                                       Layout::Stack{{Layout::Key(KeyCode::upArrow),
                                                                      Layout::Key(KeyCode::downArrow)}}}}}}}};
    const KeyboardGeometry at34 = keyboardGeometry(sample, 34);
    ASSERT_EQ(at34.keys.size(), 4u);
    // A key of w units is w×unit plus 5 for each unit boundary it spans: 1.5×34 + 0.5×5 = 53.5,
    // and 2.25×34 + 1.25×5 = 82.75 below.
    EXPECT_EQ(at34.keys[0].frame.width(), 53.5);
    // A 0.5-unit gap at 34 is 17 points, with the usual 5-point spacing on each side of it.
    EXPECT_EQ(at34.keys[1].frame.left() - at34.keys[0].frame.right(), 5 + 17 + 5);  // a half-unit gap is 17
    EXPECT_EQ(at34.keys[1].frame.width(), 82.75);
    // Two stacked keys share one row height: (34 − 2) / 2 = 16 each, with 2 points between them.
    EXPECT_EQ(at34.keys[2].frame.height(), 16);
    EXPECT_EQ(at34.keys[3].frame.top() - at34.keys[2].frame.bottom(), 2);
    EXPECT_EQ(at34.keys[2].frame.left(), at34.keys[3].frame.left());

    const KeyboardGeometry at28 = keyboardGeometry(Layout{{Layout::Section{{Layout::Row{
                                                         {Layout::Key(KeyCode::a), Layout::Key(KeyCode::deleteKey, "delete", 2)}}}}}},
                                                     28);
    EXPECT_EQ(at28.keys[0].frame.size(), QSizeF(28, 28));
    // 2×28 + 1×5 = 61, by the same width rule.
    EXPECT_EQ(at28.keys[1].frame.width(), 61);

    // The full layout's up arrow sits over its down arrow, clear of the right shift key.
    const KeyboardGeometry full = keyboardGeometry(Layout::macOSFullANSI(), 30);
    const auto find = [&](KeyCode key) {
        // Dereferences the find_if result without a check, so every key looked up must be present
        // in the full layout.
        return std::find_if(full.keys.begin(), full.keys.end(), [&](const PlacedKey& p) { return p.key.keyCode == key; })->frame;
    };
    // The up arrow must be centred over the down arrow and sit entirely to the right of the right
    // shift key.
    EXPECT_EQ(find(KeyCode::upArrow).center().x(), find(KeyCode::downArrow).center().x());
    EXPECT_GT(find(KeyCode::upArrow).left(), find(KeyCode::rightShift).right());
}

TEST_F(MappingViewTest, TheViewTakesItsUnitFromItsWidth) {
    QWidget host;
    // release() passes ownership to host through setParent, so host deletes the view.
    KeyboardMappingView* view = make(Layout::macOSCompact(), {}).release();
    view->setParent(&host);
    // Even before it is shown, the view reports the minimum unit of 28.
    EXPECT_EQ(view->keyUnitWidth(), 28);
    host.show();
    EXPECT_EQ(view->keyButton(KeyCode::a)->cap().width, 28);
    // Resizing makes the view recompute its unit and update its caps. At 600 the unit becomes 34;
    // at 420, which is below 510, it falls back to 28 and the size hint stays at 510.
    view->resize(600, 400);
    EXPECT_EQ(view->keyUnitWidth(), 34);
    EXPECT_EQ(view->keyButton(KeyCode::a)->cap().width, 34);
    // At unit 34 the stacked up-arrow cap is 16 tall, matching the stacked-key geometry.
    EXPECT_EQ(view->keyButton(KeyCode::upArrow)->cap().height, 16);
    view->resize(420, 400);
    EXPECT_EQ(view->keyUnitWidth(), 28);
    EXPECT_EQ(view->minimumSizeHint().width(), 510);
}

TEST_F(MappingViewTest, TheLastMappingOfAKeyWinsEverywhere) {
    // Two mappings for return: the later "T" replaces "first" in the mapping table, the legend,
    // the panel text and the accessible name.
    auto view = make(Layout::macOSCompact(), {{KeyCode::returnKey, "first", std::nullopt}, {KeyCode::returnKey, "T", std::nullopt}},
                     {kArrow});
    *selected = KeyCode::returnKey;
    // Needed because setting *selected directly bypasses the view, so it must be told to read the
    // selection again.
    view->refresh();
    EXPECT_EQ(view->mappings().at(KeyCode::returnKey).title, "T");
    EXPECT_EQ(legendMappings(view->layout(), view->mappings()),
              (std::vector<KeyboardKeyMapping>{{KeyCode::returnKey, "T", std::nullopt}}));
    EXPECT_EQ(view->selectionCurrent(), QStringLiteral("Current: T"));
    EXPECT_EQ(view->selectionTitle(), QStringLiteral("Selected Key: Enter"));
    EXPECT_EQ(view->keyButton(KeyCode::returnKey)->accessibleName(), QStringLiteral("Enter key, mapped to T"));
    EXPECT_EQ(view->keyButton(KeyCode::tab)->accessibleName(), QStringLiteral("Tab key"));
    // The right command key is named "Super" in the accessible name.
    EXPECT_EQ(view->keyButton(KeyCode::rightCommand)->accessibleName(), QStringLiteral("Right Super key"));
    EXPECT_TRUE(view->keyButton(KeyCode::returnKey)->cap().isMapped);
    // The layout's own label "Enter" takes precedence over the default glyph ⏎ listed below.
    EXPECT_EQ(view->keyButton(KeyCode::returnKey)->cap().label, "Enter");  // the layout's own label
    EXPECT_EQ(view->keyButton(KeyCode::space)->cap().label, "Space");

    // Default labels: the special keys' glyphs, and the keypad digits rather than their long names.
    const std::pair<KeyCode, const char*> labels[] = {
        {KeyCode::returnKey, "⏎"}, {KeyCode::tab, "⇥"},     {KeyCode::space, "Space"}, {KeyCode::rightControl, "Ctrl"},
        {KeyCode::upArrow, "↑"},   {KeyCode::keypad7, "7"}, {KeyCode::keypadEquals, "="}, {KeyCode::f5, "F5"},
        {KeyCode::quote, "'"},
    };
    for (const auto& [key, label] : labels) EXPECT_EQ(defaultKeyLabel(key), label) << name(key);
}

TEST_F(MappingViewTest, TheLegendListsLayoutKeysOnceInReadingOrder) {
    // j is placed twice; the legend lists j once, at its first position, then h. Escape is dropped
    // because a mapping for a key the layout does not place never reaches the legend.
    const Layout twice{{Layout::Section{{Layout::Row{{Layout::Key(KeyCode::j), Layout::Key(KeyCode::h)}},
                                         Layout::Row{{Layout::Key(KeyCode::j)}}}}}};
    const KeyMappings mappings = mappingsByKey({{KeyCode::j, "down", ""},
                                                {KeyCode::escape, "not in the layout", std::nullopt},
                                                {KeyCode::h, "left", "moves"}});
    EXPECT_EQ(legendMappings(twice, mappings), (std::vector<KeyboardKeyMapping>{{KeyCode::j, "down", ""},
                                                                                 {KeyCode::h, "left", "moves"}}));

    struct Case {
        const char* name;
        bool showsLegend;
        std::vector<KeyboardKeyMapping> mappings;
        bool box;
    };
    // The legend box shows only when the legend is turned on and at least one mapped key is in the
    // layout.
    const Case cases[] = {
        {"mapped keys", true, {{KeyCode::h, "left", std::nullopt}}, true},
        {"legend off", false, {{KeyCode::h, "left", std::nullopt}}, false},
        {"nothing of the layout mapped", true, {{KeyCode::escape, "x", std::nullopt}}, false},
    };
    for (const Case& c : cases) {
        auto view = make(Layout::macOSCompact(), c.mappings, {}, c.showsLegend);
        EXPECT_EQ(view->showsLegendBox(), c.box) << c.name;
        // The compact layout has no escape key, so keyButton returns null for it.
        EXPECT_FALSE(view->keyButton(KeyCode::escape)) << c.name;
    }
}

TEST_F(MappingViewTest, ThePanelAndClearShowWhenTheyMayAct) {
    struct Case {
        const char* name;
        std::optional<KeyCode> selected;
        std::vector<KeyboardMappingAction> actions;
        bool assign, clear;
        bool panel, clearShown;
        const char* current;
    };
    // The panel needs a selection, at least one action and an assign callback. Clear also needs
    // the selected key to be mapped and a clear callback. A selected key outside the layout still
    // gets the panel and reads "Unassigned". When the panel is hidden, the current text is empty.
    const Case cases[] = {
        {"mapped and everything given", KeyCode::h, {kArrow}, true, true, true, true, "Current: left"},
        {"unmapped key", KeyCode::a, {kArrow}, true, true, true, false, "Current: Unassigned"},
        {"no clear callback", KeyCode::h, {kArrow}, true, false, true, false, "Current: left"},
        {"no actions", KeyCode::h, {}, true, true, false, false, ""},
        {"no assign callback", KeyCode::h, {kArrow}, false, true, false, false, ""},
        {"nothing selected", std::nullopt, {kArrow}, true, true, false, false, ""},
        {"selected outside the layout", KeyCode::escape, {kArrow}, true, true, true, false, "Current: Unassigned"},
    };
    for (const Case& c : cases) {
        *selected = c.selected;
        auto view = make(Layout::macOSCompact(), {{KeyCode::h, "left", std::nullopt}}, c.actions, false, c.assign, c.clear);
        EXPECT_EQ(view->showsSelectionPanel(), c.panel) << c.name;
        EXPECT_EQ(view->showsClear(), c.clearShown) << c.name;
        EXPECT_EQ(view->selectionCurrent().toStdString(), c.current) << c.name;
        // keyButton is null for keys outside the layout, hence the guard before the dereference.
        if (c.selected && view->keyButton(*c.selected)) { EXPECT_TRUE(view->keyButton(*c.selected)->cap().isSelected); }
    }
}

TEST_F(MappingViewTest, AClickSelectsBeforeTheTapAndThePanelActsOnTheSelection) {
    auto view = make(Layout::macOSCompact(), {{KeyCode::h, "left", std::nullopt}}, {kArrow, kBracket});
    // Picks entry 1, which is Bracket, as soon as a menu is shown.
    view->setMenuPresenter(std::make_unique<PickingMenu>(menus, 1));
    QTest::mouseClick(view->keyButton(KeyCode::h), Qt::LeftButton);
    QTest::mouseClick(view->keyButton(KeyCode::h), Qt::LeftButton);
    // Clicking the already-selected key writes the selection again, and each tap follows its own
    // select.
    EXPECT_EQ(journal, (std::vector<std::string>{"select h", "tap h (selected)", "select h", "tap h (selected)"}));
    EXPECT_TRUE(view->keyButton(KeyCode::h)->cap().isSelected);

    journal.clear();
    // Assign shows the action menu and the picked Bracket is assigned to h; clear acts on h.
    // Neither writes the selection, so the journal has no "select" entry.
    view->clickAssign();
    view->clickClear();
    EXPECT_EQ(journal, (std::vector<std::string>{"assign h bracket", "clear h"}));
    ASSERT_EQ(menus.size(), 1u);
    // Entries carry only action titles; kArrow's description does not appear.
    EXPECT_EQ(menus[0], (std::vector<MenuItem>{{std::nullopt, "Arrow", false}, {std::nullopt, "Bracket", false}}));
    EXPECT_EQ(*selected, KeyCode::h);  // neither changes the selection

    // Only caps whose look changed are redrawn.
    const int before = view->keyButton(KeyCode::a)->capChanges();
    QTest::mouseClick(view->keyButton(KeyCode::j), Qt::LeftButton);
    EXPECT_EQ(view->keyButton(KeyCode::a)->capChanges(), before);
}
