#pragma once

// The six button looks, each a pure function of the tokens and the button's state.
// A Button (Button.h) reads its look's case from the environment value `buttonStyle`, so
// choosing a case on a container styles every button inside it.
//
//   EnvScope::on(toolbar).append(writes::buttonStyle(ComponentButtonStyle::primary));

#include "ComponentKit/Animation.h"
#include "ComponentKit/Color.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/TypographyScale.h"

#include <optional>

namespace componentkit {

class BranchHost;

// Filled: primary, secondary, destructive. Label only: cosmetic, link, scale.
enum class ComponentButtonStyle { primary, secondary, cosmetic, destructive, link, scale };

const char* nameOf(ComponentButtonStyle style);

namespace env {
// The look of every button below; an unstyled button looks like the standard push button,
// which here is the secondary look.
inline constexpr EnvKey<ComponentButtonStyle> buttonStyle{"buttonStyle", ComponentButtonStyle::secondary};
}  // namespace env

namespace writes {
EnvChain buttonStyle(ComponentButtonStyle style);
}  // namespace writes

// One branch per case: switching the case rebuilds the content, so every button inside it
// starts over (not hovered); choosing the same case again keeps it.
void selectButtonStyle(BranchHost& host, ComponentButtonStyle style);

// The tokens the button looks read.
struct ButtonTokens {
    Color tintColor = env::tintColor.defaultValue;
    double cornerRadius = env::cornerRadius.defaultValue;
    double cornerRadiusCap = env::buttonCornerRadiusCap.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;
    double paddingH = env::controlPaddingH.defaultValue;
    double paddingV = env::controlPaddingV.defaultValue;
    Animation motionFast = env::motionFast.defaultValue;
    Animation motionInteractive = env::motionInteractive.defaultValue;
    TypographyScale typography = env::typography.defaultValue;

    // Through anything with read(key): an EnvReader, an EnvSource.
    template <typename Reader>
    static ButtonTokens read(Reader& reader) {
        return {reader.read(env::tintColor),     reader.read(env::cornerRadius), reader.read(env::buttonCornerRadiusCap),
                reader.read(env::borderWidth),   reader.read(env::controlPaddingH), reader.read(env::controlPaddingV),
                reader.read(env::motionFast),    reader.read(env::motionInteractive), reader.read(env::typography)};
    }

    friend bool operator==(const ButtonTokens&, const ButtonTokens&) = default;
};

struct ButtonState {
    bool pressed = false;
    bool hovered = false;
    bool enabled = true;
    bool loading = false;  // the environment's isButtonLoading
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// What a button paints, outermost layer first: the whole button at `opacity` and `scale`
// about its centre; the background shape; then the label at `contentOpacity` x
// `labelOpacity`, with a spinner over it while `spinnerScale` is set.
struct ButtonLook {
    double opacity = 1;
    double scale = 1;
    // Background, only for the filled looks: `fill` at `fillOpacity`, stroked inside.
    std::optional<Color> fill;
    double fillOpacity = 0;
    // The label stands on the fill itself (the primary look): the fill darkens as much as the
    // label needs to read at 4.5:1, whatever tint it is given.
    bool labelOnFill = false;
    std::optional<StrokeLook> stroke;
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;
    Font labelFont;
    Color labelColor;
    double contentOpacity = 1;
    double labelOpacity = 1;  // 0 hides the label but keeps its room
    std::optional<double> spinnerScale;
    bool acceptsClicks = true;

    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

ButtonLook buttonLook(ComponentButtonStyle style, const ButtonTokens& tokens, const ButtonState& state);

// Which curve carries a change of state. `inner` moves fill opacity, scale and content
// opacity; `outer` moves the whole button's opacity. Nothing means the change lands at once.
struct ButtonMotion {
    std::optional<Animation> inner;
    std::optional<Animation> outer;
    friend bool operator==(const ButtonMotion&, const ButtonMotion&) = default;
};

ButtonMotion buttonMotion(ComponentButtonStyle style, const ButtonTokens& tokens, const ButtonState& from,
                          const ButtonState& to);

// Spinners at the platform's regular and small control sizes, in points.
inline constexpr double kRegularSpinnerDiameter = 32;
inline constexpr double kSmallSpinnerDiameter = 16;

}  // namespace componentkit
