/*
 * Declares every design token as a constexpr EnvKey constant, grouped as motion, colour, styles,
 * metrics, scales, and the system's appearance. A key that no chain above a component has written
 * reads the default given here. Chains in the writes namespace override these keys for a subtree,
 * singly or as preset bundles.
 */
#pragma once

// Every design token: a name and a constant default. Components read them through an
// EnvReader (Environment.h) and never take styling arguments. No default follows another
// token: `cornerRadii` ignores `cornerRadius`, and the single motion tokens ignore
// `motionScale`.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Color.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/MotionScale.h"
#include "ComponentKit/SemanticPalette.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/ShapeStyle.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/StyleEnums.h"
#include "ComponentKit/TypographyScale.h"
#include "Platform/SystemAppearance.h"

#include <optional>

namespace componentkit::env {

// Motion. Six of these equal fields of MotionScale::standardScale() but do not follow `motionScale`.
inline constexpr EnvKey<Animation> motion{"motion", Animation::spring(0.22, 1.0)};
inline constexpr EnvKey<Animation> motionFast{"motionFast", Animation::easeOut(0.1)};
inline constexpr EnvKey<Animation> motionSpring{"motionSpring", Animation::spring(0.25, 0.75)};
inline constexpr EnvKey<Animation> motionUltraFast{"motionUltraFast", Animation::spring(0.12, 0.9)};
inline constexpr EnvKey<Animation> motionVeryFast{"motionVeryFast", Animation::spring(0.15, 0.88)};
inline constexpr EnvKey<Animation> motionSnappy{"motionSnappy", Animation::spring(0.22, 0.8)};
inline constexpr EnvKey<Animation> motionInteractive{"motionInteractive",
                                                     Animation::interactiveSpring(0.25, 0.8, 0.25)};

// Colour and opacity.
inline constexpr EnvKey<Color> tintColor{"tintColor", Color::accent()};
// Opacities are fractions of 1. The glass and hud presets raise this to 0.15.
inline constexpr EnvKey<double> borderOpacity{"borderOpacity", 0.08};
// The settings, glass and dense presets lower this to 0.035, and hud lowers it to 0.02.
inline constexpr EnvKey<double> fillOpacity{"fillOpacity", 0.05};

// Styles.
inline constexpr EnvKey<PickerDisplayStyle> pickerDisplayStyle{"pickerDisplayStyle", PickerDisplayStyle::segmented};
// The settings preset writes this same value, so there it only overrides an outer chain.
inline constexpr EnvKey<SectionLayout> sectionLayout{"sectionLayout", SectionLayout::stacked};
// Empty unless a chain writes a material, as the glass preset does with Material::ultraThin.
inline constexpr EnvKey<std::optional<Material>> sectionMaterial{"sectionMaterial", std::nullopt};
inline constexpr EnvKey<SliderDisplayStyle> sliderDisplayStyle{"sliderDisplayStyle", SliderDisplayStyle::modern};
inline constexpr EnvKey<ComposeStyle> composeStyle{"composeStyle", ComposeStyle::regular};
inline constexpr EnvKey<bool> isButtonLoading{"isButtonLoading", false};
// Borders, backgrounds and dividers all default to on. The minimal preset turns all three off.
inline constexpr EnvKey<bool> isBordered{"isBordered", true};
inline constexpr EnvKey<bool> hasBackground{"hasBackground", true};
inline constexpr EnvKey<bool> hasDividers{"hasDividers", true};
inline constexpr EnvKey<StepperDisplayStyle> stepperDisplayStyle{"stepperDisplayStyle", StepperDisplayStyle::buttons};
// The default is rounded, yet the cornerRadius default is 10, not the 12 that
// componentPersonality(rounded) writes. The two agree only where that chain is applied.
inline constexpr EnvKey<ComponentPersonality> componentPersonality{"componentPersonality",
                                                                   ComponentPersonality::rounded};

// Metrics, in points unless marked seconds.
inline constexpr EnvKey<double> cornerRadius{"cornerRadius", 10};
inline constexpr EnvKey<double> buttonCornerRadiusCap{"buttonCornerRadiusCap", 8};
inline constexpr EnvKey<double> borderWidth{"borderWidth", 0.8};
inline constexpr EnvKey<double> controlPaddingH{"controlPaddingH", 10};
inline constexpr EnvKey<double> controlPaddingV{"controlPaddingV", 6};
inline constexpr EnvKey<double> minControlHeight{"minControlHeight", 32};
inline constexpr EnvKey<double> horizontalPadding{"horizontalPadding", 12};
inline constexpr EnvKey<double> controlSpacing{"controlSpacing", 12};
inline constexpr EnvKey<double> dividerPadding{"dividerPadding", 14};
// Equals the inner radius that the rounded personality writes.
inline constexpr EnvKey<double> inlineCornerRadius{"inlineCornerRadius", 6};
inline constexpr EnvKey<double> inlinePaddingH{"inlinePaddingH", 8};
inline constexpr EnvKey<double> inlinePaddingV{"inlinePaddingV", 4};
inline constexpr EnvKey<double> iconSize{"iconSize", 16};
inline constexpr EnvKey<double> segmentCornerRadius{"segmentCornerRadius", 4};
// Zero by default. Sections get 12 from the settings, card and glass presets, and 4 from dense.
inline constexpr EnvKey<double> sectionPadding{"sectionPadding", 0};
inline constexpr EnvKey<double> trackHeight{"trackHeight", 4};
inline constexpr EnvKey<double> thumbHeight{"thumbHeight", 18};
inline constexpr EnvKey<double> stepperButtonSize{"stepperButtonSize", 18};
inline constexpr EnvKey<double> stepperRepeatDelay{"stepperRepeatDelay", 0.08};        // seconds
inline constexpr EnvKey<double> stepperRepeatInterval{"stepperRepeatInterval", 0.1};   // seconds
inline constexpr EnvKey<double> pageMargin{"pageMargin", 20};
// Equals the cornerRadius default but does not track it. After componentPersonality(sharp) writes
// cornerRadius 6, this still reads a uniform 10 unless written itself.
inline constexpr EnvKey<CornerRadii> cornerRadii{"cornerRadii", CornerRadii::uniform(10)};

// Scales and palettes.
inline constexpr EnvKey<SpacingScale> spacing{"spacing", SpacingScale::standard()};
inline constexpr EnvKey<TypographyScale> typography{"typography", TypographyScale::standard()};
// motionAccessible() derives this key from the outer environment. The single motion tokens above
// keep their own constants whatever is written here.
inline constexpr EnvKey<MotionScale> motionScale{"motionScale", MotionScale::standardScale()};
inline constexpr EnvKey<ShadowScale> shadowScale{"shadowScale", ShadowScale::standard()};
// Medium unless a chain writes otherwise. The settings, sidebar, minimal and dense presets write
// Shadow::none().
inline constexpr EnvKey<Shadow> shadow{"shadow", Shadow::medium()};
// Defaults to dark even though colorScheme defaults to light. systemSemanticPalette() derives the
// palette from colorScheme so the two agree.
inline constexpr EnvKey<SemanticPalette> semanticPalette{"semanticPalette", SemanticPalette::dark()};

// The system's appearance, written at scene roots by installSystemAppearance()
// (AppearanceBridge.h). Colours resolve the accent and label colours through these.
inline constexpr EnvKey<platform::ColorScheme> colorScheme{"colorScheme", platform::ColorScheme::light};
// When true, motionAccessible() replaces the outer motionScale with MotionScale::reduced().
inline constexpr EnvKey<bool> reduceMotion{"reduceMotion", false};
// Reads the constant kDefaultAccent wherever no scene root above has written the system's accent.
inline constexpr EnvKey<platform::RgbColor> accentColor{"accentColor", platform::SystemAppearance::kDefaultAccent};

}  // namespace componentkit::env
