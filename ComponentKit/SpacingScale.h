#pragma once

// Seven spacing steps in points, carried by the environment value `spacing`.

#include <optional>

namespace componentkit {

// `value` rounded to the nearest half point; a value halfway rounds away from zero.
double roundedToHalfPoint(double value);

struct SpacingScale {
    double nano = 0;
    double xs = 0;
    double sm = 0;
    double md = 0;
    double lg = 0;
    double xl = 0;
    double xxl = 0;

    static constexpr SpacingScale standard() { return {2, 4, 8, 12, 16, 24, 32}; }
    static constexpr SpacingScale compact() { return {1, 2, 4, 8, 12, 16, 24}; }
    static constexpr SpacingScale relaxed() { return {4, 6, 12, 16, 24, 40, 56}; }

    // Fields to replace; absent ones are kept. `scale.with({.md = 10})`.
    struct Changes {
        std::optional<double> nano = {};
        std::optional<double> xs = {};
        std::optional<double> sm = {};
        std::optional<double> md = {};
        std::optional<double> lg = {};
        std::optional<double> xl = {};
        std::optional<double> xxl = {};
    };
    SpacingScale with(const Changes& changes) const;

    // Every step times `factor`, each rounded to the nearest half point. Any factor is taken.
    SpacingScale scaled(double factor) const;

    friend constexpr bool operator==(const SpacingScale&, const SpacingScale&) = default;
};

}  // namespace componentkit
