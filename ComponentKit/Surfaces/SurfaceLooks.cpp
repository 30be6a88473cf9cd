/*
 * Computes surface looks from tokens and state without touching widgets or painting. A
 * SurfaceStyle keeps its opacity in a colour's own alpha, or, for materials and other styles, in a
 * separate factor that is applied when the style is resolved. The fill helpers scale a style by
 * Interaction's fill constants, and `hoverableLook` combines `filledLook` and `borderedLook` into
 * one value.
 */
#include "ComponentKit/Surfaces/SurfaceLooks.h"

#include "ComponentKit/Surfaces/Interaction.h"

#include <algorithm>

namespace componentkit {

// Factors multiply: a colour at alpha 0.5 faded by 0.3 becomes alpha 0.15, and a material faded by
// 0.3 and then by 0.5 carries an extra opacity of 0.15.
SurfaceStyle SurfaceStyle::opacity(double factor) const {
    SurfaceStyle copy = *this;
    if (const Color* color = style_.color()) {
        copy.style_ = ShapeStyle(color->opacity(factor));
    } else {
        copy.extraOpacity_ = extraOpacity_ * factor;
    }
    return copy;
}

double SurfaceStyle::effectiveOpacity() const {
    if (const Color* color = style_.color()) return color->alpha();
    return extraOpacity_;
}

QColor SurfaceStyle::resolve(const ColorContext& context) const {
    QColor color = toQColor(style_, context);
    // The clamp keeps factors above 1 from pushing alpha past 1; for example, alpha 0.6 with a
    // factor of 2 resolves to 1.
    if (extraOpacity_ != 1) color.setAlphaF(float(std::clamp(color.alphaF() * extraOpacity_, 0.0, 1.0)));
    return color;
}

std::optional<BorderLook> borderedLook(const SurfaceTokens& tokens, std::optional<Color> color,
                                       std::optional<double> lineWidth) {
    if (!tokens.isBordered) return std::nullopt;
    Color base = color.value_or(Color::primary());
    return BorderLook{tokens.cornerRadius,
                      StrokeLook{base.opacity(tokens.borderOpacity), lineWidth.value_or(tokens.borderWidth),
                                 StrokePlacement::inside}};
}

FillStyles FillStyles::fromFillOpacity(double fillOpacity) {
    Color primary = Color::primary();
    // With `fillOpacity` at 0.05 the rest, hover and pressed fills are the primary colour at 0.05,
    // 0.1 and 0.18.
    return {primary.opacity(fillOpacity), primary.opacity(fillOpacity * Interaction::Fill::hoverMultiplier),
            primary.opacity(fillOpacity * Interaction::Fill::pressedMultiplier)};
}

FillStyles FillStyles::fromStyle(const SurfaceStyle& style) {
    return {style.opacity(Interaction::Fill::styleRest), style.opacity(Interaction::Fill::styleHover),
            style.opacity(Interaction::Fill::stylePressed)};
}

std::optional<SurfaceStyle> filledLook(bool hasBackground, const FillStyles& styles, bool isHovering, bool isPressed) {
    if (!hasBackground) return std::nullopt;
    // Pressed is tested first, so a press held while hovering shows the pressed style.
    if (isPressed) return styles.pressed;
    if (isHovering) return styles.hovering;
    return styles.fill;
}

Shadow shadowLook(const SurfaceTokens& tokens, const std::optional<Shadow>& override) {
    return override.value_or(tokens.shadow);
}

HoverableLook hoverableLook(const SurfaceTokens& tokens, const std::optional<SurfaceStyle>& fill,
                            const std::optional<SurfaceStyle>& hovering, const HoverableState& state) {
    FillStyles derived = FillStyles::fromFillOpacity(tokens.fillOpacity);
    // Caller overrides replace only the rest and hover styles; the pressed style always comes from
    // the token.
    FillStyles styles{fill.value_or(derived.fill), hovering.value_or(derived.hovering), derived.pressed};
    bool hovered = state.isHovering && state.isEnabled;
    bool pressed = state.isPressed && state.isEnabled;
    // The border always uses the token colour and width, and the surface is dimmed to the disabled
    // opacity while disabled.
    return {filledLook(tokens.hasBackground, styles, hovered, pressed), borderedLook(tokens, std::nullopt, std::nullopt),
            tokens.cornerRadius, state.isEnabled ? 1.0 : Interaction::Opacity::disabled};
}

}  // namespace componentkit
