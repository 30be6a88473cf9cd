/*
 * Covers the avatar helpers: initials from an optional name, avatarLook for the disc, initials and
 * outline with and without a picture, and avatarImageRect for placing a picture inside the circle.
 * The last test lays out several AvatarView widgets, including one with no name and one with a
 * wide banded picture, and renders them to a PNG for visual checking.
 */
#include "ComponentKit/Display/AvatarView.h"
#include "ComponentKit/Display/Initials.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>

using namespace componentkit;

// Initials take the upper-cased first letters of the first and last words, where words are split
// only on plain spaces. Empty, blank or absent names give an empty string.
TEST(Avatar, Initials) {
    struct Case {
        std::optional<std::string_view> name;
        const char* expected;
    };
    const Case cases[] = {
        {"jane q public", "JP"},
        {"mary", "M"},
        {"anna maria smith", "AS"},           // the middle word is ignored
        {"  anna   smith  ", "AS"},           // spaces around and between make no words
        {"   ", ""},
        {"", ""},
        {std::nullopt, ""},
        {"\u00e9lodie durand", "\u00c9D"},   // ÉD
        {"e\u0301lodie durand", "E\u0301D"},  // a combining accent stays with its letter
        {"jane\tdoe", "J"},                    // a tab joins two words
        {"jane\u00a0doe", "J"},                // so does a no-break space
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467 smith", "\U0001F468\u200D\U0001F469\u200D\U0001F467S"},
        {"\U0001F600 ok", "\U0001F600O"},
        {"\u00df\u00e4r", "SS"},               // ß upper-cases to two letters
        {"stra\u00dfe \u00dfo", "SSS"},
    };
    // Tags each failure with its input name, or "(none)" when the name is absent.
    for (const Case& c : cases) {
        EXPECT_EQ(initials(c.name), c.expected) << (c.name ? std::string(*c.name) : "(none)");
    }
}

// At size 50 the initials use an 18-point semibold system font in the tint colour, on a disc of
// the tint at 0.2 opacity. With a picture no initials are made, and the outline stays the same.
TEST(Avatar, LookWithAndWithoutAPicture) {
    const AvatarTokens tokens;
    AvatarLook named = avatarLook(tokens, false, std::string("Jane Public"), 50);
    EXPECT_EQ(named.initials.text, "JP");
    EXPECT_EQ(named.initials.font, Font::system(18, FontWeight::semibold));
    EXPECT_EQ(named.initials.color, tokens.tintColor);
    EXPECT_EQ(named.discFill, tokens.tintColor.opacity(0.2));
    EXPECT_EQ(named.outline, (StrokeLook{Color::primary().opacity(0.16), 0.8, StrokePlacement::inside}));

    AvatarLook pictured = avatarLook(tokens, true, std::nullopt, 50);
    EXPECT_TRUE(pictured.showsImage);
    EXPECT_TRUE(pictured.initials.text.empty());
    EXPECT_EQ(pictured.outline, named.outline);
}

// The picture is scaled so its shorter side fills the 40-point circle and is then centred. 200×100
// scales by 0.4 to 80×40 and shifts left 20; 100×400 scales by 0.4 to 40×160 and shifts up 60; a
// 10×10 square grows to exactly 40×40.
TEST(Avatar, APictureCoversTheCircleAndIsCroppedAcrossItsLongSide) {
    EXPECT_EQ(avatarImageRect(QSizeF(200, 100), 40), QRectF(-20, 0, 80, 40));   // wide: cut left and right
    EXPECT_EQ(avatarImageRect(QSizeF(100, 400), 40), QRectF(0, -60, 40, 160));  // tall: cut top and bottom
    EXPECT_EQ(avatarImageRect(QSizeF(10, 10), 40), QRectF(0, 0, 40, 40));
}

TEST(Avatar, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* row = new QHBoxLayout(&root);
    row->addWidget(new AvatarView(std::optional<std::string>("jane q public"), 50));
    row->addWidget(new AvatarView(std::optional<std::string>("\u00e9lodie durand"), 40));
    row->addWidget(new AvatarView(std::optional<std::string>("stra\u00dfe"), 32));
    row->addWidget(new AvatarView(std::optional<std::string>(), 32));
    // Blue with red and green bands on the left and right quarters. Centred cropping keeps only
    // the middle half, so no band should show in the render.
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(QColor(40, 120, 200));
    {
        QPainter p(&wide);
        p.fillRect(0, 0, 50, 100, QColor(220, 60, 60));
        p.fillRect(150, 0, 50, 100, QColor(60, 180, 80));
    }
    row->addWidget(new AvatarView(wide, 50));
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-avatars"))));
}
