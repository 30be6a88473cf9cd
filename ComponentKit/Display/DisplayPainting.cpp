/*
 * Holds the cross-fade arithmetic. precedenceWeights turns two animating flags into three weights
 * that always sum to 1. blendColors then mixes the three state colours by those weights, weighted
 * by each colour's alpha.
 */
#include "ComponentKit/Display/DisplayPainting.h"

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

double unit(double t) { return std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0); }

}  // namespace

QColor blendColors(const QColor& a, double wa, const QColor& b, double wb, const QColor& c, double wc) {
    const double pa = a.alphaF() * wa, pb = b.alphaF() * wb, pc = c.alphaF() * wc;
    const double alpha = pa + pb + pc;
    // Zero total alpha, from transparent inputs or zero weights, gives transparent black instead
    // of dividing by zero.
    if (!(alpha > 0)) return QColor(0, 0, 0, 0);
    auto channel = [&](float ca, float cb, float cc) { return std::clamp((ca * pa + cb * pb + cc * pc) / alpha, 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(a.redF(), b.redF(), c.redF())), float(channel(a.greenF(), b.greenF(), c.greenF())),
                            float(channel(a.blueF(), b.blueF(), c.blueF())), float(std::clamp(alpha, 0.0, 1.0)));
}

StateWeights precedenceWeights(double first, double second) {
    double a = unit(first);
    double b = unit(second);
    // With first 0.5 and second 1, the weights come out as {0.5, 0.5, 0}.
    return {a, (1 - a) * b, (1 - a) * (1 - b)};
}

}  // namespace componentkit
