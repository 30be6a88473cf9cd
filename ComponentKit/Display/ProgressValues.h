#pragma once

// The numbers behind the progress displays, as plain functions. Each one decides NaN and
// out-of-range inputs explicitly instead of leaning on how min and max treat NaN.

#include <string>

namespace componentkit {

// Clamped into 0...1; NaN is complete (1).
double progressFraction(double fraction);

// The whole percentage of a stored fraction, truncated toward zero (0.999 is 99): the product
// with 100 is formed in double precision first, so 0.29 is 28.
long long progressPercent(double value);
// "28%".
std::string progressPercentText(double value);

// The segments drawn for a requested count: at least one.
int segmentCount(int segments);
// Filled segments for a fraction of `segments` as passed: clamped into 0...segments; NaN fills
// every segment, and a count of zero or below fills nothing.
double segmentFilledCount(double fraction, int segments);
// Filled segments given as a count, clamped the same way.
double segmentFilledCountOf(int filled, int segments);
// How much of segment `index` (from 0) is filled: whole segments, then one partial one.
double segmentFillFraction(double filledCount, int index);

}  // namespace componentkit
