#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/Windows/Panels.h"
#include "ComponentKit/Windows/QtWindowSystem.h"
#include "ComponentKit/Windows/TrafficLights.h"
#include "ComponentKit/Windows/WindowDrag.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "ComponentKit/Windows/WindowPositioning.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace componentkit;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void activate(QWidget& window) {
    window.activateWindow();
    settle();
}

}  // namespace

TEST(Window, QtRectanglesFlipAboutThePrimaryScreensBottom) {
    EXPECT_EQ(flipped(Rect{10, 0, 100, 50}, 900), (Rect{10, 850, 100, 50}));
    EXPECT_EQ(flipped(flipped(Rect{10, 20, 100, 50}, 900), 900), (Rect{10, 20, 100, 50}));
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect geometry = primary->geometry();
    EXPECT_EQ(toPortRect(geometry), (Rect{double(geometry.x()), 0, double(geometry.width()), double(geometry.height())}));
    EXPECT_EQ(toQtRect(toPortRect(QRect(30, 40, 200, 100))), QRect(30, 40, 200, 100));
}

TEST(Window, RestyledTopLevelStillShowsAndDeactivatingGreysTheLights) {
    platform::VirtualMainLoop loop;
    QtWindowSystem windows;
    QWidget top;
    top.resize(300, 200);
    plainWindow(&top, windows);
    auto* lights = new TrafficLights(windows, loop, {}, &top);
    lights->move(12, 12);
    EXPECT_TRUE(top.testAttribute(Qt::WA_TranslucentBackground));  // set before the native window exists
    top.show();
    activate(top);
    loop.runUntilIdle();
    ASSERT_TRUE(top.isActiveWindow());
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(lights->state().isKeyWindow);
    EXPECT_EQ(windows.keyWindow(), windows.windowFor(&top));

    // Restyling the window while it is shown keeps it shown.
    transparentWindow(&top, windows, loop)->logic().update();
    windowStyle(&top, WindowStyle::floating, windows);
    settle();
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(top.testAttribute(Qt::WA_ShowWithoutActivating));

    QWidget other;
    other.resize(100, 100);
    other.show();
    activate(other);
    EXPECT_FALSE(top.isActiveWindow());
    EXPECT_FALSE(lights->state().isKeyWindow);
}

TEST(Window, TranslucencyAfterTheNativeWindowExistsMakesItAgain) {
    QtWindowSystem windows;
    QWidget top;
    top.resize(200, 100);
    top.show();
    settle();
    ASSERT_TRUE(top.windowHandle() && top.windowHandle()->handle());
    windows.windowFor(&top)->setOpaque(false);
    settle();
    EXPECT_TRUE(top.isVisible());
    EXPECT_EQ(top.windowHandle()->requestedFormat().alphaBufferSize(), 8);
    EXPECT_NE(top.windowHandle()->handle(), nullptr);
}

TEST(Window, DraggingABackgroundMovesTheWindow) {
    QtWindowSystem windows;
    QWidget top;
    top.setGeometry(100, 100, 300, 200);
    auto* header = new QWidget(&top);
    header->setGeometry(0, 0, 300, 40);
    windowDraggable(header);
    windows.windowFor(&top)->setMovableByWindowBackground(true);
    top.show();
    settle();

    // Offscreen there is no window manager to move it, so it follows the pointer by hand.
    const QPoint start = top.pos();
    auto* area = header->findChild<WindowDragArea*>();
    ASSERT_NE(area, nullptr);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent moved(QEvent::MouseMove, QPointF(40, 30), area->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &moved);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(top.pos(), start + QPoint(30, 20));

    // The window's own background moves it too.
    const QPoint before = top.pos();
    QTest::mousePress(&top, Qt::LeftButton, {}, QPoint(150, 150));
    QMouseEvent alsoMoved(QEvent::MouseMove, QPointF(160, 150), top.mapToGlobal(QPointF(160, 150)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&top, &alsoMoved);
    QTest::mouseRelease(&top, Qt::LeftButton, {}, QPoint(160, 150));
    EXPECT_EQ(top.pos(), before + QPoint(10, 0));
}

TEST(Window, PlacementAndResizeLandOnQtGeometry) {
    QtWindowSystem windows;
    QWidget top;
    top.resize(400, 300);
    top.show();
    settle();
    Window& window = *windows.windowFor(&top);
    centerInVisibleFrame(window, windows);
    const QRect available = top.screen()->availableGeometry();
    EXPECT_EQ(top.frameGeometry().center().x(), available.center().x());
    positionAtTopCenter(window, windows, 0);
    EXPECT_EQ(top.frameGeometry().top(), available.top());

    ManualFrameClock clock;
    EnvScope::on(&top).write(env::frameClock, static_cast<FrameClock*>(&clock));
    const int startWidth = top.frameGeometry().width();
    animateResize(window, windows, {startWidth + 200.0, 320}, 0.4);
    clock.advance(0.2);
    // Ease-out: half the time covers most of the way.
    EXPECT_GT(top.frameGeometry().width(), startWidth + 150);
    EXPECT_LT(top.frameGeometry().width(), startWidth + 200);
    clock.runUntilIdle();
    EXPECT_EQ(top.frameGeometry().top(), available.top());  // the top edge stays
    EXPECT_EQ(top.frameGeometry().size(), QSize(startWidth + 200, 320));

    // With motion off the window lands at once.
    clock.setAnimationsEnabled(false);
    animateResize(window, windows, {double(startWidth), 300}, 0.4);
    EXPECT_EQ(top.frameGeometry().size(), QSize(startWidth, 300));
    EXPECT_FALSE(clock.hasSubscribers());
}

TEST(Window, PanelWidgetsAreToolWindowsOrKeyAndMainWindows) {
    QtWindowSystem windows;
    FloatingPanel floating({40, 40, 200, 100}, 0, windows);
    FocusablePanel focusable({300, 40, 200, 100}, style_mask::titled, windows);
    EXPECT_EQ(toPortRect(floating.geometry()), (Rect{40, 40, 200, 100}));
    EXPECT_TRUE(floating.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(floating.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(floating.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(windows.windowFor(&floating)->canBecomeMain());
    EXPECT_EQ(windows.windowFor(&focusable)->attributes().styleMask, style_mask::titled);
    EXPECT_TRUE(windows.windowFor(&focusable)->canBecomeMain());
    EXPECT_FALSE(focusable.windowFlags().testFlag(Qt::Tool));
}
