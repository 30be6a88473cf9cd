/*
 * Maps each button style, with the tokens and the button's state, to a ButtonLook and to the
 * ButtonMotion that carries a change between two states. The three filled cases share filledLook,
 * which takes its colours and its per-state fill opacities from filledColors. The three label-only
 * cases start from labelOnlyLook and override a few fields each. For the scale case, buttonMotion
 * calls buttonLook on both states, so its answer follows the scale values chosen there.
 */
#include "ComponentKit/Buttons/ButtonStyle.h"

#include "ComponentKit/BranchHost.h"

namespace componentkit {

namespace {

// One colour set per filled case: the label colour, the fill, the fill's opacity at rest, hovered
// and pressed, and the stroke colour.
struct FilledColors {
    Color label;
    Color fill;
    double rest;
    double hovered;
    double pressed;
    Color stroke;
};

// The primary fill grows more transparent on hover and press; the other two more opaque.
FilledColors filledColors(ComponentButtonStyle style, const ButtonTokens& tokens) {
    // Secondary and the label-only cases break out to the neutral set below; only filledLook calls
    // this, so in practice that set serves secondary.
    switch (style) {
        case ComponentButtonStyle::primary:
            // White label on the tint, with the fill fading from 1 to 0.85 on hover and 0.75 on
            // press.
            return {Color::white(), tokens.tintColor, 1.0, 0.85, 0.75, tokens.tintColor.opacity(0.3)};
        case ComponentButtonStyle::destructive:
            // A faint red wash (0.08 at rest) that deepens to 0.12 on hover and 0.18 on press,
            // under a nearly opaque red label.
            return {Color::systemRed().opacity(0.95), Color::systemRed(), 0.08, 0.12, 0.18,
                    Color::systemRed().opacity(0.22)};
        case ComponentButtonStyle::secondary:
        case ComponentButtonStyle::cosmetic:
        case ComponentButtonStyle::link:
        case ComponentButtonStyle::scale: break;
    }
    return {Color::primary().opacity(0.88), Color::primary(), 0.08, 0.11, 0.14, Color::primary().opacity(0.1)};
}

ButtonLook filledLook(ComponentButtonStyle style, const ButtonTokens& tokens, const ButtonState& state) {
    FilledColors colors = filledColors(style, tokens);
    ButtonLook look;
    // For the filled cases buttonMotion never gives an outer curve, so this halving on disable
    // lands at once.
    look.opacity = state.enabled ? 1.0 : 0.5;
    look.scale = state.pressed ? 0.97 : 1.0;
    look.fill = colors.fill;
    look.labelOnFill = style == ComponentButtonStyle::primary;
    // Press wins over hover: a primary button that is both pressed and hovered gets 0.75.
    look.fillOpacity = state.pressed ? colors.pressed : state.hovered ? colors.hovered : colors.rest;
    look.stroke = StrokeLook{colors.stroke, tokens.borderWidth, StrokePlacement::inside};
    look.cornerRadius = boundedCornerRadius(tokens.cornerRadius, tokens.cornerRadiusCap);
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.paddingV;
    look.labelFont = tokens.typography.labelFont();
    look.labelColor = colors.label;
    // Loading hides the label while keeping its room, shows the spinner at 0.6 and stops clicks;
    // the label-only looks never read `loading`.
    look.labelOpacity = state.loading ? 0.0 : 1.0;
    if (state.loading) look.spinnerScale = 0.6;
    look.acceptsClicks = !state.loading;
    return look;
}

// The label-only looks set no font of their own: the label keeps its surroundings', the
// body font.
ButtonLook labelOnlyLook(const ButtonTokens& tokens) {
    // All other fields keep ButtonLook's defaults: no fill or stroke, zero padding and corner
    // radius, opacity and scale 1.
    ButtonLook look;
    look.labelFont = tokens.typography.bodyFont();
    look.labelColor = Color::primary();
    return look;
}

}  // namespace

// The fallback "?" is only reached by a value outside the six cases.
const char* nameOf(ComponentButtonStyle style) {
    switch (style) {
        case ComponentButtonStyle::primary: return "primary";
        case ComponentButtonStyle::secondary: return "secondary";
        case ComponentButtonStyle::cosmetic: return "cosmetic";
        case ComponentButtonStyle::destructive: return "destructive";
        case ComponentButtonStyle::link: return "link";
        case ComponentButtonStyle::scale: return "scale";
    }
    return "?";
}

namespace writes {
EnvChain buttonStyle(ComponentButtonStyle style) { return EnvChain().write(env::buttonStyle, style); }
}  // namespace writes

void selectButtonStyle(BranchHost& host, ComponentButtonStyle style) {
    // The branch index is the case's integer value, from primary at 0 to scale at 5, so each case
    // has its own branch.
    host.select(int(style), writes::buttonStyle(style));
}

ButtonLook buttonLook(ComponentButtonStyle style, const ButtonTokens& tokens, const ButtonState& state) {
    switch (style) {
        case ComponentButtonStyle::primary:
        case ComponentButtonStyle::secondary:
        case ComponentButtonStyle::destructive: return filledLook(style, tokens, state);
        case ComponentButtonStyle::link: {
            ButtonLook look = labelOnlyLook(tokens);
            look.labelColor = tokens.tintColor;
            // The disabled test comes first: a disabled link ignores hover and press.
            look.opacity = !state.enabled ? 0.4 : state.pressed ? 0.55 : state.hovered ? 1.0 : 0.85;
            return look;
        }
        case ComponentButtonStyle::cosmetic: {
            ButtonLook look = labelOnlyLook(tokens);
            look.labelFont = tokens.typography.labelFont();
            // Hover lifts only the content, from 0.72 to 1, and leaves the button's own opacity
            // alone.
            look.contentOpacity = state.hovered ? 1.0 : 0.72;
            look.scale = state.pressed ? 0.97 : 1.0;
            look.opacity = state.enabled ? 1.0 : 0.5;
            return look;
        }
        case ComponentButtonStyle::scale: {
            ButtonLook look = labelOnlyLook(tokens);
            // Press wins here too: pressed and hovered gives 0.94, hovered alone 1.02.
            look.scale = state.pressed ? 0.94 : state.hovered ? 1.02 : 1.0;
            look.opacity = state.enabled ? 1.0 : 0.5;
            return look;
        }
    }
    return labelOnlyLook(tokens);
}

ButtonMotion buttonMotion(ComponentButtonStyle style, const ButtonTokens& tokens, const ButtonState& from,
                          const ButtonState& to) {
    // A change of `loading` alone is not tested, so it matches no case below and its look lands at
    // once.
    bool pressChanged = from.pressed != to.pressed;
    bool hoverChanged = from.hovered != to.hovered;
    bool enabledChanged = from.enabled != to.enabled;
    switch (style) {
        case ComponentButtonStyle::primary:
        case ComponentButtonStyle::secondary:
        case ComponentButtonStyle::destructive:
        case ComponentButtonStyle::cosmetic:
            // The press curve lies inside the hover curve, so it wins when both change; the
            // disabled opacity lies outside both and changes at once.
            if (pressChanged) return {tokens.motionFast, std::nullopt};
            if (hoverChanged) return {tokens.motionInteractive, std::nullopt};
            return {};
        case ComponentButtonStyle::link:
            // The link look varies only its whole opacity, so any of the three changes moves the
            // outer layer alone.
            if (pressChanged || hoverChanged || enabledChanged) return {std::nullopt, tokens.motionFast};
            return {};
        case ComponentButtonStyle::scale: {
            ButtonMotion motion;
            // Keyed on the scale itself, with the curve of the new state.
            if (buttonLook(style, tokens, from).scale != buttonLook(style, tokens, to).scale) {
                motion.inner = to.pressed ? tokens.motionFast : tokens.motionInteractive;
            }
            if (enabledChanged) motion.outer = tokens.motionFast;
            return motion;
        }
    }
    return {};
}

}  // namespace componentkit
