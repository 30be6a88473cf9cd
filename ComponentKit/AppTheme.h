#pragma once

// A theme: one choice of every scale plus a component preset, applied to a whole window.

#include "ComponentKit/EnvChain.h"
#include "ComponentKit/MotionScale.h"
#include "ComponentKit/SemanticPalette.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/StyleEnums.h"
#include "ComponentKit/TypographyScale.h"

namespace componentkit {

struct AppTheme {
    ComponentPreset preset;
    SpacingScale spacing;
    TypographyScale typography;
    SemanticPalette palette;
    MotionScale motion;
    ShadowScale shadows;

    static constexpr AppTheme standard() {
        return {
            .preset = ComponentPreset::settings,
            .spacing = SpacingScale::standard(),
            .typography = TypographyScale::standard(),
            .palette = SemanticPalette::dark(),
            .motion = MotionScale::standardScale(),
            .shadows = ShadowScale::standard(),
        };
    }
    static constexpr AppTheme dense() {
        return {
            .preset = ComponentPreset::dense,
            .spacing = SpacingScale::compact(),
            .typography = TypographyScale::compact(),
            .palette = SemanticPalette::dark(),
            .motion = MotionScale::standardScale(),
            .shadows = ShadowScale::standard(),
        };
    }
    static constexpr AppTheme accessible() {
        return {
            .preset = ComponentPreset::settings,
            .spacing = SpacingScale::standard(),
            .typography = TypographyScale::relaxed(),
            .palette = SemanticPalette::dark(),
            .motion = MotionScale::reduced(),
            .shadows = ShadowScale::subtle(),
        };
    }
    static constexpr AppTheme light() {
        return {
            .preset = ComponentPreset::settings,
            .spacing = SpacingScale::standard(),
            .typography = TypographyScale::standard(),
            .palette = SemanticPalette::light(),
            .motion = MotionScale::standardScale(),
            .shadows = ShadowScale::subtle(),
        };
    }
    static constexpr AppTheme comfortable() {
        return {
            .preset = ComponentPreset::card,
            .spacing = SpacingScale::relaxed(),
            .typography = TypographyScale::relaxed(),
            .palette = SemanticPalette::dark(),
            .motion = MotionScale::standardScale(),
            .shadows = ShadowScale::standard(),
        };
    }

    // Field by field in order; a NaN anywhere makes a theme unequal to itself.
    friend constexpr bool operator==(const AppTheme&, const AppTheme&) = default;
};

// The theme's five writes (spacing, typography, semanticPalette, motionScale, shadowScale),
// innermost first, then its preset's writes outside them. The palette and motion scale are
// written as they are, whatever the system's scheme or reduce-motion setting.
namespace writes {
EnvChain appTheme(const AppTheme& theme);
}  // namespace writes

}  // namespace componentkit
