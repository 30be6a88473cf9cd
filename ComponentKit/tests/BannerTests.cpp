/*
 * Checks InlineBanner and its pure look functions. bannerLook maps BannerTokens, a style and the
 * content present to colours, fonts and spacing. The widget adds optional action and dismiss
 * buttons, a dismiss hover animation driven by the environment's frame clock, and height-for-width
 * layout for wrapping text. The final test stacks banners of each style and renders them to a PNG
 * for visual checking.
 */
#include "ComponentKit/Display/InlineBanner.h"
#include "ComponentKit/Display/WrappedText.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

// Sends a bare hover enter or leave event straight to the widget, so hover state changes without a
// real pointer.
void hover(QWidget* widget, bool inside) {
    QEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

// Info takes its accent from the tint, and the other styles take theirs from the palette's
// success, warning and destructive colours, each set to a distinct value so that a swap would
// show. The background is the accent at 0.1 opacity with a 0.8-wide inside stroke at 0.08, and the
// action text uses the accent.
TEST(InlineBanner, StylesTakeTheirIconAndAccentFromTheTintOrThePalette) {
    SemanticPalette palette = SemanticPalette::dark();
    palette.success = Color::rgb(0.1, 0.9, 0.1);
    palette.warning = Color::rgb(0.9, 0.9, 0.1);
    palette.destructive = Color::rgb(0.9, 0.1, 0.1);
    const Color tint = Color::rgb(0.3, 0.3, 0.9);
    struct Case {
        BannerStyle style;
        std::string_view icon;
        Color accent;
    };
    const Case cases[] = {
        {BannerStyle::info, "info.circle.fill", tint},
        {BannerStyle::success, "checkmark.circle.fill", palette.success},
        {BannerStyle::warning, "exclamationmark.triangle.fill", palette.warning},
        {BannerStyle::error, "xmark.circle.fill", palette.destructive},
    };
    BannerTokens tokens;
    tokens.palette = palette;
    tokens.tintColor = tint;
    for (const Case& c : cases) {
        EXPECT_EQ(iconName(c.style), c.icon);
        EXPECT_EQ(bannerColor(c.style, palette, tint), c.accent);
        BannerLook look = bannerLook(tokens, c.style, {.hasAction = true}, false);
        EXPECT_EQ(look.background.fill, ShapeStyle(c.accent.opacity(0.1)));
        EXPECT_EQ(look.background.stroke, (StrokeLook{c.accent.opacity(0.08), 0.8, StrokePlacement::inside}));
        EXPECT_EQ(look.actionColor, c.accent);
        EXPECT_EQ(look.iconColor, Color::secondary());  // never the style colour
    }
}

// A title shrinks the message from 13 to 12 point, makes it secondary and moves the icon down from
// 0.5 to 1.5 points, while padding, gap, icon width and corner radius stay fixed. The dismiss disc
// is drawn at 0.16 only when its flag is true and is fully transparent otherwise. An unbordered
// banner has no stroke.
TEST(InlineBanner, TitleChangesTheMessageAndTheIconsPadding) {
    const BannerTokens tokens;
    BannerLook plain = bannerLook(tokens, BannerStyle::info, {}, false);
    EXPECT_FALSE(plain.titleFont);
    EXPECT_EQ(plain.messageFont, Font::system(13, FontWeight::regular));
    EXPECT_EQ(plain.messageColor, Color::primary().opacity(0.9));
    EXPECT_EQ(plain.iconTopPadding, 0.5);

    BannerLook titled = bannerLook(tokens, BannerStyle::info, {.hasTitle = true}, false);
    EXPECT_EQ(titled.titleFont, Font::system(12, FontWeight::medium));
    EXPECT_EQ(titled.messageFont, Font::system(12, FontWeight::regular));
    EXPECT_EQ(titled.messageColor, Color::secondary());
    EXPECT_EQ(titled.iconTopPadding, 1.5);

    EXPECT_EQ(plain.paddingH, 12);
    EXPECT_EQ(plain.paddingV, 8);
    EXPECT_EQ(plain.gap, 8);
    EXPECT_EQ(plain.iconWidth, 16);
    EXPECT_EQ(plain.background.cornerRadius, 10);
    EXPECT_EQ(bannerLook(tokens, BannerStyle::info, {}, true).dismissDisc, Color::primary().opacity(0.16));
    EXPECT_EQ(plain.dismissDisc.alpha(), 0);

    BannerTokens borderless;
    borderless.isBordered = false;
    EXPECT_FALSE(bannerLook(borderless, BannerStyle::info, {}, false).background.stroke);

    // A present but empty title counts as a title.
    InlineBanner empty(QString(), QStringLiteral("Message"));
    EXPECT_TRUE(empty.content().hasTitle);
    EXPECT_NE(empty.titleText(), nullptr);
}

// The action button exists only when both its label and callback are set, and the dismiss button
// exists only once its callback is set. The banner is sized with heightForWidth and shown so the
// clicks reach the buttons, and each press calls its callback once.
TEST(InlineBanner, ButtonsShowOnlyWithWhatTheyNeedAndCallOncePerPress) {
    InlineBanner banner(QStringLiteral("Update available"), BannerStyle::info);
    int actions = 0;
    int dismissals = 0;
    banner.setAction(QStringLiteral("Install"), {});
    EXPECT_EQ(banner.actionButton(), nullptr);  // a label without a callback
    banner.setAction(std::nullopt, [&] { ++actions; });
    EXPECT_EQ(banner.actionButton(), nullptr);  // a callback without a label
    EXPECT_EQ(banner.dismissButton(), nullptr);

    banner.setAction(QStringLiteral("Install"), [&] { ++actions; });
    banner.setOnDismiss([&] { ++dismissals; });
    ASSERT_NE(banner.actionButton(), nullptr);
    ASSERT_NE(banner.dismissButton(), nullptr);
    banner.resize(320, banner.heightForWidth(320));
    banner.show();
    QTest::mouseClick(banner.actionButton(), Qt::LeftButton);
    QTest::mouseClick(banner.dismissButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(banner.isVisible());  // hiding is the caller's business
}

// After hovering, the presented value rises within 0.05 s and reaches 1 by 0.1 s, which matches
// the 0.1 s fast curve.
TEST(InlineBanner, DismissHoverAnimatesWithTheFastCurve) {
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* banner = new InlineBanner(QStringLiteral("Saved"), BannerStyle::success, &root);
    banner->setOnDismiss([] {});
    hover(banner->dismissButton(), true);
    EXPECT_TRUE(banner->isDismissHovered());
    clock.advance(0.05);
    EXPECT_GT(banner->presentedDismissHover(), 0);
    clock.advance(0.05);
    EXPECT_EQ(banner->presentedDismissHover(), 1);
}

// At 220 wide the message wraps to more than two lines and the banner is taller than at 900. The
// icon and dismiss button both sit at y = 8, the vertical padding, rather than being centred.
TEST(InlineBanner, ALongMessageWrapsAndGrowsTheBannerWhileTheIconStaysOnTop) {
    InlineBanner banner(QStringLiteral("Title"),
                        QStringLiteral("A long message that needs several lines to say everything it has to say "
                                       "about the state of things."),
                        BannerStyle::warning);
    banner.setOnDismiss([] {});
    const int narrow = banner.heightForWidth(220);
    EXPECT_GT(narrow, banner.heightForWidth(900));
    banner.resize(220, narrow);
    banner.show();
    EXPECT_GT(banner.messageText()->lineCount(banner.messageText()->width()), 2);
    EXPECT_EQ(banner.iconView()->y(), 8);
    EXPECT_EQ(banner.dismissButton()->y(), 8);
}

TEST(InlineBanner, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* column = new QVBoxLayout(&root);
    column->setSpacing(10);
    auto* info = new InlineBanner(QStringLiteral("A new version is available."), BannerStyle::info);
    info->setAction(QStringLiteral("Install"), [] {});
    info->setOnDismiss([] {});
    column->addWidget(info);
    column->addWidget(new InlineBanner(QStringLiteral("Profile exported"),
                                       QStringLiteral("Saved to orvane-profile-2026-12-12.orvaneprofile."),
                                       BannerStyle::success));
    auto* warning = new InlineBanner(QStringLiteral("Another keyboard remapper is running. Quit it before turning "
                                                    "Orvane on, or the two will fight over every key press."),
                                     BannerStyle::warning);
    warning->setOnDismiss([] {});
    column->addWidget(warning);
    column->addWidget(new InlineBanner(QStringLiteral("Import failed"), QStringLiteral("The file is not a profile."),
                                       BannerStyle::error));
    // Falls back to a height of 300 when heightForWidth gives no positive value.
    root.resize(340, root.heightForWidth(340) > 0 ? root.heightForWidth(340) : 300);
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-banners"))));
}
