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
        return {ComponentPreset::settings,   SpacingScale::standard(),      TypographyScale::standard(),
                SemanticPalette::dark(),     MotionScale::standardScale(),  ShadowScale::standard()};
    }
    static constexpr AppTheme dense() {
        return {ComponentPreset::dense,      SpacingScale::compact(),       TypographyScale::compact(),
                SemanticPalette::dark(),     MotionScale::standardScale(),  ShadowScale::standard()};
    }
    static constexpr AppTheme accessible() {
        return {ComponentPreset::settings,   SpacingScale::standard(),      TypographyScale::relaxed(),
                SemanticPalette::dark(),     MotionScale::reduced(),        ShadowScale::subtle()};
    }
    static constexpr AppTheme light() {
        return {ComponentPreset::settings,   SpacingScale::standard(),      TypographyScale::standard(),
                SemanticPalette::light(),    MotionScale::standardScale(),  ShadowScale::subtle()};
    }
    static constexpr AppTheme comfortable() {
        return {ComponentPreset::card,       SpacingScale::relaxed(),       TypographyScale::relaxed(),
                SemanticPalette::dark(),     MotionScale::standardScale(),  ShadowScale::standard()};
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
