/*
 * Works out where a window goes using plain rectangle arithmetic, then applies the result through
 * the port. Each operation picks a screen and takes its visible frame as the area. It then
 * computes a target origin, which is clamped into the area before it is set, or a target frame,
 * which is animated to. When the window reports no screen, the main screen stands in. Only when
 * that is also missing do placements fall back to center(), and a resize does nothing.
 */
#include "ComponentKit/Windows/WindowPositioning.h"

#include <algorithm>

namespace componentkit {

namespace {

std::optional<Screen> screenOf(const Window& window, const ScreenList& screens) {
    if (auto screen = window.screen()) return screen;
    return screens.mainScreen();
}

void place(Window& window, Point target, Size size, Rect area) { window.setFrameOrigin(clampedOrigin(target, size, area)); }

}  // namespace

std::optional<Rect> resizedFrame(Rect current, Size requested, Rect visible) {
    double width = std::min(visible.width, requested.width);
    double height = std::min(visible.height, requested.height);
    double x = std::min(current.x, visible.maxX() - width);
    // Keeps the top edge. With current y 100 and height 300 (top 400), resizing to height 200
    // gives y 200 and the top stays at 400. Any width overflow past the visible right edge pulls x
    // left.
    double y = current.minY() + current.height - height;
    // Clamping x or y up to the minimum edge comes last, so when it applies it wins over keeping
    // the top edge.
    if (x <= visible.minX()) x = visible.minX();
    if (y <= visible.minY()) y = visible.minY();
    Rect next{x, y, width, height};
    if (next == current) return std::nullopt;
    return next;
}

Point clampedOrigin(Point target, Size size, Rect area) {
    // The right and top limits are applied first and the left and bottom last, so a window larger
    // than the area lands at its bottom-left. For example, width 500 in an area spanning x 0 to
    // 400 gives x = min(target, -100), which is then raised to 0.
    double x = std::min(target.x, area.maxX() - size.width);
    double y = std::min(target.y, area.maxY() - size.height);
    if (x < area.minX()) x = area.minX();
    if (y < area.minY()) y = area.minY();
    return {x, y};
}

Point centeredOrigin(Size size, Rect area) { return {area.midX() - size.width * 0.5, area.midY() - size.height * 0.5}; }

Point topCenterOrigin(Size size, Rect area, double offset) {
    return {area.midX() - size.width * 0.5, area.maxY() - size.height - offset};
}

// The area is unused here; place clamps the result into it afterwards.
Point nearPointerOrigin(Size size, Rect, Point pointer) { return {pointer.x + 8, pointer.y - size.height - 4}; }

void animateResize(Window& window, const ScreenList& screens, Size size, double duration) {
    auto screen = screenOf(window, screens);
    if (!screen) return;
    if (auto next = resizedFrame(window.frame(), size, screen->visibleFrame)) {
        window.animateFrame(*next, duration, kResizeCurve);
    }
}

void centerInVisibleFrame(Window& window, const ScreenList& screens) {
    auto screen = screenOf(window, screens);
    if (!screen) return window.center();
    Size size = window.frame().size();
    place(window, centeredOrigin(size, screen->visibleFrame), size, screen->visibleFrame);
}

void positionAtTopCenter(Window& window, const ScreenList& screens, double offset) {
    auto screen = screenOf(window, screens);
    if (!screen) return window.center();
    Size size = window.frame().size();
    place(window, topCenterOrigin(size, screen->visibleFrame, offset), size, screen->visibleFrame);
}

void positionNearMouse(Window& window, const ScreenList& screens, std::optional<Size> size, double padding) {
    if (size) window.setContentSize(*size);
    Size placed = size ? *size : window.frame().size();
    Point pointer = screens.mouseLocation();
    std::optional<Screen> screen;
    for (const Screen& candidate : screens.screens()) {
        if (candidate.frame.contains(pointer)) {
            screen = candidate;
            break;
        }
    }
    // The pointer may be on no listed screen, for instance between screens, so the main screen is
    // the fallback.
    if (!screen) screen = screens.mainScreen();
    if (!screen) return window.center();
    Rect area = screen->visibleFrame.insetBy(padding);
    place(window, nearPointerOrigin(placed, area, pointer), placed, area);
}

}  // namespace componentkit
