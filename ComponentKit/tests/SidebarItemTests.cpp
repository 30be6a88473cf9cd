/*
 * Checks SidebarItem and its helpers. sidebarItemLook picks the row, tile, symbol and label
 * colours from the selected and hovered states. A badge count becomes an accent chip, and a click
 * anywhere in the row runs the action. Hover and selection animate on a ManualFrameClock written
 * into the environment, so they only move when the test advances that clock. mixColors blends
 * premultiplied and precedenceWeights splits the weight between the states. Hover is fed by
 * sending bare HoverEnter and HoverLeave events. The last test lays out four items and renders
 * them to a PNG.
 */
#include "ComponentKit/Display/Chip.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Display/SidebarItem.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace componentkit;

namespace {

// Same colour, opacity up to rounding.
::testing::AssertionResult sameColor(const Color& a, const Color& b) {
    // Kind, level and channels must match exactly, but alpha only within 1e-12, since opacities
    // such as 0.175 come out of floating-point products.
    if (a.kind() == b.kind() && a.level() == b.level() && a.red() == b.red() && a.green() == b.green() &&
        a.blue() == b.blue() && std::abs(a.alpha() - b.alpha()) < 1e-12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "different colours (opacities " << a.alpha() << " and " << b.alpha() << ")";
}

// The event goes straight to the widget, so no pointer position is involved.
void hover(QWidget* widget, bool inside) {
    QEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(SidebarItem, LooksBySelectionAndHover) {
    SidebarItemTokens tokens;
    tokens.tintColor = Color::rgb(0.5, 0.2, 0.9);
    const Color tint = tokens.tintColor;
    const Color primary = Color::primary();
    struct Case {
        const char* name;
        bool selected;
        bool hovered;
        Color row;
        Color tile;
        Color symbol;
        Color label;
    };
    // Selection wins over hover: selected and hovered looks the same as selected alone. Only the
    // unselected cases differ by hover, which raises the row from clear to 0.075 and the tile from
    // 0.075 to 0.15.
    const Case cases[] = {
        {"selected", true, false, tint.opacity(0.175), tint.opacity(0.18), tint, primary},
        {"selected and hovered", true, true, tint.opacity(0.175), tint.opacity(0.18), tint, primary},
        {"hovered", false, true, primary.opacity(0.075), primary.opacity(0.15),
         primary.opacity(0.7), primary.opacity(0.85)},
        {"neither", false, false, Color::clear(), primary.opacity(0.075), Color::secondary(),
         primary.opacity(0.85)},
    };
    for (const Case& c : cases) {
        SidebarItemLook look = sidebarItemLook(tokens, c.selected, c.hovered);
        EXPECT_TRUE(sameColor(look.rowFill, c.row)) << c.name;
        EXPECT_TRUE(sameColor(look.tileFill, c.tile)) << c.name;
        EXPECT_TRUE(sameColor(look.symbolColor, c.symbol)) << c.name;
        EXPECT_TRUE(sameColor(look.labelColor, c.label)) << c.name;
    }
    SidebarItemLook look = sidebarItemLook(tokens, false, false);
    EXPECT_EQ(look.paddingH, 8);
    EXPECT_EQ(look.paddingV, 5);
    EXPECT_EQ(look.gap, 8);
    EXPECT_EQ(look.cornerRadius, 6);
}

TEST(SidebarItem, BadgeIsAnAccentCountChipOnlyWhenPositive) {
    struct Case {
        int badge;
        const char* text;
    };
    // Zero and negative counts give no chip at all, and 1000 is shown in full.
    for (Case c : {Case{0, nullptr}, Case{-3, nullptr}, Case{1000, "1000"}, Case{7, "7"}}) {
        QWidget root;
        EnvScope::on(&root).write(env::tintColor, Color::systemRed());
        auto* item = new SidebarItem(QStringLiteral("Rules"), "list.bullet.rectangle", c.badge, false, {}, &root);
        if (!c.text) {
            EXPECT_EQ(item->badgeChip(), nullptr) << c.badge;
            continue;
        }
        ASSERT_NE(item->badgeChip(), nullptr) << c.badge;
        ChipLook chip = item->badgeChip()->look();
        EXPECT_EQ(chip.text.text, c.text);
        EXPECT_EQ(chip.background.fill, ShapeStyle(Color::accent()));  // not the red tint
    }
}

TEST(SidebarItem, AClickAnywhereRunsTheActionAndHoverAnimatesWithMotion) {
    ManualFrameClock clock;
    QWidget root;
    // With the manual clock in the environment, hover and selection amounts change only when the
    // test advances it.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    int clicks = 0;
    auto* item = new SidebarItem(QStringLiteral("General"), "gear", 3, false, [&] { ++clicks; }, &root);
    item->resize(240, item->sizeHint().height());
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(200, 2));  // empty space near the badge
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(4, item->height() - 2));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(item->isSelected());  // selection belongs to the caller

    hover(item, true);
    EXPECT_TRUE(item->isHovered());
    // After 0.05 s the hover is only part way; runUntilIdle then takes it to 1.
    clock.advance(0.05);
    EXPECT_GT(item->hoveredAmount(), 0);
    EXPECT_LT(item->hoveredAmount(), 1);
    clock.runUntilIdle();
    EXPECT_EQ(item->hoveredAmount(), 1);

    item->setSelected(true);
    clock.runUntilIdle();
    EXPECT_EQ(item->selectedAmount(), 1);
    // The target look is the selected, unhovered look of default tokens, even though the item is
    // still hovered, because selection takes precedence.
    EXPECT_EQ(item->targetLook(), sidebarItemLook(SidebarItemTokens{}, true, false));
}

TEST(SidebarItem, CrossFadesMixPremultipliedSoAFadeFromClearDoesNotDarken) {
    const QColor clear(0, 0, 0, 0);
    const QColor tint = QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.2f);
    // In premultiplied terms the tint is (0.04, 0.08, 0.2, 0.2), and half of it is (0.02, 0.04,
    // 0.1, 0.1), which unpremultiplies to (0.2, 0.4, 1.0) at alpha 0.1. A straight mix with clear
    // black would halve red to 0.1.
    QColor halfway = mixColors(clear, tint, 0.5);
    EXPECT_NEAR(halfway.redF(), 0.2, 1e-3);  // the tint's own colour, only fainter
    EXPECT_NEAR(halfway.blueF(), 1.0, 1e-3);
    EXPECT_NEAR(halfway.alphaF(), 0.1, 1e-3);

