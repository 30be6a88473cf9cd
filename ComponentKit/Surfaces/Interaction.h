#pragma once

// The named numbers with which controls answer hovering, pressing, dragging, focus, loading
// and the disabled state: opacities, scale factors, and fill levels or multipliers of the
// `fillOpacity` and `borderOpacity` tokens. Equal values under different names stay separate
// constants, so one use can change without the others.

namespace componentkit::Interaction {

namespace Opacity {
inline constexpr double disabled = 0.5;
inline constexpr double hover = 0.85;
inline constexpr double pressed = 0.75;
inline constexpr double muted = 0.88;
inline constexpr double strong = 0.9;
inline constexpr double cosmeticRest = 0.72;
inline constexpr double linkRest = 0.85;
inline constexpr double linkHover = 1.0;
inline constexpr double linkPressed = 0.55;
inline constexpr double linkDisabled = 0.4;
inline constexpr double stepperDisabled = 0.4;
}  // namespace Opacity

namespace Scale {
inline constexpr double pressed = 0.97;
inline constexpr double pressedDeep = 0.94;
inline constexpr double hover = 1.02;
inline constexpr double dragTrackButtonPressed = 0.8;
inline constexpr double stepperPressed = 0.85;
inline constexpr double inlineStepperPressed = 0.88;
inline constexpr double thumbDragX = 1.3;
inline constexpr double thumbDragY = 1.1;
inline constexpr double thumbHoverX = 1.1;
inline constexpr double thumbHoverY = 1.05;
inline constexpr double spinner = 0.6;
}  // namespace Scale

namespace Fill {
inline constexpr double hoverMultiplier = 2.0;
inline constexpr double pressedMultiplier = 3.6;
inline constexpr double secondaryRest = 0.08;
inline constexpr double secondaryHover = 0.11;
inline constexpr double secondaryPressed = 0.14;
inline constexpr double secondaryStroke = 0.1;
inline constexpr double destructiveRest = 0.08;
inline constexpr double destructiveHover = 0.12;
inline constexpr double destructivePressed = 0.18;
inline constexpr double destructiveStroke = 0.22;
inline constexpr double destructiveLabel = 0.95;
inline constexpr double primaryStroke = 0.3;
inline constexpr double styleRest = 0.15;
inline constexpr double styleHover = 0.25;
inline constexpr double stylePressed = 0.4;
inline constexpr double fieldFocusedBorder = 0.9;
inline constexpr double fieldFocusedFillMultiplier = 5.0;
inline constexpr double fieldFillMultiplier = 3.0;
inline constexpr double fieldBorderMultiplier = 2.0;
}  // namespace Fill

}  // namespace componentkit::Interaction
