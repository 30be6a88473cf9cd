/*
 * Checks EmptyStateView in four ways. It enters once per view, from opacity 0 and scale 0.94 to 1
 * and 1, on a manually stepped clock. Its look values follow from tokens. Its action button is
 * optional. A long message wraps inside a capped column. A last test renders a finished view to a
 * review PNG. EmptyBench gives each test a root widget with a ManualFrameClock in its environment
 * and a vertical layout. add() places a view in that layout with a fixed symbol and title, plus an
 * optional message and action.
 */
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Display/EmptyStateView.h"
#include "ComponentKit/Display/WrappedText.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

struct EmptyBench {
    // The clock is declared before root, so it is destroyed after the widgets that refer to it.
    ManualFrameClock clock;
    QWidget root;
    EmptyBench() {
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        // The layout is parented to root; add() reaches it again through root.layout().
        new QVBoxLayout(&root);
    }
    EmptyStateView* add(std::optional<EmptyStateAction> action = std::nullopt,
                        QString message = QStringLiteral("Try another search.")) {
        auto* view = new EmptyStateView("magnifyingglass", QStringLiteral("No Results"), std::move(message),
                                        std::move(action), &root);
        root.layout()->addWidget(view);
        return view;
    }
};

}  // namespace

TEST(EmptyState, EntersOncePerIdentityWithTheEnvironmentsCurve) {
    EmptyBench bench;
    EmptyStateView* view = bench.add();
    // Before the view is shown, the entrance sits at its starting values.
    EXPECT_EQ(view->presentedEntrance(), (Entrance{0, 0.94}));
    bench.root.show();
    EXPECT_TRUE(view->hasAppeared());
    bench.clock.advance(0.05);
    Entrance midway = view->presentedEntrance();
    EXPECT_GT(midway.opacity, 0);
    EXPECT_LT(midway.opacity, 1);
    // Both values follow one curve: scale = 0.94 + 0.06 × opacity, so an opacity of 0.5 gives a
    // scale of 0.97.
    EXPECT_NEAR(midway.scale, 0.94 + 0.06 * midway.opacity, 1e-12);  // one transaction moves both
    bench.clock.runUntilIdle();
    EXPECT_EQ(view->presentedEntrance(), (Entrance{1, 1}));

    // Shown again: nothing animates.
    bench.root.hide();
    bench.root.show();
    // With no clock subscribers, nothing is animating after the second show, so the entrance runs
    // once per view.
    EXPECT_FALSE(bench.clock.hasSubscribers());
    EXPECT_EQ(view->presentedEntrance(), (Entrance{1, 1}));

    // A new view starts over, with the curve the environment gives at that moment.
    EnvScope::on(&bench.root).write(env::motionInteractive, Animation::linear(0));
    EmptyStateView* second = bench.add();
    second->show();
    EXPECT_EQ(second->presentedEntrance(), (Entrance{1, 1}));
}

TEST(EmptyState, LookFollowsTheTokens) {
    EmptyStateTokens tokens;
    tokens.tintColor = Color::systemRed();
    EmptyStateLook look = emptyStateLook(tokens);
    ASSERT_TRUE(look.outerDisc.fill);
    // Only the red channel is compared for the outer disc, because its alpha is lowered to 0.08.
    EXPECT_EQ(look.outerDisc.fill->red(), Color::systemRed().red());
    EXPECT_NEAR(look.outerDisc.fill->alpha(), 0.08, 1e-12);
    EXPECT_EQ(look.ring.stroke, (StrokeLook{Color::systemRed().opacity(0.3), 1.5, StrokePlacement::inside}));
    EXPECT_EQ(look.innerDisc.fill, Color::primary().opacity(0.1));  // the inner disc ignores the tint
    EXPECT_EQ(look.symbolColor, Color::systemRed());
    // The three diameters shrink from the outer disc through the ring to the inner disc.
    EXPECT_EQ((std::array{look.outerDisc.diameter, look.ring.diameter, look.innerDisc.diameter}), (std::array{88.0, 72.0, 62.0}));
    EXPECT_EQ(look.title.font, Font::system(15, FontWeight::semibold));
    EXPECT_EQ(look.title.color, Color::primary().opacity(0.9));
    EXPECT_EQ(look.message.font, Font::system(13, FontWeight::regular));
    EXPECT_EQ(look.message.color, Color::secondary());
    EXPECT_EQ(look.padding, 32);
    EXPECT_EQ(look.stackGap, 24);
    EXPECT_EQ(look.textGap, 8);
}

TEST(EmptyState, TheButtonIsOptionalAndCallsOncePerPress) {
    EmptyBench bench;
    EmptyStateView* bare = bench.add();
    EXPECT_EQ(bare->actionButton(), nullptr);
    int presses = 0;
    EmptyStateView* withAction = bench.add(EmptyStateAction{QStringLiteral("Clear Search"), [&] { ++presses; }});
    bench.root.resize(420, 800);
    bench.root.show();
    bench.clock.runUntilIdle();
    ASSERT_NE(withAction->actionButton(), nullptr);
    EXPECT_EQ(withAction->actionButton()->buttonStyle(), ComponentButtonStyle::primary);
    // QTest::mouseClick sends a press and a release at the button's centre, and the action must
    // run once.
    QTest::mouseClick(withAction->actionButton(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    // Without a button the column ends at the text: no trailing gap.
    EXPECT_EQ(bare->column()->height(), bare->messageText()->geometry().bottom() + 1);
}

TEST(EmptyState, ALongMessageWrapsWithinTheColumn) {
    EmptyBench bench;
    EmptyStateView* view = bench.add(std::nullopt, QStringLiteral(
        "Rules you add appear here. Each rule maps one key to another while the trigger is held, "
        "and groups of rules can be turned on and off together."));
    bench.root.resize(900, 600);
    bench.root.show();
    // In a 900-wide root the column still caps at 320. The hint of 384 is 320 plus twice the 32
    // padding from the look test.
    EXPECT_LE(view->column()->width(), 320);
    EXPECT_LE(view->sizeHint().width(), 384);
    // More than one line at the current width shows that the message wrapped instead of widening
    // the column.
    EXPECT_GT(view->messageText()->lineCount(view->messageText()->width()), 1);
}

TEST(EmptyState, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    ManualFrameClock clock;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView("magnifyingglass", QStringLiteral("No Rules Yet"),
                                         QStringLiteral("Rules you add appear here. Each one maps a key while the "
                                                        "trigger is held."),
                                         EmptyStateAction{QStringLiteral("Add Rule"), [] {}}));
    // heightForWidth returns a value of 0 or less when no height-for-width applies, so the size
    // hint's height is used instead.
    root.resize(420, root.heightForWidth(420) > 0 ? root.heightForWidth(420) : root.sizeHint().height());
    root.show();
    // The clock is run to idle so the entrance has finished. Without that, the PNG would catch the
    // view at opacity 0.
    clock.runUntilIdle();
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-empty-state"))));
}
