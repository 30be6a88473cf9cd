#pragma once

// The onboarding window's fixed colours: the dark semantic palette's, whatever the system
// appearance, and one green of its own.

#include "ComponentKit/Color.h"
#include "ComponentKit/SemanticPalette.h"

namespace orvane::onboarding {

struct OnboardingPalette {
    using Color = componentkit::Color;
    static constexpr Color surfaceCard = componentkit::SemanticPalette::dark().surfaceCard;
    static constexpr Color surface = componentkit::SemanticPalette::dark().surface;
    static constexpr Color border = componentkit::SemanticPalette::dark().border;
    static constexpr Color borderSubtle = componentkit::SemanticPalette::dark().borderSubtle;
    static constexpr Color foreground = componentkit::SemanticPalette::dark().foreground;
    static constexpr Color foregroundSubtle = componentkit::SemanticPalette::dark().foregroundSubtle;
    static constexpr Color foregroundMuted = componentkit::SemanticPalette::dark().foregroundMuted;
    static constexpr Color successGreen = Color::rgb(0.36, 0.82, 0.57);
};

}  // namespace orvane::onboarding
