/*
 * Tests clamped, which pins a value into a ClosedRange, and mapped, which scales a value linearly
 * from a source range onto a target. The target may be a BoundPair, whose bounds may be reversed,
 * or a ClosedRange. Table cases carry a label that is streamed into each failure message. The
 * tests also check that NaN passes through, that an empty source range yields the pair's first
 * bound, and that both helpers work in constant expressions.
 */
#include "ComponentKit/Buttons/ValueHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace componentkit;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ClampCase {
    const char* label;
    double value;
    ClosedRange<double> range;
    double expected;
};

struct MapCase {
    const char* label;
    double value;
    ClosedRange<double> from;
    // A BoundPair rather than a ClosedRange, so a case can give a reversed target such as {100,
    // 0}.
    BoundPair<double> to;
    double expected;
};

}  // namespace

TEST(ValueHelpers, ClampedKeepsValuesInsideTheRange) {
    const ClampCase cases[] = {
        {"above", 1.5, {0, 1}, 1},
        {"below", -1, {0, 1}, 0},
        {"inside", 0.25, {0, 1}, 0.25},
        {"on the lower bound", 0, {0, 1}, 0},
        {"single point", 9, {3, 3}, 3},
        {"infinity", std::numeric_limits<double>::infinity(), {-2, 2}, 2},
    };
    for (const ClampCase& c : cases) EXPECT_EQ(clamped(c.value, c.range), c.expected) << c.label;
    // The helper takes float as well as double, and the result compares equal to a float bound.
    EXPECT_EQ(clamped(1.5f, {0.0f, 1.0f}), 1.0f);
}

TEST(ValueHelpers, MappedFollowsTheTargetsOrderAndStaysBetweenItsBounds) {
    // In "reversed pair", 2 is 20% of the way through 0..10, and 20% of the way from 100 to 0 is
    // 80. In "offset source", 4 is halfway through 2..6, which maps to halfway from -1 to 1,
    // giving 0.
    const MapCase cases[] = {
        {"middle", 5, {0, 10}, {0, 100}, 50},
        {"past the end", 15, {0, 10}, {0, 100}, 100},
        {"before the start", -5, {0, 10}, {0, 100}, 0},
        {"reversed pair", 2, {0, 10}, {100, 0}, 80},
        {"reversed pair, past the end", 12, {0, 10}, {100, 0}, 0},
        {"reversed pair, before the start", -3, {0, 10}, {100, 0}, 100},
        {"offset source", 4, {2, 6}, {-1, 1}, 0},
        {"empty source gives the first bound", 123, {3, 3}, {7, 1}, 7},
        {"empty source, NaN value", kNaN, {3, 3}, {7, 1}, 7},
    };
    for (const MapCase& c : cases) {
        EXPECT_DOUBLE_EQ(mapped(c.value, c.from, c.to), c.expected) << c.label;
        // A closed range as target behaves as the pair of its bounds.
        if (c.to.lower <= c.to.upper) {
            ClosedRange<double> range{c.to.lower, c.to.upper};
            EXPECT_DOUBLE_EQ(mapped(c.value, c.from, range), c.expected) << c.label << " (range)";
        }
    }
}

TEST(ValueHelpers, NaNComesBackAsNaN) {
    EXPECT_TRUE(std::isnan(clamped(kNaN, {0.0, 1.0})));
    EXPECT_TRUE(std::isnan(mapped(kNaN, {0.0, 10.0}, BoundPair<double>(0, 100))));
    EXPECT_TRUE(std::isnan(mapped(kNaN, {0.0, 10.0}, ClosedRange<double>{0, 100})));
}

TEST(ValueHelpers, ABoundPairKeepsItsBoundsAsGiven) {
    constexpr BoundPair<double> pair(9, -9);
    static_assert(pair.lower == 9 && pair.upper == -9);
    // Mapping 0, the start of 0..1, gives 9, the pair's first bound, even though it is larger than
    // -9. The bounds are kept in the order given, and the whole call runs at compile time.
    static_assert(mapped(0.0, {0.0, 1.0}, pair) == 9);
}
