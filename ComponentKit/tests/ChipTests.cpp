/*
 * Checks chipLook, which turns ChipTokens and a chip description into text, padding, background,
 * dot or icon and gap values. The description holds text, colour, style, an optional dot colour
 * and an optional icon name. It also checks the size hint of the Chip widget built from those
 * values. Label chips put a tinted capsule with a faint stroke behind coloured text. Count chips
 * fill the capsule solid and print white bold text. The last test renders a row of chip variants
 * to a review PNG.
 */
#include "ComponentKit/Display/Chip.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>

using namespace componentkit;

TEST(Chip, LabelAndCountLooks) {
    const ChipTokens tokens;
    const Color red = Color::systemRed();
    // The arguments are text, colour, style, an optional dot colour and an optional icon name.
    ChipLook label = chipLook(tokens, {"Beta", red, ChipStyle::label, std::nullopt, std::nullopt});
    EXPECT_EQ(label.text, (TextLook{"Beta", Font::system(11, FontWeight::semibold), red}));
    EXPECT_EQ(label.paddingH, 7);
    EXPECT_EQ(label.paddingV, 3);
    EXPECT_EQ(label.background.fill, ShapeStyle(red.opacity(0.15000000000000002)));
    EXPECT_EQ(label.background.stroke, (StrokeLook{red.opacity(0.32), 0.8, StrokePlacement::inside}));
    EXPECT_EQ(label.background.cornerRadius, kCapsuleRadius);
    EXPECT_EQ(label.gap, 0);  // no leading item, no gap

    // A count chip with an icon gets a bold icon one point smaller than its text, with a 4-point
    // gap between them.
    ChipLook count = chipLook(tokens, {"12", red, ChipStyle::count, std::nullopt, "star"});
    EXPECT_EQ(count.text, (TextLook{"12", Font::system(10, FontWeight::bold), Color::white()}));
    EXPECT_EQ(count.paddingH, 5);
    EXPECT_EQ(count.paddingV, 2);
    EXPECT_EQ(count.background.fill, ShapeStyle(red));
    // The stroke stays 0.8 wide but clear, so the solid fill shows no border.
    EXPECT_EQ(count.background.stroke, (StrokeLook{Color::clear(), 0.8, StrokePlacement::inside}));
    EXPECT_EQ(count.icon, "star");
    EXPECT_EQ(count.iconFont, Font::system(9, FontWeight::bold));
    EXPECT_EQ(count.iconColor, Color::white());
    EXPECT_EQ(count.gap, 4);
}

TEST(Chip, ADotWinsOverAnIconAndTheBorderTakesNoRoom) {
    const ChipTokens tokens;
    // Given both a dot and an icon, the look keeps the dot and drops the icon.
    ChipLook both = chipLook(tokens, {"On", Color::systemGreen(), ChipStyle::label, Color::systemBlue(), "star"});
    EXPECT_EQ(both.dot, Color::systemBlue());
    EXPECT_FALSE(both.icon);

    // Widening the border leaves the size alone.
    Chip thin(QStringLiteral("Beta"), Color::systemRed());
    Chip thick(QStringLiteral("Beta"), Color::systemRed());
    // The border width is written only on thick. Equal size hints show the stroke is drawn inside
    // the chip.
    EnvScope::on(&thick).write(env::borderWidth, 5.0);
    EXPECT_EQ(thin.sizeHint(), thick.sizeHint());
    Chip dotted(QStringLiteral("Beta"), Color::systemRed(), ChipStyle::label, Color::systemBlue());
    EXPECT_EQ(dotted.sizeHint().width(), thin.sizeHint().width() + 10);  // a 6-point dot and the 4-point gap
}

// The row covers a plain label, a label with a dot, a label with an icon, and count chips with and
// without an icon.
TEST(Chip, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* row = new QHBoxLayout(&root);
    row->addWidget(new Chip(QStringLiteral("Beta"), Color::systemOrange()));
    row->addWidget(new Chip(QStringLiteral("Active"), Color::systemGreen(), ChipStyle::label, Color::systemGreen()));
    row->addWidget(new Chip(QStringLiteral("Starred"), Color::systemBlue(), ChipStyle::label, std::nullopt, "star"));
    row->addWidget(new Chip(QStringLiteral("12"), Color::accent(), ChipStyle::count));
    row->addWidget(new Chip(QStringLiteral("1000"), Color::systemRed(), ChipStyle::count, std::nullopt, "star"));
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-chips"))));
}
