/*
 * Pure helpers that clamp progress inputs and split a filled count across segments; the widgets
 * call them before storing or drawing a value.
 */
#include "ComponentKit/Display/ProgressValues.h"

#include <cmath>

namespace componentkit {

double progressFraction(double fraction) {
    // Checked first, because NaN compares false with both bounds and would otherwise pass through
    // unchanged.
    if (std::isnan(fraction)) return 1;
    if (fraction < 0) return 0;
    if (fraction > 1) return 1;
    return fraction;
}

long long progressPercent(double value) { return static_cast<long long>(std::trunc(progressFraction(value) * 100.0)); }

std::string progressPercentText(double value) { return std::to_string(progressPercent(value)) + "%"; }

int segmentCount(int segments) { return segments < 1 ? 1 : segments; }

double segmentFilledCount(double fraction, int segments) {
    if (segments < 1) return 0;
    const double n = segments;
    if (std::isnan(fraction)) return n;
    // For example, 0.3 of 4 segments gives 1.2 filled.
    double filled = fraction * n;
    if (filled < 0) return 0;
    if (filled > n) return n;
    return filled;
}

double segmentFilledCountOf(int filled, int segments) {
    if (segments < 1 || filled < 0) return 0;
    return filled > segments ? double(segments) : double(filled);
}

double segmentFillFraction(double filledCount, int index) {
    const double i = index;
    // With 1.2 filled, index 0 gives 1, index 1 gives 0.2 and index 2 gives 0.
    if (filledCount >= i + 1) return 1;
    if (i >= filledCount) return 0;
    return filledCount - i;
}

}  // namespace componentkit
