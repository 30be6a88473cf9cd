/*
 * Derives spacing scales: with keeps each step the changes leave unset, scaled multiplies every
 * step and rounds it.
 */
#include "ComponentKit/SpacingScale.h"

#include <cmath>

namespace componentkit {

// Rounds the doubled value, then halves it: 2.3 gives 4.6, then 5, then 2.5.
double roundedToHalfPoint(double value) { return std::round(2 * value) / 2; }

SpacingScale SpacingScale::with(const Changes& c) const {
    return {c.nano.value_or(nano), c.xs.value_or(xs), c.sm.value_or(sm), c.md.value_or(md),
            c.lg.value_or(lg),     c.xl.value_or(xl), c.xxl.value_or(xxl)};
}

SpacingScale SpacingScale::scaled(double f) const {
    auto s = [f](double v) { return roundedToHalfPoint(v * f); };
    return {s(nano), s(xs), s(sm), s(md), s(lg), s(xl), s(xxl)};
}

}  // namespace componentkit