    // With both amounts full, all the weight goes to the first state; in the midway case the three
    // weights still sum to one.
    StateWeights selectedWins = precedenceWeights(1, 1);
    EXPECT_EQ(selectedWins.first, 1);
    EXPECT_EQ(selectedWins.second, 0);
    EXPECT_EQ(selectedWins.neither, 0);
    StateWeights midway = precedenceWeights(0.5, 1);
    EXPECT_EQ(midway.first + midway.second + midway.neither, 1);
}

TEST(SidebarItem, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* column = new QVBoxLayout(&root);
    column->setSpacing(2);
    column->addWidget(new SidebarItem(QStringLiteral("General"), "gear", 0, true, {}));
    auto* hovered = new SidebarItem(QStringLiteral("Rules"), "list.bullet.rectangle", 12, false, {});
    column->addWidget(hovered);
    column->addWidget(new SidebarItem(QStringLiteral("Advanced"), "wrench.and.screwdriver", 0, false, {}));
    column->addWidget(new SidebarItem(QStringLiteral("About"), "info.circle", 1000, false, {}));
    ManualFrameClock clock;
    // The clock is written before the hover, so the hover animates on it and runUntilIdle finishes
    // it before the render.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    hover(hovered, true);
    clock.runUntilIdle();
    root.resize(220, root.sizeHint().height());
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-sidebar"))));
}
