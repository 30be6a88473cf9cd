/*
 * Mixes painted values for Fade: lerp moves every PaintedShape field by the same t, colours
 * through lerpColor and numbers in a straight line.
 */
#include "ComponentKit/Surfaces/Fade.h"

#include <algorithm>
#include <array>

namespace componentkit {

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    // Through premultiplied values, so fading from clear does not pass through black.
    auto pre = [](const QColor& c) {
        double a = c.alphaF();
        return std::array<double, 4>{c.redF() * a, c.greenF() * a, c.blueF() * a, a};
    };
    auto a = pre(from);
    auto b = pre(to);
    std::array<double, 4> mixed{};
    for (int i = 0; i < 4; ++i) mixed[i] = a[i] + (b[i] - a[i]) * t;
    double alpha = mixed[3];
    // Zero alpha has no colour to recover, and dividing by it would fail.
    if (alpha <= 0) return QColor::fromRgbF(0, 0, 0, 0);
    // Clear to opaque red at t 0.5 mixes to (0.5, 0, 0, 0.5), which divides back to red at half
    // alpha; clamping bounds a t outside 0 to 1.
    auto unit = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(mixed[0] / alpha), unit(mixed[1] / alpha), unit(mixed[2] / alpha), unit(alpha));
}

PaintedShape lerp(const PaintedShape& from, const PaintedShape& to, double t) {
    return {lerpColor(from.fill, to.fill, t),   lerpColor(from.stroke, to.stroke, t),
            lerpNumber(from.strokeWidth, to.strokeWidth, t), lerpNumber(from.scale, to.scale, t),
            lerpColor(from.text, to.text, t),   lerpColor(from.symbol, to.symbol, t),
            lerpNumber(from.symbolScale, to.symbolScale, t)};
}

}  // namespace componentkit
