#pragma once

// Seventeen colours named by role, in a dark and a light variant, carried by the environment
// value `semanticPalette` (default: dark, whatever the system appearance).

#include "ComponentKit/Color.h"

namespace componentkit {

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

    static constexpr SemanticPalette dark() {
        return {Color::white(0.9),         Color::white(0.7),        Color::white(0.5),  Color::white(0.25),
                Color::white(0.1),         Color::white(0.15),       Color::white(0.05), Color::white(0.02),
                Color::white(0.15),        Color::white(0.08),       Color::white(0.5),  Color::accent(),
                Color::accent().opacity(0.1), Color::accent().opacity(0.2), successGreen(), Color::systemOrange(),
                Color::systemRed()};
    }

    static constexpr SemanticPalette light() {
        return {Color::grey(0.05),          Color::grey(0.3),           Color::grey(0.5),   Color::grey(0.65),
                Color::grey(1.0),           Color::grey(0.96),          Color::grey(0.97),  Color::grey(0.98),
                Color::black(0.12),         Color::black(0.06),         Color::accent().opacity(0.6),
                Color::accent(),            Color::accent().opacity(0.08), Color::accent().opacity(0.2),
                successGreen(),             Color::systemOrange(),            Color::systemRed()};
    }

    friend constexpr bool operator==(const SemanticPalette&, const SemanticPalette&) = default;
};

}  // namespace componentkit
