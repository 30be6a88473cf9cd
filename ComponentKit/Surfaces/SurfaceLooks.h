#pragma once

// The looks of the surface treatments (border, fill, shadow, hoverable surface) as pure
// functions of their tokens and state. The widgets in this folder only draw them.

#include "ComponentKit/Color.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/ShapeStyle.h"
#include "ComponentKit/Tokens.h"

#include <QColor>

#include <optional>

namespace componentkit {

// A shape style at an opacity: colours carry it in their own opacity, materials beside it.
class SurfaceStyle {
public:
    SurfaceStyle(Color color) : style_(color) {}        // NOLINT: a colour is a style
    SurfaceStyle(Material material) : style_(material) {}  // NOLINT
    SurfaceStyle(ShapeStyle style) : style_(style) {}    // NOLINT

    // The style with its opacity multiplied by `factor`.
    SurfaceStyle opacity(double factor) const;

    const ShapeStyle& style() const { return style_; }
    // Always 1 for colours, whose own opacity carries it.
    double extraOpacity() const { return extraOpacity_; }
    // The overall opacity: a colour's own, or a material's factor.
    double effectiveOpacity() const;

    QColor resolve(const ColorContext& context) const;

    friend bool operator==(const SurfaceStyle&, const SurfaceStyle&) = default;

private:
    ShapeStyle style_;
    double extraOpacity_ = 1;
};

// Tokens read by the surface treatments.
struct SurfaceTokens {
    bool isBordered = true;
    bool hasBackground = true;
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    double cornerRadius = 10;
    double fillOpacity = 0.05;
    Shadow shadow = Shadow::medium();
    Animation motionInteractive{};

    // `read(key)` gives a token's value: an EnvReader, or a lambda over an EnvSource.
    template <typename Read>
    static SurfaceTokens read(Read&& read) {
        return {read(env::isBordered),   read(env::hasBackground), read(env::borderOpacity),
                read(env::borderWidth),  read(env::cornerRadius),  read(env::fillOpacity),
                read(env::shadow),       read(env::motionInteractive)};
    }
};

// An outline inside the frame; nothing while `isBordered` is false. A caller's colour is
// faded by the token too.
struct BorderLook {
    double cornerRadius = 0;
    StrokeLook stroke;
    friend bool operator==(const BorderLook&, const BorderLook&) = default;
};
std::optional<BorderLook> borderedLook(const SurfaceTokens& tokens, std::optional<Color> color,
                                       std::optional<double> lineWidth);

// The rest, hover and pressed styles of a filled surface.
struct FillStyles {
    SurfaceStyle fill;
    SurfaceStyle hovering;
    SurfaceStyle pressed;
    friend bool operator==(const FillStyles&, const FillStyles&) = default;

    // The primary colour at 1, 2 and 3.6 times `fillOpacity`.
    static FillStyles fromFillOpacity(double fillOpacity);
    // A caller's style at the fixed opacities 0.15, 0.25 and 0.4.
    static FillStyles fromStyle(const SurfaceStyle& style);
};

// A square-cornered background: pressed wins over hovered; nothing without a background.
std::optional<SurfaceStyle> filledLook(bool hasBackground, const FillStyles& styles, bool isHovering, bool isPressed);

// The caller's shadow, else the token's.
Shadow shadowLook(const SurfaceTokens& tokens, const std::optional<Shadow>& override);

// The hoverable surface: fill, border, clip and dimming.
struct HoverableLook {
    std::optional<SurfaceStyle> fill;
    std::optional<BorderLook> border;
    double clipRadius = 0;
    double opacity = 1;
    friend bool operator==(const HoverableLook&, const HoverableLook&) = default;
};
struct HoverableState {
    bool isEnabled = true;
    bool isHovering = false;
    bool isPressed = false;
};
// Hover and press count only while enabled; a caller's overrides replace the rest and hover
// styles, never the pressed one.
HoverableLook hoverableLook(const SurfaceTokens& tokens, const std::optional<SurfaceStyle>& fill,
                            const std::optional<SurfaceStyle>& hovering, const HoverableState& state);

}  // namespace componentkit
