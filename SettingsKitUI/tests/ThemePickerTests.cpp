/*
 * Tests the theme picker, the export/import/reset row and the card look function. The Rows fixture
 * places a picker and an exporter over one ThemeManager in an activated form window and counts the
 * manager's objectWillChange notices. The tests show that the picker's marked card is its own
 * state, not read back from the manager: it starts at metallic while the manager holds dark, and
 * reset changes only the manager. Export and import only print one line each.
 */
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/Transaction.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "Platform/StandardOutput.h"
#include "SettingsKitUI/SettingsThemeManager.h"
#include "SettingsKitUI/ThemePicker.h"

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;

namespace {

struct Rows {
    FormWindow window;
    ThemeManager manager;
    platform::CapturingStandardOutput output;
    SettingsThemePicker* picker;
    SettingsThemeExporter* exporter;
    int notices = 0;

    Rows() {
        manager.setTheme(ThemeType::dark);  // whatever the manager holds, the picker starts at Metallic
        // Connected after setTheme, so the starting theme is not counted and notices is 0 when a
        // test begins.
        QObject::connect(&manager, &ThemeManager::objectWillChange, [this] { ++notices; });
        picker = window.add(new SettingsThemePicker(manager));
        exporter = window.add(new SettingsThemeExporter(manager, output));
        window.activate();
    }
    // One flag per card in kAllThemeTypes order, which the tests read as metallic, light, dark:
    // {false, true, false} means light is marked.
    std::vector<bool> marked() const {
        std::vector<bool> result;
        for (ThemeType type : kAllThemeTypes) result.push_back(picker->card(type)->isSelected());
        return result;
    }
    // A real left click through QTest, so the button's own click handling runs as it would for a
    // user.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

}  // namespace

TEST(SettingsThemePicker, SelectionIsTheRowsOwnAndEachClickSetsTheTheme) {
    Rows rows;
    EXPECT_EQ(rows.picker->selectedTheme(), ThemeType::metallic);
    EXPECT_EQ(rows.marked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rows.manager.currentTheme(), SettingsTheme::dark());

    // Records transactions opened from here on; a single card click opens exactly one, carrying
    // the default interactive motion.
    Transaction::Recorder transactions;
    rows.click(rows.picker->card(ThemeType::light));
    EXPECT_EQ(rows.marked(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(rows.manager.currentTheme(), SettingsTheme::light());
    EXPECT_EQ(rows.notices, 1);
    ASSERT_EQ(transactions.transactions().size(), 1u);
    EXPECT_EQ(transactions.transactions()[0], env::motionInteractive.defaultValue);

    // Right after the click the mark is only partly faded in; settle runs it to the end, leaving
    // light at 1 and metallic at 0.
    EXPECT_LT(rows.picker->card(ThemeType::light)->selectedAmount(), 1) << "the marking fades in";
    rows.window.settle();
    EXPECT_EQ(rows.picker->card(ThemeType::light)->selectedAmount(), 1);
    EXPECT_EQ(rows.picker->card(ThemeType::metallic)->selectedAmount(), 0);

    // Clicking the card that is already marked still assigns its theme, so notices goes from 1 to
    // 2.
    rows.click(rows.picker->card(ThemeType::light));
    EXPECT_EQ(rows.notices, 2) << "the marked card assigns its theme again";

    // After dark is chosen, reset sets the manager to metallic while the picker keeps dark marked.
    rows.click(rows.picker->card(ThemeType::dark));
    rows.click(rows.exporter->resetButton());
    EXPECT_EQ(rows.manager.currentTheme(), SettingsTheme::metallic());
    EXPECT_EQ(rows.picker->selectedTheme(), ThemeType::dark) << "reset changes the manager only";
    EXPECT_EQ(rows.marked(), (std::vector<bool>{false, false, true}));
}

TEST(SettingsThemeExporter, ExportAndImportOnlyPrintTheirLines) {
    Rows rows;
    rows.click(rows.exporter->exportButton());
    rows.click(rows.exporter->importButton());
    EXPECT_EQ(rows.output.lines(), (std::vector<std::string>{"Exporting theme...", "Importing theme..."}));
    EXPECT_EQ(rows.manager.currentTheme(), SettingsTheme::dark());
    EXPECT_EQ(rows.notices, 0);
    for (Button* button : {rows.exporter->exportButton(), rows.exporter->importButton(), rows.exporter->resetButton()}) {
        EXPECT_EQ(button->buttonStyle(), ComponentButtonStyle::secondary);
    }
}

// Marked card: fill is primary at 0.05 × 3 = 0.15 with a 1.6 accent stroke at 0.72; unmarked: fill
// 0.05 with a 0.8 primary stroke at 0.08. Swatches and strip border come from the card's own
// theme.
TEST(ThemeCard, LookAtTheDefaultTokens) {
    const Color primary = Color::primary();
    const ThemeCardTokens tokens;
    const ThemeCardLook marked = themeCardLook(tokens, ThemeType::dark, true);
    EXPECT_EQ(marked.card, (ShapeLook{10, ShapeStyle(primary.opacity(0.05 * 3)),  // fillOpacity times 3
                                      StrokeLook{Color::accent().opacity(0.72), 1.6, StrokePlacement::inside}}));
    EXPECT_EQ(marked.name.text, "Dark");
    EXPECT_EQ(marked.name.color, primary);
    const SettingsTheme dark = SettingsTheme::dark();
    EXPECT_EQ(marked.swatches, (std::array<ThemeColor, 3>{dark.primaryBackground, dark.accentColor, dark.primaryText}));
    EXPECT_EQ(marked.stripBorder, dark.borderColor);

    const ThemeCardLook other = themeCardLook(tokens, ThemeType::light, false);
    EXPECT_EQ(other.card, (ShapeLook{10, ShapeStyle(primary.opacity(0.05)),
                                     StrokeLook{primary.opacity(0.08), 0.8, StrokePlacement::inside}}));
    EXPECT_EQ(other.name.color, Color::secondary());
    EXPECT_EQ(other.padding, 8);
    EXPECT_EQ(other.gap, 4);
    EXPECT_EQ(other.stripWidth(), 40);
}
