/*
 * Builds the EnvChain behind each design-system modifier. Each function starts from an empty chain
 * and adds write() or derive() calls, so the result names only the tokens it lists and lets every
 * other token pass through. Most chains write fixed values. motionAccessible and
 * systemSemanticPalette derive their token from the outer environment through an EnvSource.
 */
#include "ComponentKit/TokenWrites.h"

#include "ComponentKit/Tokens.h"

namespace componentkit {

namespace {

// Reduced motion wins over any scale. When env::reduceMotion reads true, the outer motionScale is
// dropped for MotionScale::reduced(); otherwise the outer scale passes through unchanged.
MotionScale accessibleMotion(const EnvSource& outside) {
    return outside.read(env::reduceMotion) ? MotionScale::reduced() : outside.read(env::motionScale);
}

SemanticPalette schemePalette(const EnvSource& outside) {
    switch (outside.read(env::colorScheme)) {
        case platform::ColorScheme::dark: return SemanticPalette::dark();
        case platform::ColorScheme::light: return SemanticPalette::light();
    }
    // Reached only for a scheme value outside both enumerators, so every path still yields a
    // palette.
    return SemanticPalette::light();
}

// Each Derivation pairs a name with the function above that computes its token from the outer
// environment.
constexpr Derivation<MotionScale> kMotionAccessible{"motionAccessible", accessibleMotion};
constexpr Derivation<SemanticPalette> kSystemSemanticPalette{"systemSemanticPalette", schemePalette};

}  // namespace

namespace writes {

EnvChain spacing(const SpacingScale& scale) { return EnvChain().write(env::spacing, scale); }
EnvChain typography(const TypographyScale& scale) { return EnvChain().write(env::typography, scale); }

// One DensityScale sets both scales, mapped through spacingOf and typographyOf.
EnvChain density(DensityScale d) {
    return EnvChain().write(env::spacing, spacingOf(d)).write(env::typography, typographyOf(d));
}

EnvChain semanticPalette(const SemanticPalette& palette) { return EnvChain().write(env::semanticPalette, palette); }
EnvChain motionScale(const MotionScale& scale) { return EnvChain().write(env::motionScale, scale); }
EnvChain shadowScale(const ShadowScale& scale) { return EnvChain().write(env::shadowScale, scale); }

// derive rather than write: kMotionAccessible computes the value from the environment, instead of
// fixing it when the chain is built.
EnvChain motionAccessible() { return EnvChain().derive(env::motionScale, kMotionAccessible); }
EnvChain systemSemanticPalette() { return EnvChain().derive(env::semanticPalette, kSystemSemanticPalette); }

EnvChain componentPreset(ComponentPreset preset) {
    EnvChain c;
    switch (preset) {
        // Several of these values equal the token defaults (stacked layout, 32 height, 12 padding
        // and spacing). Writing them still overrides whatever an outer chain set.
        case ComponentPreset::settings:
            return c.write(env::isBordered, true)
                .write(env::sectionLayout, SectionLayout::stacked)
                .write(env::minControlHeight, 32.0)
                .write(env::horizontalPadding, 12.0)
                .write(env::controlSpacing, 12.0)
                .write(env::sectionPadding, 12.0)
                .write(env::fillOpacity, 0.035)
                .write(env::hasDividers, true)
                .write(env::shadow, Shadow::none());
        case ComponentPreset::card:
            return c.write(env::hasBackground, true)
                .write(env::shadow, Shadow::medium())
                .write(env::cornerRadius, 12.0)
                .write(env::sectionPadding, 12.0)
                .write(env::isBordered, true);
        case ComponentPreset::sidebar:
            return c.write(env::isBordered, false)
                .write(env::hasDividers, true)
                .write(env::composeStyle, ComposeStyle::inlineStyle)
                .write(env::shadow, Shadow::none());
        // Turns off borders, background and dividers, which default to on, and drops the default
        // medium shadow.
        case ComponentPreset::minimal:
            return c.write(env::isBordered, false)
                .write(env::hasBackground, false)
                .write(env::shadow, Shadow::none())
                .write(env::hasDividers, false);
        // Like card, plus an ultraThin section material wrapped in std::optional to match the
        // key's type, a 0.15 border against the 0.08 default, and a 0.035 fill.
        case ComponentPreset::glass:
            return c.write(env::hasBackground, true)
                .write(env::sectionMaterial, std::optional<Material>(Material::ultraThin))
                .write(env::cornerRadius, 12.0)
                .write(env::sectionPadding, 12.0)
                .write(env::isBordered, true)
                .write(env::borderOpacity, 0.15)
                .write(env::shadow, Shadow::medium())
                .write(env::fillOpacity, 0.035);
        case ComponentPreset::hud:
            return c.write(env::cornerRadius, 22.0)
                .write(env::isBordered, true)
                .write(env::borderOpacity, 0.15)
                .write(env::shadow, Shadow::medium())
                .write(env::fillOpacity, 0.02)
                .write(env::composeStyle, ComposeStyle::inlineStyle)
                .write(env::hasDividers, false);
        // Sets the compact spacing and typography scales directly, the same two tokens that
        // density() writes.
        case ComponentPreset::dense:
            return c.write(env::isBordered, false)
                .write(env::hasDividers, true)
                .write(env::shadow, Shadow::none())
                .write(env::minControlHeight, 24.0)
                .write(env::horizontalPadding, 8.0)
                .write(env::controlSpacing, 8.0)
                .write(env::sectionPadding, 4.0)
                .write(env::fillOpacity, 0.035)
                .write(env::spacing, SpacingScale::compact())
                .write(env::typography, TypographyScale::compact());
    }
    // Reached only for an unknown preset; the chain is empty, so every token passes through.
    return c;
}

// Each personality writes the outer radius, the inline radius, and the personality token itself.
// For example, sharp gives 6 and 3.
EnvChain componentPersonality(ComponentPersonality personality) {
    auto radii = [personality](double corner, double inner) {
        return EnvChain()
            .write(env::cornerRadius, corner)
            .write(env::inlineCornerRadius, inner)
            .write(env::componentPersonality, personality);
    };
    switch (personality) {
        case ComponentPersonality::rounded: return radii(12, 6);
        case ComponentPersonality::sharp: return radii(6, 3);
        case ComponentPersonality::pill: return radii(100, 100);
    }
    // An unknown personality yields an empty chain.
    return {};
}

}  // namespace writes

}  // namespace componentkit
