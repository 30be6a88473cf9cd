#pragma once

#include "ComponentKit/Painting.h"

// Painting helpers of the display components: capsules, size-hint rounding, and cross-fading
// between the looks of discrete states (a widget animates one 0-to-1 number per state flag
// and, when painting, mixes the colours its look gives for each state).

#include <QColor>

#include <cmath>
#include <limits>

namespace componentkit {

// A corner radius that rounds a shape into a capsule: painting bounds every radius by half
// the shorter side.
inline constexpr double kCapsuleRadius = std::numeric_limits<double>::infinity();

// A caller's length rounded up to whole points for a size hint; NaN, negative and absurd
// lengths give 0 or a large bound instead of an undefined conversion.
inline int ceilExtent(double points) {
    if (!(points > 0)) return 0;
    return points < 1e6 ? int(std::ceil(points)) : 1000000;
}


// Weights of three looks ordered by precedence (a, then b, then neither) for two flags that
// are each 0 to 1 while they animate: a wins over b wherever a is on.
struct StateWeights {
    double first = 0;
    double second = 0;
    double neither = 1;
};
StateWeights precedenceWeights(double first, double second);

// a·wa + b·wb + c·wc, premultiplied.
QColor blendColors(const QColor& a, double wa, const QColor& b, double wb, const QColor& c, double wc);

}  // namespace componentkit
