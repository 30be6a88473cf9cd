/*
 * Test helpers that adapt an EnvChain or a widget to the EnvSource interface, so either can be
 * read through one call. A TokenProbe pairs a writer of one sentinel value with a check of whether
 * a source reads that value. allTokenProbes gives one probe per listed token, and sentinelChain
 * writes all of them into a single chain. A test can write sentinels in one place and then check,
 * through either source, where they can be seen.
 */
#pragma once

// Test helpers: reading the environment through plain sources, and one probe per token with
// a value no preset, theme or default uses.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Tokens.h"

#include <functional>
#include <string_view>
#include <vector>

namespace componentkit::testing {

// What content inside `chain` reads when `outer` lies outside it.
class ChainSource final : public EnvSource {
public:
    // Holds references only, so chain and outer must outlive the source; lookups that the chain
    // does not answer go to outer, which by default is EnvSource::defaults().
    explicit ChainSource(const EnvChain& chain, const EnvSource& outer = EnvSource::defaults())
        : chain_(chain), outer_(outer) {}
    std::shared_ptr<const void> lookup(const void* key) const override { return chain_.lookup(key, 0, outer_); }

private:
    const EnvChain& chain_;
    const EnvSource& outer_;
};

// What a widget reads.
class WidgetSource final : public EnvSource {
public:
    explicit WidgetSource(const QWidget* widget) : widget_(widget) {}
    // Returns whatever the environment resolves for the widget at that key.
    std::shared_ptr<const void> lookup(const void* key) const override { return Environment::lookup(widget_, key); }

private:
    const QWidget* widget_;
};

struct TokenProbe {
    std::string_view name;
    std::function<void(EnvChain&)> writeSentinel;
    std::function<bool(const EnvSource&)> readsSentinel;
};

template <typename T>
TokenProbe probe(const EnvKey<T>& key, T sentinel) {
    // The key is captured by reference and the sentinel by value, so each key object must outlive
    // the probe.
    return {key.name, [&key, sentinel](EnvChain& chain) { chain.write(key, sentinel); },
            [&key, sentinel](const EnvSource& source) { return source.read(key) == sentinel; }};
}

inline std::vector<TokenProbe> allTokenProbes() {
    using namespace env;
    // All motion tokens share this one animation as their sentinel.
    const Animation odd = Animation::linear(7);
    return {
        probe(motion, odd), probe(motionFast, odd), probe(motionSpring, odd), probe(motionUltraFast, odd),
        probe(motionVeryFast, odd), probe(motionSnappy, odd), probe(motionInteractive, odd),
        probe(tintColor, Color::rgb(0.1, 0.2, 0.3)), probe(borderOpacity, 0.77), probe(fillOpacity, 0.77),
        probe(pickerDisplayStyle, PickerDisplayStyle::menu), probe(sectionLayout, SectionLayout::bordered),
        probe(sectionMaterial, std::optional<Material>(Material::thick)),
        probe(sliderDisplayStyle, SliderDisplayStyle::minimal), probe(composeStyle, ComposeStyle::regular),
        probe(isButtonLoading, true), probe(isBordered, true), probe(hasBackground, true), probe(hasDividers, true),
        probe(stepperDisplayStyle, StepperDisplayStyle::dragTrack),
        probe(componentPersonality, ComponentPersonality::rounded),
        probe(cornerRadius, 77.0), probe(buttonCornerRadiusCap, 77.0), probe(borderWidth, 77.0),
        probe(controlPaddingH, 77.0), probe(controlPaddingV, 77.0), probe(minControlHeight, 77.0),
        probe(horizontalPadding, 77.0), probe(controlSpacing, 77.0), probe(dividerPadding, 77.0),
        probe(inlineCornerRadius, 77.0), probe(inlinePaddingH, 77.0), probe(inlinePaddingV, 77.0),
        probe(iconSize, 77.0), probe(segmentCornerRadius, 77.0), probe(sectionPadding, 77.0),
        probe(trackHeight, 77.0), probe(thumbHeight, 77.0), probe(stepperButtonSize, 77.0),
        probe(stepperRepeatDelay, 77.0), probe(stepperRepeatInterval, 77.0), probe(pageMargin, 77.0),
        probe(cornerRadii, CornerRadii::uniform(77)),
        probe(spacing, SpacingScale::standard().scaled(7)), probe(typography, TypographyScale::standard().scaled(7)),
        probe(motionScale, MotionScale{odd, odd, odd, odd, odd, odd}), probe(shadowScale, ShadowScale::flat()),
        probe(shadow, Shadow::glow(Color::rgb(0, 1, 0))), probe(semanticPalette, SemanticPalette::light()),
    };
}

// The sentinel of every token, as one chain.
inline EnvChain sentinelChain() {
    EnvChain chain;
    // Sentinels are written in the order they are listed.
    for (const TokenProbe& p : allTokenProbes()) p.writeSentinel(chain);
    return chain;
}

}  // namespace componentkit::testing
