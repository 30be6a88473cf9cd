#pragma once

// Small numeric helpers for controls: clamping into a closed range, and mapping a value
// linearly from one range onto another. A BoundPair, unlike a range, may hold its bounds in
// either order, so that a mapping can run backwards.

#include <concepts>

namespace componentkit {

// lower...upper with lower <= upper, as the callers form it.
template <std::floating_point T>
struct ClosedRange {
    T lower;
    T upper;
};

// Two bounds kept exactly as given: nothing requires lower <= upper.
template <std::floating_point T>
struct BoundPair {
    constexpr BoundPair(T lower, T upper) : lower(lower), upper(upper) {}
    const T lower;
    const T upper;
};

// Comparisons with NaN are false, so a NaN value comes back unchanged.
template <std::floating_point T>
constexpr T clamped(T value, ClosedRange<T> range) {
    T atLeast = range.lower >= value ? range.lower : value;
    return range.upper < atLeast ? range.upper : atLeast;
}

// The source's lower end maps to `to.lower` and its upper end to `to.upper`; the result never
// leaves the two target bounds. An empty source range maps everything to `to.lower`.
template <std::floating_point T>
constexpr T mapped(T value, ClosedRange<T> from, BoundPair<T> to) {
    if (from.upper == from.lower) return to.lower;
    T low = to.lower < to.upper ? to.lower : to.upper;
    T high = to.lower < to.upper ? to.upper : to.lower;
    T t = (value - from.lower) / (from.upper - from.lower);
    return clamped((to.upper - to.lower) * t + to.lower, ClosedRange<T>{low, high});
}

template <std::floating_point T>
constexpr T mapped(T value, ClosedRange<T> from, ClosedRange<T> to) {
    return mapped(value, from, BoundPair<T>(to.lower, to.upper));
}

}  // namespace componentkit
