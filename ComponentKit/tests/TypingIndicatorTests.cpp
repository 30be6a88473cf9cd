/*
 * Tests the typing indicator's row geometry and colour, which it reads from its environment, and
 * the lift each dot has over time. It also tests how the wave starts and stops with the widget's
 * visibility. A ManualFrameClock is written into a root widget's environment, so time moves only
 * when a test calls advance. With animations disabled, the dots are expected to sit at full lift
 * and never subscribe to the clock. One test also renders the widget to a PNG image for review.
 */
#include "ComponentKit/Display/TypingIndicator.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

using namespace componentkit;

TEST(TypingIndicator, TheRowIsThreeDotsAndTwoGaps) {
    TypingIndicator indicator;
    EXPECT_EQ(indicator.look().rowWidth(), 26);
    EXPECT_EQ(indicator.look().rowHeight(), 6);
    indicator.resize(indicator.sizeHint());
    EXPECT_EQ(indicator.rowRect().size(), QSizeF(26, 6));
    EXPECT_EQ(indicator.rowRect().center(), QRectF(indicator.rect()).center());  // centred in its room for the lift

    // The write goes to the indicator's own EnvScope, and look() reflects it on the next read.
    // Relaxed spacing widens the row from 26 to 30, while the height check above is not repeated.
    EnvScope::on(&indicator).write(env::spacing, SpacingScale::relaxed());
    EXPECT_EQ(indicator.look().rowWidth(), 30);
    EnvScope::on(&indicator).write(env::tintColor, Color::systemRed());
    EXPECT_EQ(indicator.look().color, Color::systemRed());
}

TEST(TypingIndicator, TheWaveStartsOnAppearanceEachDotLaterThanTheLast) {
    // Lift of each dot at a time since the wave started.
    struct Case {
        double seconds;
        double first, second, third;
    };
    // Each dot lags the one before it by 0.18 s. At 0.18 s only the first dot has left rest, and
    // at 0.36 s the second has too. The first dot peaks at 5 at 0.5 s and is back at rest at 1.0
    // s. It peaks again at 1.5 s, so the cycle repeats every second.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0.18, -1, 0, 0},  // -1: somewhere between rest and the top
        {0.36, -1, -1, 0},
        {0.5, 5, -1, -1},
        {0.68, -1, 5, -1},
        {1.0, 0, -1, -1},
        {1.5, 5, -1, -1},
        {2.0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const double expected[] = {c.first, c.second, c.third};
        for (int dot = 0; dot < 3; ++dot) {
            double lift = typingDotLift(dot, c.seconds);
            // A negative expectation only marks an in-between lift, so the check is strictly
            // between rest 0 and top 5 rather than an exact value.
            if (expected[dot] < 0) {
                EXPECT_GT(lift, 0) << c.seconds << " dot " << dot;
                EXPECT_LT(lift, 5) << c.seconds << " dot " << dot;
            } else {
                EXPECT_NEAR(lift, expected[dot], 1e-9) << c.seconds << " dot " << dot;
            }
        }
    }

    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* indicator = new TypingIndicator(&root);
    // Time passing while the indicator is hidden neither starts the wave nor moves the dots.
    clock.advance(1);
    EXPECT_FALSE(indicator->isAnimating());  // at rest until shown
    root.show();
    EXPECT_TRUE(indicator->isAnimating());
    // Half a second after showing, the first dot is at the top, matching the table's 0.5 s row.
    clock.advance(0.5);
    EXPECT_NEAR(indicator->lifts()[0], 5, 1e-9);
    root.hide();
    // Hiding drops the indicator's clock subscription, so a hidden indicator asks for no frames.
    EXPECT_FALSE(clock.hasSubscribers());
}

TEST(TypingIndicator, ReviewRender) {
    ManualFrameClock clock;
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* indicator = new TypingIndicator(&root);
    indicator->move(10, 10);
    root.resize(46, 36);
    root.show();
    // Advances into the wave so the image is taken with the dots lifted rather than all at rest.
    clock.advance(0.6);
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-typing"))));
}

TEST(TypingIndicator, WithMotionOffTheDotsRestAtTheirRaisedEndWithoutFrames) {
    ManualFrameClock clock;
    clock.setAnimationsEnabled(false);
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* indicator = new TypingIndicator(&root);
    root.show();
    // Showing with motion off subscribes nothing, and each dot holds the top lift 5 instead of
    // rest 0.
    EXPECT_FALSE(clock.hasSubscribers());
    EXPECT_EQ(indicator->lifts(), (std::array<double, 3>{5, 5, 5}));
}
