/*
 * Checks ControlDivider two ways. First, the extent of dividerLook under several token writes,
 * read through an EnvChain with no widgets. Second, that inside a box layout the divider spans the
 * full length offered, while its thickness is a whole-pixel size near that extent (28.8 gives 29,
 * 16.8 gives 17).
 */
#include "ComponentKit/Pickers/ControlDivider.h"
#include "ComponentKit/TokenWrites.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace componentkit;

// The expected numbers fit horizontal = 2 × dividerPadding + borderWidth (2 × 14 + 0.8 = 28.8).
// They fit vertical = 2 × spacing.sm + borderWidth (2 × 4 + 0.8 = 8.8 in the compact case).
// Dropping the line removes exactly the 0.8.
TEST(Divider, ExtentsFollowTheirOwnTokens) {
    const struct {
        const char* name;
        EnvChain writes;
        double horizontal, vertical;
    } cases[] = {
        {"defaults", EnvChain(), 28.8, 16.8},
        {"no line", EnvChain().write(env::borderWidth, 0.0), 28, 16},
        {"no divider padding", EnvChain().write(env::dividerPadding, 0.0), 0.8, 16.8},
        {"compact spacing", writes::spacing(SpacingScale::standard().with({.sm = 4})), 28.8, 8.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DividerTokens::read pulls each token through the callback, so the chain alone decides
        // the values.
        DividerTokens t = DividerTokens::read([&](const auto& key) { return c.writes.read(key); });
        EXPECT_NEAR(dividerLook(t, Qt::Horizontal).extent(), c.horizontal, 1e-12);
        EXPECT_NEAR(dividerLook(t, Qt::Vertical).extent(), c.vertical, 1e-12);
    }
    DividerTokens glass = DividerTokens::read(
        [](const auto& key) { return writes::componentPreset(ComponentPreset::glass).read(key); });
    // The glass preset changes the line colour as well as the extents.
    EXPECT_EQ(dividerLook(glass, Qt::Horizontal).color, Color::primary().opacity(0.15));
}

TEST(Divider, SpansTheFullLengthOffered) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new ControlDivider(Qt::Horizontal);
    layout->addWidget(line);
    column.resize(240, 100);
    // activate() makes the layout place its widgets now, without waiting for an event loop.
    layout->activate();
    EXPECT_EQ(line->width(), 240);
    EXPECT_EQ(line->height(), 29);

    QWidget row;
    auto* across = new QHBoxLayout(&row);
    across->setContentsMargins(0, 0, 0, 0);
    auto* bar = new ControlDivider(Qt::Vertical);
    across->addWidget(bar);
    // The stretch takes the spare width, so the bar keeps its own thickness instead of filling the
    // row.
    across->addStretch();
    row.resize(240, 60);
    across->activate();
    EXPECT_EQ(bar->height(), 60);
    EXPECT_EQ(bar->width(), 17);
}
