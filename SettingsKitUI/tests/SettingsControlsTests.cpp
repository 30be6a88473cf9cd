/*
 * Drives each settings control inside a FormWindow and checks what it shows and what it writes
 * back through its binding. Environment values are written with EnvScope on the window's root,
 * above the controls, and the tests read the resulting looks, layouts and styles from the
 * controls. WriteLog stands in for a stored setting: its value is what the binding reads, and its
 * writes vector records every value a control writes, in order. Clicks and keys come through QTest
 * after window.activate(). Some tests change the environment after the controls exist, so a
 * control passes only if it reacts to later writes.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKitUI/SettingsDurationPicker.h"
#include "SettingsKitUI/SettingsHotkeyRow.h"
#include "SettingsKitUI/SettingsOptionSelector.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsSlider.h"
#include "SettingsKitUI/SettingsStepper.h"
#include "SettingsKitUI/SettingsTextField.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsVerticalPicker.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <set>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

namespace fixtures {

// A three-case enum used as the picker value type; its cases and their order come from the
// AllCases specialization below.
enum class Layout { grid, list, columns };

// Returns the label for each case; the picker tests expect exactly these strings as segment and
// tile text.
inline std::string description(Layout layout) {
    switch (layout) {
        case Layout::grid: return "Grid";
        case Layout::list: return "List";
        case Layout::columns: return "Columns";
    }
    // Reached only for a value outside the three enumerators, since the switch covers all of them.
    return "";
}

}  // namespace fixtures

// Lists the cases in the order the pickers show them: the tests expect segment or tile i to follow
// this array, with grid first.
template <>
struct componentkit::AllCases<fixtures::Layout> {
    static constexpr std::array values{fixtures::Layout::grid, fixtures::Layout::list, fixtures::Layout::columns};
};

using fixtures::Layout;

// --- Picker --------------------------------------------------------------------------------

TEST(SettingsPicker, ItsOwnStyleBeatsTheConfigurationWhichBeatsSegmented) {
    // One row of the precedence table: the picker's own style, the configured style (nullopt when
    // nothing is written), and the display style the picker should show.
    struct Case {
        std::optional<PickerStyle> own;
        std::optional<PickerStyle> configured;
        PickerDisplayStyle shown;
    };
    using P = PickerStyle;
    using D = PickerDisplayStyle;
    // Six combinations. With no own style the configuration decides, and with neither the result
    // is segmented. An own style wins either way, so own menu over configured segmented shows
    // menu.
    for (const Case& c : {Case{std::nullopt, std::nullopt, D::segmented}, Case{std::nullopt, P::menu, D::menu},
                          Case{std::nullopt, P::segmented, D::segmented}, Case{P::menu, std::nullopt, D::menu},
                          Case{P::segmented, P::menu, D::segmented}, Case{P::menu, P::segmented, D::menu}}) {
        // Each style prints as its integer value, or -1 for none, so a failing case names its
        // inputs.
        SCOPED_TRACE(::testing::Message() << "own " << (c.own ? int(*c.own) : -1) << ", configured "
                                          << (c.configured ? int(*c.configured) : -1));
        // A fresh window per case, so configuration writes from earlier cases cannot reach this
        // picker.
        FormWindow window;
        // The configuration is written far above, and an outer pickerDisplayStyle never wins.
        EnvScope::on(&window.root).write(env::pickerDisplayStyle, PickerDisplayStyle::menu);
        // Only cases with a configured style write the key, so the first row tests the unwritten
        // default.
        if (c.configured) EnvScope::on(&window.root).write(keys::settingsPickerConfiguration, {true, *c.configured});
        // The nullopt description keeps the row beside its title; c.own is the last argument and
        // may be nullopt.
        auto* picker = window.add(
            new SettingsPicker(QStringLiteral("Layout"), std::nullopt, Binding<Layout>::stored(Layout::list), c.own));
        EXPECT_EQ(picker->picker()->style(), c.shown);
    }
    // A configuration written later reaches pickers without a style of their own, only them.
    FormWindow window;
    // plain has no style of its own and own has segmented; both exist before the configuration
    // below is written.
    auto* plain = window.add(new SettingsPicker(QStringLiteral("A"), std::nullopt, Binding<Layout>::stored(Layout::grid)));
    auto* own = window.add(new SettingsPicker(QStringLiteral("B"), std::nullopt, Binding<Layout>::stored(Layout::grid),
                                              PickerStyle::segmented));
    // Written after both pickers exist, so they pass only if they pick up a later environment
    // change.
    EnvScope::on(&window.root).write(keys::settingsPickerConfiguration, {false, PickerStyle::menu});
    EXPECT_EQ(plain->picker()->style(), PickerDisplayStyle::menu);
    // own keeps segmented even though the configuration now says menu.
    EXPECT_EQ(own->picker()->style(), PickerDisplayStyle::segmented);
}

TEST(SettingsPicker, ShowsEveryCaseInOrderAndStacksOnlyWithADescription) {
    FormWindow window;
    WriteLog<Layout> log;
    // The stored value starts at columns, so the click on segment 0 below is a real change and
    // shows up in writes.
    log.value = Layout::columns;
    // No description, so this row should lay out horizontally; the symbol map names an image for
    // list only.
    auto* beside = window.add(new SettingsPicker(QStringLiteral("Layout"), std::nullopt, log.binding(), std::nullopt,
                                                 std::unordered_map<Layout, std::string>{{Layout::list, "list.bullet"}}));
    // A description makes the row stack vertically; no symbol map is given.
    auto* stacked = window.add(
        new SettingsPicker(QStringLiteral("Layout"), QStringLiteral("How items are arranged"), log.binding()));
    window.activate();
    EXPECT_EQ(beside->row()->axis(), Qt::Horizontal);
    EXPECT_EQ(stacked->row()->axis(), Qt::Vertical);
    ASSERT_EQ(beside->picker()->optionCount(), 3u);
    // Expected per segment in AllCases order: only list carries the symbol.
    const std::vector<std::optional<std::string>> symbols{std::nullopt, "list.bullet", std::nullopt};
    const std::vector<std::string> labels{"Grid", "List", "Columns"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(beside->picker()->segmentLookAt(i).label.text, labels[i]);
        EXPECT_EQ(beside->picker()->segmentLookAt(i).symbol, symbols[i]);
        // Without a symbol map, no segment has a symbol at all.
        EXPECT_EQ(stacked->picker()->segmentLookAt(i).symbol, std::nullopt);
    }
    // Both pickers share one log, so the single write comes from this click alone.
    beside->picker()->clickSegment(0);
    EXPECT_EQ(log.writes, std::vector<Layout>{Layout::grid});
}

// --- Option selector -----------------------------------------------------------------------

TEST(SettingsOptionSelector, TheSelectedFillAndTheInnerRadiusFollowTheTokens) {
    // One token setup and the look it should produce: the fill alphas of the container and the
    // selected capsule, the outer and inner radii, and the tint the selected stroke uses.
    struct Case {
        const char* name;
        EnvChain writes;
        double containerFill;
        double selectedFill;
        double outerRadius;
        double innerRadius;
        Color tint;
    };
    // The settings preset scales both fill alphas by 0.7 (0.05 to 0.035, 0.125 to 0.0875). The
    // inner radii fit max(4, outer − 4): 10 gives 6, 6 gives 4, 3 gives 4 and 16 gives 12.
    const std::vector<Case> cases = {
        {"default tokens", EnvChain(), 0.05, 0.125, 10, 6, Color::accent()},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), 0.035, 0.0875, 10, 6, Color::accent()},
        {"radius 6", EnvChain().write(env::cornerRadius, 6.0), 0.05, 0.125, 6, 4, Color::accent()},
        {"radius 3", EnvChain().write(env::cornerRadius, 3.0), 0.05, 0.125, 3, 4, Color::accent()},
        {"radius 16, red tint", EnvChain().write(env::cornerRadius, 16.0).write(env::tintColor, Color::systemRed()),
         0.05, 0.125, 16, 12, Color::systemRed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormWindow window;
        // append applies the case's whole chain of writes to the root at once; an empty chain
        // leaves the default tokens.
        EnvScope::on(&window.root).append(c.writes);
        // The bound value "pt" is option 1, so segment 1 is selected and segment 0 is not. The
        // false argument asks for natural widths.
        auto* selector = window.add(new SettingsOptionSelector(Binding<std::string>::stored("pt"),
                                                               std::vector<std::string>{"px", "pt", "em"}, false,
                                                               [](const std::string& s) { return s; }));
        const OptionSelectorLook container = selector->look();
        EXPECT_EQ(container.container.cornerRadius, c.outerRadius);
        EXPECT_DOUBLE_EQ(container.container.fill->color()->alpha(), c.containerFill);
        const OptionSegmentLook selected = selector->segmentLookAt(1);
        const OptionSegmentLook plain = selector->segmentLookAt(0);
        EXPECT_EQ(selected.capsule.cornerRadius, c.innerRadius);
        EXPECT_DOUBLE_EQ(selected.capsule.fill->color()->alpha(), c.selectedFill);
        // The selected stroke is the tint at 0.72 opacity, so the red-tint case expects red here.
        EXPECT_EQ(selected.capsule.stroke->color, c.tint.opacity(0.72));
        EXPECT_EQ(selected.label.font, Font::system(11, FontWeight::semibold));
        EXPECT_EQ(selected.label.color, Color::primary());
        // An unselected capsule keeps its shapes, drawn clear.
        EXPECT_EQ(plain.capsule.cornerRadius, c.innerRadius);
        EXPECT_EQ(*plain.capsule.fill->color(), Color::clear());
        EXPECT_EQ(plain.capsule.stroke->color, Color::clear());
        // Unselected labels use medium weight in the secondary color, against semibold primary for
        // the selected one.
        EXPECT_EQ(plain.label.font, Font::system(11, FontWeight::medium));
        EXPECT_EQ(plain.label.color, Color::secondary());
    }
}

TEST(SettingsOptionSelector, WritesOnClickAndLaysOutEqualOrNaturalSegments) {
    FormWindow window;
    WriteLog<std::string> log;
    // A value that is none of the options, so no segment starts selected.
    log.value = "none of them";
    const std::vector<std::string> options{"A", "Medium", "Much longer text"};
    auto* natural = window.add(
        new SettingsOptionSelector(log.binding(), options, false, [](const std::string& s) { return s; }));
    // true asks for equal widths. This selector shares the log with natural, so a click on either
    // writes to the same place.
    auto* equal = window.add(new SettingsOptionSelector(log.binding(), options, true, [](const std::string& s) { return s; }));
    // An empty option list must still lay out and give a size hint.
    auto* empty = window.add(new SettingsOptionSelector(log.binding(), std::vector<std::string>{}, true,
                                                        [](const std::string& s) { return s; }));
    // A wide root gives the equal-width selector room to grow into.
    window.root.resize(600, 300);
    window.activate();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(natural->isSelected(i));

    // Natural widths follow the text, so they rise from "A" to "Much longer text".
    const std::vector<QRectF> naturalRects = natural->segmentRects();
    EXPECT_LT(naturalRects[0].width(), naturalRects[1].width());
    EXPECT_LT(naturalRects[1].width(), naturalRects[2].width());
    const std::vector<QRectF> equalRects = equal->segmentRects();
    EXPECT_DOUBLE_EQ(equalRects[0].width(), equalRects[2].width());
    EXPECT_GT(equal->width(), natural->width());  // it fills the width offered
    // The last capsule ends 4 points before the selector's right edge, which is the container
    // padding. With 4 on each side, an empty selector measures 8 by 8 below.
    EXPECT_NEAR(equalRects[2].right() + 4, equal->width(), 0.5);
    EXPECT_EQ(empty->sizeHint(), QSize(8, 8));  // the padded container alone

    // A click anywhere on a capsule, padding included, writes its option, again when chosen.
    QTest::mouseClick(natural, Qt::LeftButton, {}, naturalRects[2].topLeft().toPoint() + QPoint(3, 3));
    // This second click hits the capsule that is already selected and still writes, so writes
    // holds two identical entries.
    QTest::mouseClick(natural, Qt::LeftButton, {}, naturalRects[2].center().toPoint());
    EXPECT_EQ(log.writes, (std::vector<std::string>{"Much longer text", "Much longer text"}));
    EXPECT_TRUE(natural->isSelected(2));
    // equal shares the binding, so it shows the new value as selected too.
    EXPECT_TRUE(equal->isSelected(2));
}

// --- Duration and vertical pickers ---------------------------------------------------------

TEST(SettingsDurationPicker, OffersTheDefaultPresetsAndStoresAnyPresetUnchanged) {
    FormWindow window;
    WriteLog<int> log;
    // 20 is inside the 1...20 range but matches no preset, so every button starts secondary.
    log.value = 20;
    // 1 and 20 are the range. No description is given, yet the row is expected to stack
    // vertically.
    auto* picker = window.add(new SettingsDurationPicker(QStringLiteral("Focus"), std::nullopt, log.binding(), 1, 20));
    window.activate();
    EXPECT_EQ(picker->row()->axis(), Qt::Vertical);
    std::vector<std::string> labels;
    for (Button* button : picker->buttons()) labels.push_back(button->title().toStdString());
    // The default presets are 15, 25, 30, 45 and 60 minutes, each labelled with an m suffix.
    EXPECT_EQ(labels, (std::vector<std::string>{"15m", "25m", "30m", "45m", "60m"}));
    EXPECT_EQ(picker->presets(), defaultDurationPresets());

    // Reads each button's current style in order; it is called again after each change so it
    // always sees the current state.
    auto styles = [&] {
        std::vector<ComponentButtonStyle> shown;
        for (Button* button : picker->buttons()) shown.push_back(button->buttonStyle());
        return shown;
    };
    using S = ComponentButtonStyle;
    EXPECT_EQ(styles(), std::vector<S>(5, S::secondary));  // 20 matches no preset
    // 25 lies outside 1...20 and is stored all the same.
    QTest::mouseClick(picker->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(log.writes, std::vector<int>{25});
    // Only the matching preset, button 1, turns primary.
    EXPECT_EQ(styles(), (std::vector<S>{S::secondary, S::primary, S::secondary, S::secondary, S::secondary}));
    // Clicking the preset that is already chosen writes again.
    QTest::mouseClick(picker->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(log.writes, (std::vector<int>{25, 25}));
    // A value set elsewhere shows once refreshed.
    log.value = 60;
    // Setting log.value bypasses the binding's write, so nothing changes until refresh; then 60
    // lights the last button.
    picker->refresh();
    EXPECT_EQ(styles(), (std::vector<S>{S::secondary, S::secondary, S::secondary, S::secondary, S::primary}));

    // An explicitly empty preset list gives no buttons; the gap is still 8.
    auto* none = window.add(new SettingsDurationPicker(QStringLiteral("Break"), QStringLiteral("Minutes"), log.binding(),
                                                       1, 20, std::vector<DurationPreset>{}));
    EXPECT_TRUE(none->buttons().empty());
    EXPECT_EQ(none->gap(), 8);
}

TEST(SettingsVerticalPicker, ShowsEveryCaseWithWhiteAccentAndItsOwnInsets) {
    FormWindow window;
    // A red tint is written above, yet the vertical picker's own tokens are expected to report
    // white.
    EnvScope::on(&window.root).write(env::tintColor, Color::systemRed());
    WriteLog<Layout> log;
    log.value = Layout::list;
    // The symbol map covers columns only and the title map covers columns and grid, so list has
    // neither.
    auto* titled = window.add(new SettingsVerticalPicker(log.binding(), {{Layout::columns, "rectangle.split.3x1"}},
                                                         {{Layout::columns, "Columns"}, {Layout::grid, "Grid"}}));
    auto* bare = window.add(new SettingsVerticalPicker(log.binding(), {}, {}));
    window.activate();
    EXPECT_EQ(titled->picker()->tokens().tintColor, Color::white());
    ASSERT_EQ(titled->picker()->optionCount(), 3u);
    // Expected per tile: list has no title and shows an empty label. With a non-empty symbol map,
    // cases missing from it get an empty symbol string, while the bare picker's empty map gives
    // nullopt for every tile.
    const std::vector<std::string> labels{"Grid", "", "Columns"};
    const std::vector<std::optional<std::string>> symbols{"", "", "rectangle.split.3x1"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(titled->picker()->tileLookAt(i).label.text, labels[i]);
        EXPECT_EQ(titled->picker()->tileLookAt(i).symbol, symbols[i]);
        EXPECT_EQ(bare->picker()->tileLookAt(i).symbol, std::nullopt);
    }
    // The default insets are 12 horizontally and 8 vertically.
    EXPECT_EQ(titled->insets(), QMarginsF(12, 8, 12, 8));
    // Raising horizontalPadding after construction changes only the left and right insets, and the
    // layout margins follow the same values.
    EnvScope::on(&window.root).write(env::horizontalPadding, 20.0);
    EXPECT_EQ(bare->insets(), QMarginsF(20, 8, 20, 8));
    EXPECT_EQ(bare->layout()->contentsMargins(), QMargins(20, 8, 20, 8));
    // Tile 2 is columns, which differs from the stored list, so exactly one write appears.
    titled->picker()->clickTile(2);
    EXPECT_EQ(log.writes, std::vector<Layout>{Layout::columns});
}

// --- Slider and stepper --------------------------------------------------------------------

namespace {

// Presses the slider's strip at evenly spread points and collects what it writes.
template <typename T>
std::set<T> pressAcross(SettingsSlider* row, WriteLog<T>& log) {
    ControlSlider* slider = row->slider();
    const QRectF strip = slider->stripRect();
    // Makes 41 presses from the strip's left edge to its right edge in steps of width/40, all on
    // its vertical centre line.
    for (int i = 0; i <= 40; ++i) {
        const QPoint at(int(strip.left() + strip.width() * i / 40.0), int(strip.center().y()));
        QTest::mouseClick(slider, Qt::LeftButton, {}, at);
    }
    // A set drops repeats, so the result is the distinct values in the log, including any written
    // before the call.
    return std::set<T>(log.writes.begin(), log.writes.end());
}

}  // namespace

TEST(SettingsSlider, WritesOnlyStepMultiplesWhenStepped) {
    FormWindow window;
    WriteLog<float> stepped;
    WriteLog<double> free;
    // Range 0...1 with step 0.25 and precision 2; every stepped write must land on a multiple of
    // the step.
    auto* steppedRow = window.add(new SettingsSlider(QStringLiteral("Opacity"), QStringLiteral("Of the panel"),
                                                     stepped.binding(), 0.f, 1.f, 0.25f, std::nullopt, true, 2));
    // No step, unit "%" and precision 0, so values are written as pressed.
    auto* freeRow = window.add(
        new SettingsSlider(QStringLiteral("Volume"), std::nullopt, free.binding(), 0.0, 1.0, std::nullopt, "%", true, 0));
    window.root.resize(500, 200);
    window.activate();
    EXPECT_EQ(steppedRow->row()->axis(), Qt::Horizontal);
    // Every press rounds to one of five values, and the two ends of the strip reach both bounds.
    EXPECT_EQ(pressAcross(steppedRow, stepped), (std::set<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f}));
    const std::set<double> freeValues = pressAcross(freeRow, free);
    // More than five distinct values shows that the free slider does not snap.
    EXPECT_GT(freeValues.size(), 5u);
    for (double v : freeValues) EXPECT_TRUE(v >= 0 && v <= 1) << v;

    struct Case {
        int precision;
        std::optional<std::string> unit;
        const char* text;
    };
    // The value text is the number with precision decimals, then a space and the unit when there
    // is one; for example, 50 at precision 2 with ms gives "50.00 ms".
    for (const Case& c : {Case{0, "%", "50 %"}, Case{0, std::nullopt, "50"}, Case{2, "ms", "50.00 ms"}}) {
        // Built without a window and deleted at the end of each case.
        auto* row = new SettingsSlider(QStringLiteral("Level"), std::nullopt, Binding<double>::stored(50.0), 0.0, 100.0,
                                       std::nullopt, c.unit, true, c.precision);
        EXPECT_EQ(row->slider()->valueText(), c.text);
        delete row;
    }
}

TEST(SettingsStepper, StepsOnlyInsideTheRangeAndShowsItsValueUnlessTold) {
    // The steppers take this virtual main loop as their last argument.
    platform::VirtualMainLoop loop;
    FormWindow window;
    WriteLog<int> log;
    // 95 with step 10 and range 0...100: one step up would reach 105.
    log.value = 95;
    auto* row = window.add(new SettingsStepper(QStringLiteral("Limit"), QStringLiteral("Per minute"), log.binding(), 0,
                                               100, 10, " /min", std::nullopt, loop));
    // Passing false hides the value; the first row passes nullopt and shows it.
    auto* hidden = window.add(new SettingsStepper(QStringLiteral("Limit"), std::nullopt, log.binding(), 0, 100, 10,
                                                  " /min", false, loop));
    window.activate();
    EXPECT_EQ(row->row()->axis(), Qt::Horizontal);
    // canIncrement is true at 95 because the value is below the upper bound, even though a full
    // step would overshoot.
    EXPECT_TRUE(row->stepper()->canIncrement());
    row->stepper()->increment();  // 105 would leave the range: nothing, not 100
    EXPECT_EQ(log.value, 95);
    row->stepper()->decrement();
    // Decrement moves a full step, from 95 to 85, and writes through the shared binding.
    EXPECT_EQ(log.value, 85);
    // The unit is appended directly, so its leading space belongs to " /min".
    EXPECT_EQ(row->stepper()->valueText(), "85 /min");
    // Without showValue the value is shown; with false it is left out.
    EXPECT_GT(row->stepper()->sizeHint().width(), hidden->stepper()->sizeHint().width());
}

// --- Text field, toggle and hotkey rows ----------------------------------------------------

TEST(SettingsTextField, PutsTheTrailingViewAfterTheFieldAtTheSmallSpacing) {
    struct Case {
        const char* name;
        SpacingScale scale;
        int gap;
    };
    // The gap is the scale's small spacing: 8 for standard, 4 for compact and 12 for relaxed.
    for (const Case& c : {Case{"standard", SpacingScale::standard(), 8}, Case{"compact", SpacingScale::compact(), 4},
                          Case{"relaxed", SpacingScale::relaxed(), 12}}) {
        SCOPED_TRACE(c.name);
        FormWindow window;
        EnvScope::on(&window.root).write(env::spacing, c.scale);
        WriteLog<std::string> log;
        // A fixed 30 by 20 view, so its position depends only on the layout; the text field takes
        // it as its last argument.
        auto* trailing = new QWidget;
        trailing->setFixedSize(30, 20);
        // true makes the field secure, and 160 fixes its width.
        auto* row = window.add(new SettingsTextField(QStringLiteral("Token"), QStringLiteral("Kept secret"),
                                                     QStringLiteral("Paste here"), log.binding(), true, 160.0, trailing));
        window.root.resize(520, 200);
        window.activate();
        EXPECT_EQ(row->row()->axis(), Qt::Horizontal);
        EXPECT_EQ(row->field()->width(), 160);
        // Measured from the field's right edge to the left edge of the trailing view.
        EXPECT_EQ(trailing->x() - (row->field()->x() + row->field()->width()), c.gap);
        EXPECT_EQ(row->field()->lineEdit()->echoMode(), QLineEdit::Password);
        // Each typed character writes the whole text so far.
        QTest::keyClicks(row->field()->lineEdit(), "ab");
        EXPECT_EQ(log.writes, (std::vector<std::string>{"a", "ab"}));
    }
    // Without a width the field takes what the row leaves it.
    FormWindow window;
    // No width and no trailing view, so the field should stretch.
    auto* wide = window.add(new SettingsTextField(QStringLiteral("Name"), std::nullopt, QStringLiteral("Name"),
                                                  Binding<std::string>::stored(""), false, std::nullopt, nullptr));
    window.root.resize(520, 200);
    window.activate();
    // Up to the row's padding on the right, and up to the least gap after the label on the left.
    const QRect field(wide->field()->mapTo(wide->row(), QPoint(0, 0)), wide->field()->size());
    const ControlRowLook look = wide->row()->look();
    // Right edge plus one is the first pixel past the field, which should be the row width minus
    // its right padding.
    EXPECT_EQ(field.right() + 1, wide->row()->width() - int(look.right));
    // Allows one pixel of rounding.
    EXPECT_NEAR(field.left(), wide->row()->label()->geometry().right() + 1 + look.minimumGap, 1);
}

TEST(SettingsToggle, WritesTheBoundValueAndStaysBesideItsTitle) {
    FormWindow window;
    WriteLog<bool> log;
    auto* row = window.add(new SettingsToggle(QStringLiteral("Sounds"), QStringLiteral("Play a click"), log.binding()));
    window.activate();
    EXPECT_EQ(row->row()->axis(), Qt::Horizontal);
    // Two clicks turn the toggle on and then off; each one writes, so the log holds true then
    // false.
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_EQ(log.writes, (std::vector<bool>{true, false}));
}

TEST(SettingsHotkeyRow, ShowsTheShortcutTextAsGivenWithItsDescription) {
    struct Case {
        const char* shortcut;
        const char* description;
    };
    // The shortcut must be shown verbatim, whether it is spelled in words, empty, or written as
    // symbols.
    for (const Case& c : {Case{"ctrl+option+k", "Toggles the remapper"}, Case{"", ""}, Case{"⌃ ⌥ K", "x"}}) {
        SCOPED_TRACE(c.shortcut);
        // Built on the stack without a window; only its parts are inspected.
        SettingsHotkeyRow row(QStringLiteral("Toggle"), QString::fromUtf8(c.description), c.shortcut);
        EXPECT_EQ(row.pill()->shortcut(), c.shortcut);
        EXPECT_EQ(row.pill()->look().text.text, c.shortcut);
        // The label must be a ControlRowLabel to reach its description label, and the ASSERT ends
        // the case otherwise.
        auto* label = qobject_cast<ControlRowLabel*>(row.row()->label());
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->descriptionLabel(), nullptr);  // an empty description is still one
        EXPECT_EQ(row.row()->axis(), Qt::Horizontal);
    }
}
