/*
 * Tests the option-tile look and ControlOptionPicker, which lays tiles out in a row. tileLook is
 * computed from TileTokens read out of an EnvChain plus a TileState of selected, hovered and
 * pressed. The picker tracks the pressed tile across mouse moves and writes its binding only on a
 * release over that same tile. The write happens inside a transaction whose animation the
 * binding's setter can observe.
 */
#include "ComponentKit/Pickers/ControlOptionPicker.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Transaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

using namespace componentkit;

namespace {

// Reads every tile token through the chain, so keys that are not written keep their defaults.
TileTokens tokensUnder(const EnvChain& writes) {
    return TileTokens::read([&](const auto& key) { return writes.read(key); });
}

void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // Moves carry no button of their own, while press and release carry the left button. buttons
    // is the set held after the event, so a release passes NoButton.
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(Tile, LookTableAtTheDefaultAndTheSettingsFillOpacity) {
    const Color tint = Color::accent();
    const Color primary = Color::primary();
    struct Row {
        const char* name;
        EnvChain writes;
        TileState state;
        Color fill;
        Color border;
        double borderWidth;
        double scale;
    };
    const EnvChain settings = writes::componentPreset(ComponentPreset::settings);
    // Hover raises the fill 2.5 times and selection 4.5 times with the tint. The settings preset
    // scales each by 0.7: 0.05 to 0.035, 0.125 to 0.0875, 0.225 to 0.1575. Selection overrides the
    // 1.015 hover scale, and a press shrinks to 0.95 whatever else holds.
    const Row rows[] = {
        {"rest", {}, {false, false, false}, primary.opacity(0.05), primary.opacity(0.08), 0.8, 1.0},
        {"hovered", {}, {false, true, false}, primary.opacity(0.125), primary.opacity(0.16), 0.8, 1.015},
        {"selected", {}, {true, false, false}, tint.opacity(0.225), tint.opacity(0.65), 2.0, 1.0},
        {"selected and hovered", {}, {true, true, false}, tint.opacity(0.225), tint.opacity(0.65), 2.0, 1.0},
        {"pressed", {}, {false, true, true}, primary.opacity(0.125), primary.opacity(0.16), 0.8, 0.95},
        {"selected and pressed", {}, {true, false, true}, tint.opacity(0.225), tint.opacity(0.65), 2.0, 0.95},
        {"settings rest", settings, {false, false, false}, primary.opacity(0.035), primary.opacity(0.08), 0.8, 1.0},
        {"settings hovered", settings, {false, true, false}, primary.opacity(0.0875), primary.opacity(0.16), 0.8, 1.015},
        {"settings selected", settings, {true, false, false}, tint.opacity(0.1575), tint.opacity(0.65), 2.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TileLook look = tileLook(tokensUnder(row.writes), "Label", "star", row.state);
        // Colours are compared by kind and alpha within a tolerance, since the opacities are
        // products of token values.
        EXPECT_EQ(look.box.fill->color()->kind(), row.fill.kind());
        EXPECT_NEAR(look.box.fill->color()->alpha(), row.fill.alpha(), 1e-12);
        EXPECT_EQ(look.box.stroke->color.kind(), row.border.kind());
        EXPECT_NEAR(look.box.stroke->color.alpha(), row.border.alpha(), 1e-12);
        EXPECT_NEAR(look.box.stroke->width, row.borderWidth, 1e-12);
        EXPECT_DOUBLE_EQ(look.scale, row.scale);
        EXPECT_DOUBLE_EQ(look.symbolScale, row.state.isSelected ? 1.08 : 1.0);
        EXPECT_EQ(look.symbolColor, row.state.isSelected ? tint : Color::secondary());
        EXPECT_EQ(look.label.font.weight, row.state.isSelected ? FontWeight::semibold : FontWeight::medium);
        EXPECT_EQ(look.boxHeight, 48);
        EXPECT_EQ(look.labelGap, 8);
    }
}

TEST(Tile, BoxCornersNeverExceedTenPoints) {
    // The corner token is used as is up to 10 and clamped to 10 above it.
    for (auto [radius, expected] : {std::pair{6.0, 6.0}, {10.0, 10.0}, {12.0, 10.0}, {22.0, 10.0}}) {
        TileLook look = tileLook(tokensUnder(EnvChain().write(env::cornerRadius, radius)), "A", std::nullopt, {});
        EXPECT_EQ(look.box.cornerRadius, expected) << radius;
    }
}

TEST(Tile, AClickWritesInASnappyTransactionAndPressShrinksUntilRelease) {
    QWidget root;
    std::string value = "b";
    std::vector<std::optional<Animation>> writes;
    Binding<std::string> binding([&] { return value; },
                                 [&](const std::string& v) {
                                     value = v;
                                     writes.push_back(Transaction::current());
                                 });
    auto* picker = new ControlOptionPicker(binding, std::vector<std::string>{"a", "b", "c"},
                                           [](const std::string& s) { return "Option " + s; }, {}, &root);
    // Height follows the size hint; only the width drives the tile split checked below.
    picker->setGeometry(0, 0, 316, picker->sizeHint().height());
    std::vector<QRectF> tiles = picker->tileRects();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_DOUBLE_EQ(tiles[0].width(), 100);  // (316 - 2 × 8) / 3
    EXPECT_DOUBLE_EQ(tiles[1].left() - tiles[0].right(), 8);

    send(picker, QEvent::MouseButtonPress, tiles[1].center(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(picker->tileLookAt(1).scale, 0.95);  // pressed, although selected
    send(picker, QEvent::MouseMove, tiles[2].center(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(picker->tileLookAt(1).scale, 0.95);  // still pressed after wandering off
    send(picker, QEvent::MouseButtonRelease, tiles[2].center(), Qt::NoButton);
    EXPECT_TRUE(writes.empty());  // released over another tile: no click
    EXPECT_DOUBLE_EQ(picker->tileLookAt(1).scale, 1.0);
    EXPECT_DOUBLE_EQ(picker->tileLookAt(2).scale, 1.015);  // hovered, not selected

    send(picker, QEvent::MouseButtonPress, tiles[1].center(), Qt::LeftButton);
    send(picker, QEvent::MouseButtonRelease, tiles[1].center(), Qt::NoButton);
    // clickTile writes through the same path as a mouse click, so its write also lands in a snappy
    // transaction.
    picker->clickTile(0);
    ASSERT_EQ(writes.size(), 2u);
    // Both writes, the mouse click on tile 1 and the programmatic one on tile 0, saw the default
    // snappy motion as the current transaction.
    for (const auto& animation : writes) EXPECT_EQ(animation, env::motionSnappy.defaultValue);
    EXPECT_EQ(value, "a");
    EXPECT_TRUE(picker->stateAt(0).isSelected);

    // stateAt reads the binding each time, so a value matching no option leaves every tile
    // unselected without any refresh.
    value = "none of them";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(picker->stateAt(i).isSelected);
}
