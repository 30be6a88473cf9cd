#include "ComponentKit/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace componentkit {

namespace {

// A spring is at rest once it is this close to its target, relative to how far it had to go.
constexpr double kSettleFraction = 1e-3;
// No spring runs longer than this, whatever its damping (an undamped one would run forever).
constexpr double kMaxSpringSeconds = 10.0;

// The ease-out timing curve: cubic Bézier with control points (0, 0) and (0.58, 1).
constexpr double kEaseX2 = 0.58;
// The ease-in-out curve adds a first control point at (0.42, 0).
constexpr double kEaseInX1 = 0.42;

double bezier(double s, double p1, double p2) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double s, double p1, double p2) {
    double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

// The curve parameter whose x is `x`, by Newton steps with bisection as a fallback.
double solveEaseOutParameter(double x, double x1 = 0) {
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(s, x1, kEaseX2) - x;
        if (std::abs(error) < 1e-9) return s;
        double slope = bezierSlope(s, x1, kEaseX2);
        if (std::abs(slope) < 1e-9) break;
        s = std::clamp(s - error / slope, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(s, x1, kEaseX2);
        if (std::abs(value - x) < 1e-9) break;
        (value < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return s;
}

MotionSample arrived(double to) { return {to, 0, true}; }

MotionSample sampleTiming(const Animation& animation, double from, double to, double elapsed) {
    double duration = animation.duration;
    if (!(duration > 0) || elapsed >= duration) return arrived(to);
    double p = std::max(elapsed, 0.0) / duration;
    double span = to - from;
    if (animation.curve == Animation::Curve::linear) return {from + span * p, span / duration, false};
    // Ease-in-out starts like ease-out mirrored: control points (0.42, 0) and (0.58, 1).
    const double x1 = animation.curve == Animation::Curve::easeInOut ? kEaseInX1 : 0;
    double s = solveEaseOutParameter(p, x1);
    double slopeX = bezierSlope(s, x1, kEaseX2);
    double slopeY = bezierSlope(s, 0, 1);
    double rate = slopeX > 1e-12 ? slopeY / slopeX : 0;
    return {from + span * bezier(s, 0, 1), span * rate / duration, false};
}

// Displacement from the target and its velocity for a damped spring released at `x0` with
// velocity `v0`.
struct SpringState {
    double x;
    double v;
};

SpringState springState(double omega, double zeta, double x0, double v0, double t) {
    if (std::abs(zeta - 1) < 1e-9) {
        double b = v0 + omega * x0;
        double e = std::exp(-omega * t);
        return {(x0 + b * t) * e, (b - omega * (x0 + b * t)) * e};
    }
    if (zeta < 1) {
        double wd = omega * std::sqrt(1 - zeta * zeta);
        double a = x0;
        double b = (v0 + zeta * omega * x0) / wd;
        double e = std::exp(-zeta * omega * t);
        double c = std::cos(wd * t);
        double s = std::sin(wd * t);
        double x = e * (a * c + b * s);
        return {x, -zeta * omega * x + e * (-a * wd * s + b * wd * c)};
    }
    double root = omega * std::sqrt(zeta * zeta - 1);
    double r1 = -zeta * omega + root;
    double r2 = -zeta * omega - root;
    double c2 = (v0 - r1 * x0) / (r2 - r1);
    double c1 = x0 - c2;
    double e1 = std::exp(r1 * t);
    double e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

MotionSample sampleSpring(const Animation& animation, double from, double to, double v0, double elapsed) {
    double response = animation.response;
    if (!(response > 0) || elapsed >= kMaxSpringSeconds) return arrived(to);
    double omega = 2 * std::numbers::pi / response;
    double x0 = from - to;
    double scale = std::max(std::abs(x0), std::abs(v0) / omega);
    if (scale == 0) return arrived(to);
    auto [x, v] = springState(omega, animation.dampingFraction, x0, v0, std::max(elapsed, 0.0));
    bool settled = std::abs(x) <= kSettleFraction * scale && std::abs(v) / omega <= kSettleFraction * scale;
    if (settled) return arrived(to);
    return {to + x, v, false};
}

}  // namespace

MotionSample sampleMotion(const Animation& animation, double from, double to, double initialVelocity,
                          double elapsed) {
    switch (animation.curve) {
        case Animation::Curve::spring:
        case Animation::Curve::interactiveSpring:
            return sampleSpring(animation, from, to, initialVelocity, elapsed);
        case Animation::Curve::easeOut:
        case Animation::Curve::easeInOut:
        case Animation::Curve::linear:
            return sampleTiming(animation, from, to, elapsed);
    }
    return arrived(to);
}

}  // namespace componentkit
