/*
 * Tests the progress value helpers and the three progress widgets: ProgressBar,
 * SegmentedProgressBar and CircularProgressRing. The helpers clamp fractions to 0 to 1, reading
 * NaN as full, truncate the percent label, and spread a filled count across segments. Each widget
 * keeps a target look built from those values. The bar also animates a presented value toward that
 * target through the FrameClock found in its environment. A final test renders every widget into
 * one PNG for visual inspection.
 */
#include "ComponentKit/Display/CircularProgressRing.h"
#include "ComponentKit/Display/ProgressBar.h"
#include "ComponentKit/Display/ProgressValues.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <sstream>

using namespace componentkit;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Joins each segment's fill fraction with spaces over segmentCount(segments) entries, so a zero or
// negative segment count still yields one entry.
std::string fills(double filledCount, int segments) {
    std::ostringstream out;
    for (int i = 0; i < segmentCount(segments); ++i) out << (i ? " " : "") << segmentFillFraction(filledCount, i);
    return out.str();
}

}  // namespace

TEST(Progress, FractionsAreClampedAndTheLabelTruncates) {
    struct Case {
        double fraction;
        double stored;
        const char* label;
    };
    // The label truncates rather than rounds: 0.29 * 100 is 28.999999999999996 in double
    // arithmetic, so it shows 28%, and 0.999 shows 99%. NaN is stored as 1 and negative infinity
    // as 0.
    const Case cases[] = {
        {-0.5, 0, "0%"},   {1.7, 1, "100%"},   {kNaN, 1, "100%"}, {0.29, 0.29, "28%"},
        {0.999, 0.999, "99%"}, {0.005, 0.005, "0%"}, {0, 0, "0%"},    {1, 1, "100%"},
        {-std::numeric_limits<double>::infinity(), 0, "0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressFraction(c.fraction), c.stored) << c.fraction;
        EXPECT_EQ(progressPercentText(progressFraction(c.fraction)), c.label) << c.fraction;
    }
}

TEST(Progress, SegmentTable) {
    struct Case {
        const char* name;
        double filledCount;
        int segments;
        const char* fills;
    };
    // 0.625 of 4 gives 2.5 filled segments, so the third is half full. Counts above or below the
    // range clamp to all or none, and NaN fills all.
    const Case cases[] = {
        {"half of 4", segmentFilledCount(0.5, 4), 4, "1 1 0 0"},
        {"1.2 of 4", segmentFilledCount(1.2, 4), 4, "1 1 1 1"},
        {"-1 of 4", segmentFilledCount(-1, 4), 4, "0 0 0 0"},
        {"NaN of 4", segmentFilledCount(kNaN, 4), 4, "1 1 1 1"},
        {"0.625 of 4", segmentFilledCount(0.625, 4), 4, "1 1 0.5 0"},
        {"count 7 of 5", segmentFilledCountOf(7, 5), 5, "1 1 1 1 1"},
        {"count -2 of 5", segmentFilledCountOf(-2, 5), 5, "0 0 0 0 0"},
        {"count 3 of 5", segmentFilledCountOf(3, 5), 5, "1 1 1 0 0"},
        {"0 segments", segmentFilledCount(0.5, 0), 0, "0"},
        {"-3 segments, NaN", segmentFilledCount(kNaN, -3), -3, "0"},
        {"count 2 of -1", segmentFilledCountOf(2, -1), -1, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(fills(c.filledCount, c.segments), c.fills) << c.name;
}

TEST(Progress, TheBarsFillMovesWithTheInteractiveSpringAndTheLabelAtOnce) {
    ManualFrameClock clock;
    QWidget root;
    // Writing the manual clock on root makes the bar, a child of root, animate on it, so the test
    // advances time by hand.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* bar = new ProgressBar(0.2, true, 6, &root);
    bar->resize(200, bar->sizeHint().height());

    bar->setFraction(0.8);
    // The label follows the target at once, while the presented fill still starts from 0.2.
    EXPECT_EQ(bar->targetLook().label->text, "80%");
    EXPECT_EQ(bar->presentedValue(), 0.2);
    clock.advance(0.05);
    EXPECT_GT(bar->presentedValue(), 0.2);
    EXPECT_LT(bar->presentedValue(), 0.8);
    clock.runUntilIdle();
    EXPECT_EQ(bar->presentedValue(), 0.8);
    // The fill width is the fraction times the track width: 0.8 * 200 = 160.
    EXPECT_EQ(bar->targetLook().fillWidth(200), 160);

    // With motion off the fill lands at once.
    clock.setAnimationsEnabled(false);
    // NaN is stored as 1, and the presented value shows it without any clock advance.
    bar->setFraction(kNaN);
    EXPECT_EQ(bar->presentedValue(), 1.0);
}

TEST(Progress, TheBarsLookAndLayout) {
    const ProgressTokens tokens;
    ProgressBarLook look = progressBarLook(tokens, 0.5, false, 6);
    EXPECT_FALSE(look.label);
    EXPECT_EQ(look.track.fill, ShapeStyle(Color::primary().opacity(0.1)));
    EXPECT_EQ(look.track.stroke, (StrokeLook{Color::primary().opacity(0.08), 0.8, StrokePlacement::inside}));
    EXPECT_EQ(look.fillLeading, tokens.tintColor.opacity(0.7));
    EXPECT_EQ(look.fillTrailing, tokens.tintColor);

    // Without a label, the preferred height is just the bar's 6-point thickness.
    ProgressBar withoutLabel(0.0, false, 6);
    EXPECT_EQ(withoutLabel.sizeHint().height(), 6);
    withoutLabel.resize(100, 6);
    EXPECT_EQ(withoutLabel.barRect(), QRectF(0, 0, 100, 6));  // starts at the top
    EXPECT_EQ(withoutLabel.targetLook().fillWidth(100), 0);

    ProgressBar withLabel(0.0, true, 6);
    // With a label, the look adds a 4-point gap and an 11-point medium monospaced system font.
    EXPECT_EQ(withLabel.targetLook().labelGap, 4);
    EXPECT_EQ(withLabel.targetLook().label->font, Font::system(11, FontWeight::medium, FontDesign::monospaced));
}

TEST(Progress, SegmentsSplitTheWidthAndOnlyThePartialOneFillsInPart) {
    std::unique_ptr<SegmentedProgressBar> bar(SegmentedProgressBar::byFraction(0.625, 4, 8));
    bar->resize(112, 8);
    // Four 25-point segments in 112 points leave 12 points for three 4-point gaps, so segment 3
    // starts at 3 * (25 + 4) = 87.
    EXPECT_EQ(bar->segmentRect(0), QRectF(0, 0, 25, 8));
    EXPECT_EQ(bar->segmentRect(3), QRectF(87, 0, 25, 8));
    EXPECT_EQ(bar->presentedFillFraction(2), 0.5);
    EXPECT_EQ(bar->targetSegmentLook(0).track.cornerRadius, kSegmentCornerRadius);

    // With zero segments the bar still has one, and a count of 3 gives 0 filled rather than
    // clamping to that one segment.
    std::unique_ptr<SegmentedProgressBar> none(SegmentedProgressBar::byCount(3, 0, 8));
    EXPECT_EQ(none->segments(), 1);
    EXPECT_EQ(none->filledCount(), 0);
}

TEST(Progress, TheRingClampsItsValueAndKeepsRoomForTheStroke) {
    struct Case {
        double fraction;
        double stored;
    };
    // Each case builds its own ring, so the stored value reflects only the constructor's clamping.
    for (Case c : {Case{-0.3, 0}, Case{1.4, 1}, Case{kNaN, 1}, Case{0.25, 0.25}}) {
        CircularProgressRing ring(c.fraction, 40, 6);
        EXPECT_EQ(ring.value(), c.stored) << c.fraction;
    }
    CircularProgressRing ring(0.25, 40, 6, new QLabel(QStringLiteral("25%")));
    EXPECT_EQ(ring.sizeHint(), QSize(40, 40)) << "the ring takes its 40-point frame";
    ring.resize(ring.sizeHint());
    // The circle is inset by half the 6-point stroke, 3 on each side, so it is 40 - 6 = 34 across.
    EXPECT_EQ(ring.circleFrame(), QRectF(3, 3, 34, 34));  // the stroke's outer edge on the frame
    // The centre label passed in is reparented to the ring.
    EXPECT_EQ(ring.centerContent()->parentWidget(), &ring);
    RingLook look = ring.targetLook();
    EXPECT_EQ(look.trackColor, Color::primary().opacity(0.15000000000000002));
    // With nothing written above the ring, the arc takes the tint token's default.
    EXPECT_EQ(look.arcColor, env::tintColor.defaultValue);
}

TEST(Progress, AFullRingFillsItsFrameToTheEdgeWithoutBeingCut) {
    CircularProgressRing ring(1, 40, 6);
    ring.resize(ring.sizeHint());
    QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Top, bottom, left and right of the ring reach the frame's edges alike: nothing clipped.
    for (QPoint edge : {QPoint(20, 0), QPoint(20, 39), QPoint(0, 20), QPoint(39, 20)}) {
        // Pixels on the frame's edge need only exceed alpha 100. Pixels 3 points in, on the
        // stroke's centre line, must exceed 200.
        EXPECT_GT(alpha(edge.x(), edge.y()), 100) << edge.x() << "," << edge.y();
    }
    for (QPoint inside : {QPoint(20, 3), QPoint(3, 20)}) EXPECT_GT(alpha(inside.x(), inside.y()), 200);
    EXPECT_EQ(alpha(20, 20), 0) << "the middle stays open";
    // The 6-point stroke ends 6 points in, so a pixel 8 points from the top lies inside the open
    // middle.
    EXPECT_EQ(alpha(20, 8), 0) << "the stroke is 6 points wide";
}

TEST(Progress, ReviewRender) {
    QWidget root;
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(246, 246, 248)));
    auto* column = new QVBoxLayout(&root);
    column->setSpacing(14);
    column->addWidget(new ProgressBar(0.29, true, 6));
    column->addWidget(new ProgressBar(0.75, false, 8));
    column->addWidget(SegmentedProgressBar::byFraction(0.625, 4, 8));
    column->addWidget(SegmentedProgressBar::byCount(3, 5, 6));
    auto* rings = new QHBoxLayout;
    rings->addWidget(new CircularProgressRing(0.25, 40, 6, new QLabel(QStringLiteral("25%"))));
    rings->addWidget(new CircularProgressRing(0.8, 40, 4));
    rings->addWidget(new CircularProgressRing(1.4, 24, 3));
    rings->addStretch();
    column->addLayout(rings);
    root.resize(240, root.sizeHint().height());
    // Builds one column of bars and rings for visual inspection. The only assertion is that the
    // PNG was written.
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("componentkit-progress"))));
}
