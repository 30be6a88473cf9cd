/*
 * Tests SettingsCell in four ways. First, the pure settingsCellLook function across selection and
 * hover at two fill opacities. Then whether the settings preset reaches a live cell, the cell's
 * fixed height and stretch in a form, and finally the hover and selection fades on the test
 * window's clock.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsSidebarCell.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QCoreApplication>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;

namespace {

// Sends the enter or leave event straight to the widget and returns after it is handled, so the
// test needs no real pointer.
void hover(QWidget* widget, bool inside) {
    QEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

// Only the row fill scales with fillOpacity: selected gives 2×, hovered 1×, neither is clear. At
// 0.035, selected gives 0.07. Tile colours, stroke, font and gap stay fixed, and selection beats
// hover in every field.
TEST(SettingsCell, LookFollowsSelectionThenHoverAtBothFillOpacities) {
    const Color primary = Color::primary();
    struct Case {
        const char* name;
        bool selected;
        bool hovered;
        double rowFactor;  // times fillOpacity; 0 is clear
        double tileFill;
        double tileStroke;
        FontWeight weight;
        Color titleColor;
    };
    const Case cases[] = {
        {"selected", true, false, 2, 0.2, 0.2, FontWeight::medium, primary},
        {"selected and hovered", true, true, 2, 0.2, 0.2, FontWeight::medium, primary},
        {"hovered", false, true, 1, 0.12, 0.1, FontWeight::regular, Color::secondary()},
        {"neither", false, false, 0, 0.08, 0.1, FontWeight::regular, Color::secondary()},
    };
    // Two opacities separate the values that follow the token from the fixed ones.
    for (double fillOpacity : {0.05, 0.035}) {
        SettingsCellTokens tokens;
        tokens.fillOpacity = fillOpacity;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fillOpacity));
            const SettingsCellLook look = settingsCellLook(tokens, "General", c.selected, c.hovered);
            EXPECT_EQ(look.rowFill, c.rowFactor == 0 ? Color::clear() : primary.opacity(c.rowFactor * fillOpacity));
            EXPECT_EQ(look.tileFill, primary.opacity(c.tileFill));
            EXPECT_EQ(look.tileStroke, (StrokeLook{primary.opacity(c.tileStroke), 0.8, StrokePlacement::inside}));
            EXPECT_EQ(look.title.font, Font::system(13, c.weight));
            EXPECT_EQ(look.title.color, c.titleColor);
            EXPECT_EQ(look.title.text, "General");
            EXPECT_EQ(look.symbolColor, primary.opacity(0.95));
            EXPECT_EQ(look.gap, 8);
        }
    }
    // The row corner radius is only checked to three decimals.
    EXPECT_NEAR(SettingsCellLook::kRowCornerRadius, 9.917, 0.001);
}

// The preset gives a selected cell a 0.07 row fill, which is 2 × 0.035, the second opacity in the
// table above.
TEST(SettingsCell, PresetTokensReachTheCell) {
    FormWindow window;
    EnvScope::on(&window.root).append(writes::componentPreset(ComponentPreset::settings));
    auto* cell = window.add(new SettingsCell("General", "gearshape", true));
    EXPECT_EQ(cell->targetLook().rowFill, Color::primary().opacity(0.07));
}

// An empty title and an unknown symbol keep the 34-point height, and an 80-character title stays
// within the 180-wide window.
TEST(SettingsCell, IsThirtyFourPointsTallAndStretches) {
    FormWindow window;
    auto* titled = window.add(new SettingsCell("General", "gearshape", false));
    auto* empty = window.add(new SettingsCell("", "no.such.symbol", false));
    auto* longTitle = window.add(new SettingsCell(std::string(80, 'W'), "gearshape", true));
    window.root.resize(180, 200);
    window.activate();
    for (SettingsCell* cell : {titled, empty, longTitle}) {
        EXPECT_EQ(cell->sizeHint().height(), 34);
        EXPECT_EQ(cell->width(), titled->width()) << "every row takes the width offered";
    }
    EXPECT_LE(longTitle->width(), 180);
}

// Half of motionFast's 0.1 s leaves the hover amount strictly between 0 and 1, and the second half
// reaches exactly 1.
TEST(SettingsCell, HoverAndSelectionFadeWithMotionFast) {
    FormWindow window;
    auto* cell = window.add(new SettingsCell("General", "gearshape", false));
    window.activate();

    hover(cell, true);
    EXPECT_TRUE(cell->isHovered());
    window.clock.advance(0.05);
    EXPECT_GT(cell->hoveredAmount(), 0);
    EXPECT_LT(cell->hoveredAmount(), 1);
    window.clock.advance(0.05);
    EXPECT_EQ(cell->hoveredAmount(), 1) << "motionFast is 0.1 s";

    cell->setSelected(true);
    window.settle();
    EXPECT_EQ(cell->selectedAmount(), 1);
    // Selected wins: leaving changes nothing that shows.
    const SettingsCellLook selected = cell->targetLook();
    // Leaving while selected changes the target look in no way, because selection decides every
    // field.
    hover(cell, false);
    EXPECT_EQ(cell->targetLook(), selected);

    int clicks = 0;
    QObject::connect(cell, &QAbstractButton::clicked, [&] { ++clicks; });
    // A click only emits clicked; the owner of the cell must set selection.
    cell->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(cell->isSelected()) << "the cell never changes its own selection";
}
