#pragma once

// Animated resizing and placement of a window within a screen's visible frame. The rules are
// pure functions of rectangles; the operations below read the window and screens through the
// port and set the result.

#include "ComponentKit/Windows/WindowPort.h"

#include <optional>

namespace componentkit {

// The ease-out cubic curve resizes run along.
inline constexpr CubicBezier kResizeCurve{0.215f, 0.61f, 0.355f, 1.0f};

// The frame `current` resizes to for `requested` within `visible`: never larger than the
// visible frame, its top edge kept, pushed left and up to stay inside (never pushed down).
// None when it equals `current`.
std::optional<Rect> resizedFrame(Rect current, Size requested, Rect visible);

// `target` moved so a window of `size` stays inside `area`; the left and bottom edges win.
Point clampedOrigin(Point target, Size size, Rect area);

Point centeredOrigin(Size size, Rect area);
// The window's top `offset` points below the area's top, centred across it.
Point topCenterOrigin(Size size, Rect area, double offset);
// The window's top-left corner 8 points right of and 4 points below the pointer.
Point nearPointerOrigin(Size size, Rect area, Point pointer);

// The window's screen, else the main one. Without either, the resize does nothing.
void animateResize(Window& window, const ScreenList& screens, Size size, double duration);
// Without a screen the placements fall back to the window's own center().
void centerInVisibleFrame(Window& window, const ScreenList& screens);
void positionAtTopCenter(Window& window, const ScreenList& screens, double offset);
// Sets the content size first when one is given and places by it; the screen is the first
// one under the pointer, else the main one; the area is its visible frame inset by `padding`.
void positionNearMouse(Window& window, const ScreenList& screens, std::optional<Size> size, double padding);

}  // namespace componentkit
