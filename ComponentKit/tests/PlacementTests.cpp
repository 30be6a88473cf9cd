/*
 * Tests the window placement functions against fixed screens whose frames put the visible bottom
 * at y = 25, so a frame's top edge is y + height. Table tests check the pure functions
 * resizedFrame, clampedOrigin and the origin helpers. The window operations run against SimScreens
 * and SimWindow, which record frames, centre calls and animations. Each operation uses the
 * window's own screen, else the main one. With no screen at all, placements fall back to the
 * window's centring and a resize does nothing.
 */
#include "ComponentKit/Windows/SimWindows.h"
#include "ComponentKit/Windows/WindowPositioning.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace componentkit;

namespace {

// A 1440 x 900 screen whose visible frame leaves 25 points at the bottom.
const Screen kLaptop{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
// A second screen to the right, its visible frame the whole screen.
const Screen kSide{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}};

// Formats an optional frame as text so a failing case prints readable values, and so that nullopt,
// meaning no change, compares as "none".
std::string show(std::optional<Rect> r) {
    if (!r) return "none";
    return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) + "x" +
           std::to_string(r->height);
}

}  // namespace

TEST(Placement, ResizeKeepsTheTopEdgeAndStaysInsideTheVisibleFrame) {
    const Rect visible = kLaptop.visibleFrame;
    struct Case {
        const char* name;
        Rect current;
        Size requested;
        std::optional<Rect> expected;
    };
    // Worked case: the grow row has its top at 300 + 300 = 600, and a 400-high result keeps that
    // top, so y = 600 - 400 = 200. Rows that leave the right edge land at 1440 - 400 = 1040, and a
    // new bottom below 25 is pushed up to 25. A top above the visible frame does not on its own
    // force a move.
    const Case cases[] = {
        {"same size inside: nothing", {100, 300, 400, 300}, {400, 300}, std::nullopt},
        {"grow keeps the top edge", {100, 300, 400, 300}, {500, 400}, Rect{100, 200, 500, 400}},
        {"shrink keeps the top edge", {100, 300, 400, 300}, {200, 100}, Rect{100, 500, 200, 100}},
        {"right part outside moves left", {1200, 300, 200, 300}, {400, 300}, Rect{1040, 300, 400, 300}},
        {"growing past the bottom moves up", {100, 100, 400, 300}, {400, 500}, Rect{100, 25, 400, 500}},
        {"larger than the screen: the visible frame", {100, 300, 400, 300}, {3000, 2000}, Rect{0, 25, 1440, 875}},
        {"left of the frame snaps to it", {-50, 300, 400, 300}, {300, 300}, Rect{0, 300, 300, 300}},
        {"a top above the frame stays there", {100, 700, 400, 300}, {400, 300}, std::nullopt},
        {"same size but sticking out moves in", {1300, 300, 400, 300}, {400, 300}, Rect{1040, 300, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(resizedFrame(c.current, c.requested, visible)), show(c.expected));
    }
}

TEST(Placement, PlacementsClampToTheAreaWithLeftAndBottomWinning) {
    const Rect area = kLaptop.visibleFrame;
    struct Case {
        const char* name;
        Point target;
        Size size;
        Point expected;
    };
    // Centred: x = (1440 - 400) / 2 = 520 and y = 25 + (875 - 300) / 2 = 312.5. Top centre puts
    // the top on 900, so y = 900 - 300 = 600, less the offset. The pointer rows expect x = 500 + 8
    // and y = 600 - 4 - 200. Past the right edge x clamps to 1440 - 300, and below the frame y
    // clamps to 25.
    const Case cases[] = {
        {"centred", centeredOrigin({400, 300}, area), {400, 300}, {520, 312.5}},
        {"top centre, no offset", topCenterOrigin({400, 300}, area, 0), {400, 300}, {520, 600}},
        {"top centre, offset 40", topCenterOrigin({400, 300}, area, 40), {400, 300}, {520, 560}},
        {"near the pointer", nearPointerOrigin({300, 200}, area, {500, 600}), {300, 200}, {508, 396}},
        {"near the pointer at the right edge", nearPointerOrigin({300, 200}, area, {1430, 600}), {300, 200},
         {1140, 396}},
        {"near the pointer at the bottom", nearPointerOrigin({300, 200}, area, {500, 60}), {300, 200}, {508, 25}},
        {"too big: left and bottom edges", centeredOrigin({2000, 1000}, area), {2000, 1000}, {0, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the size exceeds the area, the clamp keeps the left and bottom edges inside rather
        // than the right and top.
        EXPECT_EQ(clampedOrigin(c.target, c.size, area), c.expected);
    }
}

TEST(Placement, OperationsUseTheWindowsScreenElseTheMainOne) {
    SimScreens screens;
    screens.setScreens({kLaptop, kSide});
    // The side screen is main, so a window with no screen of its own lands there, while onLaptop
    // stays on the screen it reports.
    screens.setMainIndex(1);

    SimWindow onLaptop({0, 0, 400, 300});
    onLaptop.setScreen(kLaptop);
    centerInVisibleFrame(onLaptop, screens);
    EXPECT_EQ(onLaptop.frame(), (Rect{520, 312.5, 400, 300}));

    SimWindow offScreen({0, 0, 400, 300});
    positionAtTopCenter(offScreen, screens, 0);
    EXPECT_EQ(offScreen.frame().maxY(), kSide.visibleFrame.maxY());
    EXPECT_EQ(offScreen.frame().midX(), kSide.visibleFrame.midX());

    // The resize keeps the top at 312.5 + 300 = 612.5, so y = 612.5 - 400 = 212.5. Since 520 + 600
    // fits inside 1440, x is unchanged.
    animateResize(onLaptop, screens, {600, 400}, 0.3);
    ASSERT_EQ(onLaptop.animations.size(), 1u);
    EXPECT_EQ(onLaptop.animations[0],
              (SimWindow::Animation{{520, 212.5, 600, 400}, 0.3, CubicBezier{0.215f, 0.61f, 0.355f, 1.0f}}));
    animateResize(onLaptop, screens, {600, 400}, 0.3);
    EXPECT_EQ(onLaptop.animations.size(), 1u);  // already there: no animation
}

TEST(Placement, NearTheMouseUsesTheScreenUnderThePointerAndKeepsPaddingInside) {
    SimScreens screens;
    screens.setScreens({kLaptop, kSide});
    screens.setMouseLocation({3350, 500});  // near the right edge of the side screen

    SimWindow window({0, 0, 100, 100});
    window.titleBarHeight = 28;
    // The pointer is on the side screen, whose right edge is 1440 + 1920 = 3360. The 10-point
    // padding clamps x to 3360 - 10 - 300, and the 28-point title bar is added to the 200-point
    // content height.
    positionNearMouse(window, screens, Size{300, 200}, 10);
    EXPECT_EQ(window.frame().size(), (Size{300, 228}));  // the content size is set...
    EXPECT_EQ(window.frame().origin(), (Point{3360 - 10 - 300, 296}));  // ...and placed by it
    EXPECT_EQ(window.frame().maxX(), kSide.visibleFrame.maxX() - 10);

    // A pointer on no screen places on the main one.
    screens.setMouseLocation({-500, -500});
    // The expected origin is kLaptop's visible bottom-left corner, reached by clamping the far-off
    // pointer position.
    positionNearMouse(window, screens, std::nullopt, 0);
    EXPECT_EQ(window.frame().origin(), (Point{0, 25}));
}

TEST(Placement, WithoutAnyScreenPlacementsCentreAndResizeDoesNothing) {
    SimScreens none;
    SimWindow window({10, 20, 400, 300});
    centerInVisibleFrame(window, none);
    positionAtTopCenter(window, none, 12);
    positionNearMouse(window, none, Size{200, 100}, 8);
    animateResize(window, none, {800, 600}, 0.2);
    // Each of the three placement calls fell back to the window's own centring, and the resize
    // recorded no animation.
    EXPECT_EQ(window.centerCount, 3);
    EXPECT_TRUE(window.animations.empty());
    EXPECT_EQ(window.frame(), (Rect{10, 20, 200, 100}));  // only the content size was set
}
