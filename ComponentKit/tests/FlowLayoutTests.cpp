/*
 * Checks the flow arrangement. flowPlace puts sized items left to right and starts a new row only
 * when the next item would overflow the width. flowMeasure reports the size those rows take.
 * FlowLayout applies the same rule to Qt widgets through height-for-width. The table test turns
 * the placed frames into a short text, so each case states its rows and its measured size in one
 * string.
 */
#include "ComponentKit/Display/FlowLayout.h"
#include "ComponentKit/RenderToPng.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using namespace componentkit;

namespace {

// Stands for an unbounded width. arrangement passes it to flowPlace when no width is given, while
// flowMeasure gets the optional as it is.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rows as "w,w | w" by the y of each frame, then the measured size.
std::string arrangement(const std::vector<FlowSize>& items, std::optional<double> width) {
    const double gap = 4;
    std::ostringstream out;
    // Both gaps are 4 here, so each row break adds 4 to the height: two rows of 10 measure 24.
    auto frames = flowPlace(items, 0, 0, width.value_or(kInf), gap, gap);
    // Rows are told apart by frame y. Every item of a row shares its top edge, so a change in y
    // marks a new " | " group.
    double rowY = frames.empty() ? 0 : frames.front().y;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].y != rowY) {
            out << " | ";
            rowY = frames[i].y;
        } else if (i > 0) {
            out << ",";
        }
        out << frames[i].width;
    }
    // Measuring with the optional itself, while placing with kInf, checks that both "no width" and
    // an infinite width report inf.
    FlowSize size = flowMeasure(items, width, gap, gap);
    out << " => " << size.width << "x" << size.height;
    return out.str();
}

struct FlowCase {
    const char* name;
    std::vector<FlowSize> items;
    std::optional<double> width;
    std::string expected;
};

}  // namespace

TEST(FlowLayout, RowsBreakOnlyWhenTheNextItemOverflows) {
    const std::vector<FlowSize> three{{30, 10}, {40, 10}, {50, 10}};
    // Worked cases. 30+4+66 is exactly 100, so both share a row, while 30+4+67 is 101 and breaks,
    // for a height of 10+4+10=24. A zero width puts one item per row: 3×10+2×4=38. In "tallest",
    // 30+4+30=64 fits in 70, but adding 4+30 does not, so the height is 25+4+12=41. When the width
    // is finite, it is reported as the width even if an item is 150 wide.
    const FlowCase cases[] = {
        {"empty", {}, 100, " => 100x0"},
        {"no width: one row", three, std::nullopt, "30,40,50 => infx10"},
        {"infinite width: one row", three, kInf, "30,40,50 => infx10"},
        {"zero width: one per row", three, 0, "30 | 40 | 50 => 0x38"},
        {"exact fit shares a row", {{30, 10}, {66, 10}}, 100, "30,66 => 100x10"},
        {"one point short breaks", {{30, 10}, {67, 10}}, 100, "30 | 67 => 100x24"},
        {"oversize sits alone", {{30, 10}, {150, 20}, {20, 10}}, 100, "30 | 150 | 20 => 100x48"},
        {"oversize first", {{150, 20}, {20, 10}}, 100, "150 | 20 => 100x34"},
        {"tallest sets the row", {{30, 10}, {30, 25}, {30, 12}}, 70, "30,30 | 30 => 70x41"},
    };
    for (const FlowCase& c : cases) {
        EXPECT_EQ(arrangement(c.items, c.width), c.expected) << c.name;
    }
}

TEST(FlowLayout, RowsShareTheirTopEdgeAndStartAtTheBoundsOrigin) {
    // The origin is (5,7) with gaps 4 and 6. The second frame's x is 5+30+4=39, so the first gap
    // is horizontal. The third frame's y is 7+25+6=38, so the second gap is vertical.
    auto frames = flowPlace({{30, 10}, {30, 25}, {30, 12}}, 5, 7, 70, 4, 6);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (FlowFrame{5, 7, 30, 10}));
    EXPECT_EQ(frames[1], (FlowFrame{39, 7, 30, 25}));  // not centred against the shorter one
    EXPECT_EQ(frames[2], (FlowFrame{5, 38, 30, 12}));  // below the 25-point row and the gap
}

TEST(FlowLayout, LaysOutWidgetsWithHeightForWidth) {
    QWidget container;
    auto* flow = new FlowLayout(4, 4, &container);
    std::vector<QWidget*> boxes;
    for (int width : {40, 50, 60}) {
        auto* box = new QWidget;
        box->setFixedSize(width, 20);
        flow->addWidget(box);
        boxes.push_back(box);
    }
    // The container takes on height-for-width from the flow layout it holds.
    EXPECT_TRUE(container.hasHeightForWidth());
    // The size hint is one row: 40+4+50+4+60=158 wide and 20 high. At width 100, 40+4+50=94 fits
    // and the 60 wraps, giving 20+4+20=44. At width 0 each box gets its own row: 3×20+2×4=68. The
    // minimum width is the widest box, 60.
    EXPECT_EQ(flow->sizeHint(), QSize(158, 20));
    EXPECT_EQ(flow->heightForWidth(158), 20);
    EXPECT_EQ(flow->heightForWidth(100), 44);
    EXPECT_EQ(flow->heightForWidth(0), 68);
    EXPECT_EQ(flow->minimumSize().width(), 60);

    // The container is sized to the height asked for at width 100, then activate applies the
    // geometry.
    container.resize(100, flow->heightForWidth(100));
    flow->activate();
    EXPECT_EQ(boxes[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(boxes[1]->geometry(), QRect(44, 0, 50, 20));
    EXPECT_EQ(boxes[2]->geometry(), QRect(0, 24, 60, 20));

    // A hidden widget takes no room.
    boxes[2]->hide();
    // With the third box hidden, the other two fit within 100, leaving one row of 20.
    EXPECT_EQ(flow->heightForWidth(100), 20);
}
