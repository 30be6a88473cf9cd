/*
 * Defines a set of colours named by role, with a dark and a light preset built at compile time.
 * Dark foregrounds and surfaces are white at varying opacity over whatever lies beneath. Light
 * ones are mostly opaque greys, and light borders are black at low opacity. Both presets share the
 * same accent, success, warning and destructive colours.
 */
#pragma once

// Seventeen colours named by role, in a dark and a light variant, carried by the environment
// value `semanticPalette` (default: dark, whatever the system appearance).

#include "ComponentKit/Color.h"

namespace componentkit {

// Field order matters: the presets use designated initialisers, which must follow declaration
// order.
struct SemanticPalette {
    Color foreground;
    Color foregroundSubtle;
    Color foregroundMuted;
    Color foregroundDisabled;
    Color surface;
    Color surfaceElevated;
    Color surfaceCard;
    Color surfaceSubtle;
    Color border;
    Color borderSubtle;
    Color borderFocus;
    Color accent;
    Color accentSurface;
    Color accentBorder;
    Color success;
    Color warning;
    Color destructive;

    static constexpr Color successGreen() { return Color::rgb(0.2, 0.78, 0.35); }

    // Surface opacity rises from surfaceSubtle at 0.02 to surfaceElevated at 0.15, so raised
    // layers read lighter against a dark backdrop.
    static constexpr SemanticPalette dark() {
        return {
            .foreground = Color::white(0.9),
            .foregroundSubtle = Color::white(0.7),
            .foregroundMuted = Color::white(0.5),
            .foregroundDisabled = Color::white(0.25),
            .surface = Color::white(0.1),
            .surfaceElevated = Color::white(0.15),
            .surfaceCard = Color::white(0.05),
            .surfaceSubtle = Color::white(0.02),
            .border = Color::white(0.15),
            .borderSubtle = Color::white(0.08),
            .borderFocus = Color::white(0.5),
            .accent = Color::accent(),
            .accentSurface = Color::accent().opacity(0.1),
            .accentBorder = Color::accent().opacity(0.2),
            .success = successGreen(),
            .warning = Color::systemOrange(),
            .destructive = Color::systemRed(),
        };
    }

    // Surfaces go from pure white down to grey 0.96 for elevated ones. Borders are black at low
    // opacity rather than grey, so they darken whatever surface they lie on.
    static constexpr SemanticPalette light() {
        return {
            .foreground = Color::grey(0.05),
            .foregroundSubtle = Color::grey(0.3),
            .foregroundMuted = Color::grey(0.5),
            .foregroundDisabled = Color::grey(0.65),
            .surface = Color::grey(1.0),
            .surfaceElevated = Color::grey(0.96),
            .surfaceCard = Color::grey(0.97),
            .surfaceSubtle = Color::grey(0.98),
            .border = Color::black(0.12),
            .borderSubtle = Color::black(0.06),
            .borderFocus = Color::accent().opacity(0.6),
            .accent = Color::accent(),
            .accentSurface = Color::accent().opacity(0.08),
            .accentBorder = Color::accent().opacity(0.2),
            .success = successGreen(),
            .warning = Color::systemOrange(),
            .destructive = Color::systemRed(),
        };
    }

    // Member-wise equality that works in constant expressions, for example to compare a palette
    // against dark() or light().
    friend constexpr bool operator==(const SemanticPalette&, const SemanticPalette&) = default;
};

}  // namespace componentkit
