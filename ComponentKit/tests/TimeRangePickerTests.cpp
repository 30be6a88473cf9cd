/*
 * Tests TimeRange's raw-value and title mapping and TimeRangePicker, a segmented row with one
 * segment per range, bound to a TimeRange. PickerFixture builds the picker in an activated 360 by
 * 80 window. A click writes its range every time, and the marked segment is reread on refresh.
 * Look values come from environment tokens such as the corner radius.
 */
#include "ComponentKit/Forms/TimeRangePicker.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

namespace {

struct PickerFixture {
    // The binding holds start before the picker is built, so the picker's first read shows it.
    explicit PickerFixture(TimeRange start) {
        selection.value = start;
        picker = window.add(new TimeRangePicker(selection.binding()));
        window.root.resize(360, 80);
        window.activate();
    }
    void click(TimeRange range) { QTest::mouseClick(picker->segment(range), Qt::LeftButton); }

    WriteLog<TimeRange> selection;  // outlives the window that writes it
    FormWindow window;
    TimeRangePicker* picker;
};

}  // namespace

TEST(TimeRange, RawValuesAndTitles) {
    std::vector<std::string_view> titles;
    for (TimeRange range : allTimeRanges()) {
        titles.push_back(title(range));
        // Raw values round-trip for every range.
        EXPECT_EQ(timeRangeFromRaw(rawValue(range)), range);
    }
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Today", "Week", "Month", "Year"}));
    // Parsing is exact: Month as written is rejected, as are the empty string, a leading space and
    // a plural.
    for (std::string_view other : {"Month", "", " month", "months"}) EXPECT_EQ(timeRangeFromRaw(other), std::nullopt);
}

TEST(TimeRangePicker, AClickWritesItsRangeAgainEvenWhenAlreadySelected) {
    PickerFixture f(TimeRange::week);
    f.click(TimeRange::month);
    f.click(TimeRange::month);
    // A click on the already selected month still writes, so two clicks give two writes.
    EXPECT_EQ(f.selection.writes, (std::vector<TimeRange>{TimeRange::month, TimeRange::month}));

    const TimeRangeSegmentLook month = f.picker->segmentLook(TimeRange::month);
    const TimeRangeSegmentLook week = f.picker->segmentLook(TimeRange::week);
    EXPECT_EQ(month.text.font.weight, FontWeight::semibold);
    EXPECT_EQ(month.text.color, Color::accent());
    // The selected segment gets an accent pad at 0.15 with an accent stroke; the others have a
    // clear pad and primary text at 0.7.
    EXPECT_EQ(month.pad.fill, ShapeStyle(Color::accent().opacity(0.05 * 3)));
    EXPECT_EQ(month.pad.stroke, (StrokeLook{Color::accent().opacity(0.4), 0.8}));
    EXPECT_EQ(week.text.font.weight, FontWeight::regular);
    EXPECT_EQ(week.text.color, Color::primary().opacity(0.7));
    EXPECT_EQ(week.pad.fill, ShapeStyle(Color::clear()));

    // A press dims the segment until it is released.
    QTest::mousePress(f.picker->segment(TimeRange::year), Qt::LeftButton);
    EXPECT_EQ(f.picker->segmentLook(TimeRange::year).opacity, 0.75);
    QTest::mouseRelease(f.picker->segment(TimeRange::year), Qt::LeftButton);
    EXPECT_EQ(f.picker->segmentLook(TimeRange::year).opacity, 1.0);
    EXPECT_EQ(f.selection.value, TimeRange::year);

    // The caller moves the mark.
    f.selection.value = TimeRange::today;
    f.picker->refresh();
    EXPECT_EQ(f.picker->segmentLook(TimeRange::today).text.font.weight, FontWeight::semibold);
    EXPECT_EQ(f.picker->segmentLook(TimeRange::year).text.font.weight, FontWeight::regular);
}

TEST(TimeRangePicker, CornerRadiiAreCappedAndSegmentsShareTheWidth) {
    struct Case {
        double token, container, segment;
    };
    // The rows show the container radius capped at 10 and the segment radius at 8; below those
    // caps both follow the token.
    for (const Case& c : {Case{10, 10, 8}, Case{6, 6, 6}, Case{20, 10, 8}}) {
        PickerFixture f(TimeRange::today);
        // Written after construction; the look reads the token when asked, so no refresh is
        // needed.
        EnvScope::on(&f.window.root).write(env::cornerRadius, c.token);
        EXPECT_EQ(f.picker->look().container.cornerRadius, c.container) << c.token;
        EXPECT_EQ(f.picker->segmentLook(TimeRange::week).pad.cornerRadius, c.segment) << c.token;
    }
    PickerFixture f(TimeRange::today);
    f.window.settleLayouts();
    const int width = f.picker->segment(TimeRange::today)->width();
    for (TimeRange range : allTimeRanges()) EXPECT_NEAR(f.picker->segment(range)->width(), width, 1) << "whole pixels";
    EXPECT_EQ(f.picker->segment(TimeRange::today)->x(), 4) << "padding spacing.xs";
    // Segments start 4 px in and sit 4 px apart, so the second begins at 4 + width + 4.
    EXPECT_EQ(f.picker->segment(TimeRange::week)->x(), 4 + width + 4);
}
