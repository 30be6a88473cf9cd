/*
 * Tests the Qt side of the window layer against real widgets, typically on a platform with no
 * window manager, so moves and resizes happen by hand. The tests cover converting between Qt's
 * top-left rectangles and the port's bottom-left ones, and restyling top-levels as translucent or
 * floating both while shown and before showing. They also cover edge hit-testing and resize
 * arithmetic, frameless resizing and background dragging driven by synthetic mouse events,
 * placement and animated resizes on a manual frame clock, and the two panel widget types. settle
 * pumps the event loop so queued window changes land before the assertions run.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/Windows/Panels.h"
#include "ComponentKit/Windows/QtWindowSystem.h"
#include "ComponentKit/Windows/TrafficLights.h"
#include "ComponentKit/Windows/WindowDrag.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "ComponentKit/Windows/WindowPositioning.h"
#include "ComponentKit/Windows/WindowResize.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

using namespace componentkit;

namespace {

// Three rounds let events posted while handling earlier events run too, before a test asserts.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void activate(QWidget& window) {
    window.activateWindow();
    settle();
}

}  // namespace

TEST(Window, QtRectanglesFlipAboutThePrimaryScreensBottom) {
    // The flip measures y from the other edge: 900 - 0 - 50 = 850. Applying the flip twice returns
    // the original rectangle.
    EXPECT_EQ(flipped(Rect{10, 0, 100, 50}, 900), (Rect{10, 850, 100, 50}));
    EXPECT_EQ(flipped(flipped(Rect{10, 20, 100, 50}, 900), 900), (Rect{10, 20, 100, 50}));
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect geometry = primary->geometry();
    // The flip is about the primary screen's bottom, so the primary screen's own rectangle lands
    // at y 0.
    EXPECT_EQ(toPortRect(geometry), (Rect{double(geometry.x()), 0, double(geometry.width()), double(geometry.height())}));
    EXPECT_EQ(toQtRect(toPortRect(QRect(30, 40, 200, 100))), QRect(30, 40, 200, 100));
}

TEST(Window, RestyledTopLevelStillShowsAndDeactivatingGreysTheLights) {
    platform::VirtualMainLoop loop;
    QtWindowSystem windows;
    QWidget top;
    top.resize(300, 200);
    plainWindow(&top, windows);
    // The lights get both the window system and the virtual loop, and they report key-window state
    // through state().
    auto* lights = new TrafficLights(windows, loop, {}, &top);
    lights->move(12, 12);
    EXPECT_TRUE(top.testAttribute(Qt::WA_TranslucentBackground));  // set before the native window exists
    top.show();
    activate(top);
    // Work the lights queued on the virtual loop only runs here, so their state is read after it.
    loop.runUntilIdle();
    ASSERT_TRUE(top.isActiveWindow());
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(lights->state().isKeyWindow);
    EXPECT_EQ(windows.keyWindow(), windows.windowFor(&top));

    // Restyling the window while it is shown keeps it shown.
    transparentWindow(&top, windows, loop)->logic().update();
    // Floating is expected to add the tool flag, stay-on-top and show-without-activating, all
    // without hiding the window.
    windowStyle(&top, WindowStyle::floating, windows);
    settle();
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(top.testAttribute(Qt::WA_ShowWithoutActivating));

    QWidget other;
    other.resize(100, 100);
    other.show();
    // Activating another window takes key status away from top, and the lights follow.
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
    // The native window already exists here, so turning off opacity has to produce an 8-bit alpha
    // format while the window stays shown with a handle.
    windows.windowFor(&top)->setOpaque(false);
    settle();
    EXPECT_TRUE(top.isVisible());
    EXPECT_EQ(top.windowHandle()->requestedFormat().alphaBufferSize(), 8);
    EXPECT_NE(top.windowHandle()->handle(), nullptr);
}

TEST(Window, RestylingANeverShownWindowLeavesItsPlacementToTheWindowManager) {
    QtWindowSystem windows;
    QWidget top;
    top.resize(300, 200);
    Window* window = windows.windowFor(&top);
    // Restyling before the first show must not set WA_Moved. Otherwise the window would be pinned
    // at 0,0 instead of being placed by the window manager.
    window->setOpaque(false);
    window->setFloatingPanel(true);
    EXPECT_FALSE(top.testAttribute(Qt::WA_Moved)) << "no user position at 0,0";
    EXPECT_EQ(top.size(), QSize(300, 200));

    // A window the user placed keeps its place through a restyle.
    top.move(120, 80);
    // Setting floating back to false keeps the user-set position of 120,80.
    window->setFloatingPanel(false);
    EXPECT_EQ(top.pos(), QPoint(120, 80));
}

TEST(Window, EdgesAreFoundAndDraggedWithinTheSizeLimits) {
    const QSize size(300, 200);
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    // Points just inside each edge hit that edge, and the corners hit two edges. Points outside
    // the size, such as x 300 or x -1, hit none.
    for (const Case& c : {Case{{150, 100}, {}}, Case{{2, 100}, Qt::LeftEdge}, Case{{297, 100}, Qt::RightEdge},
                          Case{{150, 1}, Qt::TopEdge}, Case{{150, 199}, Qt::BottomEdge},
                          Case{{299, 199}, Qt::RightEdge | Qt::BottomEdge}, Case{{0, 0}, Qt::LeftEdge | Qt::TopEdge},
                          Case{{300, 100}, {}}, Case{{-1, 100}, {}}}) {
        EXPECT_EQ(WindowEdgeResizer::edgesAt(size, c.at), c.edges) << c.at.x() << "," << c.at.y();
    }
    const QRect start(100, 100, 300, 200);
    const QSize minimum(200, 150), maximum(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Dragging the right and bottom edges by 40,30 grows the size. Dragging the left and top edges
    // by -20,-10 moves the origin to 80,90 and grows the size by the same amounts.
    EXPECT_EQ(WindowEdgeResizer::resized(start, Qt::RightEdge | Qt::BottomEdge, {40, 30}, minimum, maximum),
              QRect(100, 100, 340, 230));
    EXPECT_EQ(WindowEdgeResizer::resized(start, Qt::LeftEdge | Qt::TopEdge, {-20, -10}, minimum, maximum),
              QRect(80, 90, 320, 210));
    // Shrinking stops at the minimum, and the opposite edge stays put.
    EXPECT_EQ(WindowEdgeResizer::resized(start, Qt::LeftEdge, {250, 0}, minimum, maximum), QRect(200, 100, 200, 200));
    EXPECT_EQ(WindowEdgeResizer::resized(start, Qt::BottomEdge, {0, -500}, minimum, maximum), QRect(100, 100, 300, 150));
}

TEST(Window, AFramelessWindowResizesFromItsCornerAndShowsTheCursor) {
    QWidget top(nullptr, Qt::Window | Qt::FramelessWindowHint);
    top.setMinimumSize(200, 150);
    top.setGeometry(100, 100, 300, 200);
    auto* content = new QWidget(&top);  // the content covers the edges, as a real view does
    content->setGeometry(top.rect());
    // The events below go to the window handle, so the resizer sees them even though the content
    // widget covers the edges.
    resizableFromEdges(&top);
    top.show();
    settle();
    QWindow* handle = top.windowHandle();
    ASSERT_TRUE(handle);
    // Builds the event with the widget-local position and its global position, and delivers it to
    // the QWindow rather than the widget.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(top.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    // Hovering the bottom-right corner shows the diagonal cursor, and hovering the middle restores
    // the arrow.
    send(QEvent::MouseMove, {298, 198}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(top.cursor().shape(), Qt::SizeFDiagCursor);
    send(QEvent::MouseMove, {150, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(top.cursor().shape(), Qt::ArrowCursor);

    // Offscreen no window manager resizes, so the window follows the pointer by hand.
    send(QEvent::MouseButtonPress, {298, 198}, Qt::LeftButton, Qt::LeftButton);
    const QPoint pressedAt = top.mapToGlobal(QPoint(298, 198));
    // The global position is the press point plus 40,30, so the drag grows the window to 340x230
    // while its top-left stays at 100,100.
    QMouseEvent drag(QEvent::MouseMove, QPointF(338, 228), QPointF(pressedAt + QPoint(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drag);
    send(QEvent::MouseButtonRelease, {338, 228}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(top.size(), QSize(340, 230));
    EXPECT_EQ(top.pos(), QPoint(100, 100));

    // A press away from the edges is the content's.
    const QSize before = top.size();
    // A press in the middle starts no resize, so the size stays the same through the press and
    // release.
    send(QEvent::MouseButtonPress, {150, 100}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {150, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(top.size(), before);
}

TEST(Window, DraggingABackgroundMovesTheWindow) {
    QtWindowSystem windows;
    QWidget top;
    top.setGeometry(100, 100, 300, 200);
    auto* header = new QWidget(&top);
    header->setGeometry(0, 0, 300, 40);
    // windowDraggable adds a WindowDragArea child to the header, which is found and pressed below.
    windowDraggable(header);
    windows.windowFor(&top)->setMovableByWindowBackground(true);
    top.show();
    settle();

    // Offscreen there is no window manager to move it, so it follows the pointer by hand.
    const QPoint start = top.pos();
    auto* area = header->findChild<WindowDragArea*>();
    ASSERT_NE(area, nullptr);
    // Pressing at 10,10 and moving to 40,30 gives a delta of 30,20, and the window moves by
    // exactly that.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent moved(QEvent::MouseMove, QPointF(40, 30), area->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &moved);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(top.pos(), start + QPoint(30, 20));

    // The window's own background moves it too.
    const QPoint before = top.pos();
    // The top widget itself is pressed because the window is movable by its background. Moving
    // from 150,150 to 160,150 shifts it by 10,0.
    QTest::mousePress(&top, Qt::LeftButton, {}, QPoint(150, 150));
    QMouseEvent alsoMoved(QEvent::MouseMove, QPointF(160, 150), top.mapToGlobal(QPointF(160, 150)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&top, &alsoMoved);
    QTest::mouseRelease(&top, Qt::LeftButton, {}, QPoint(160, 150));
    EXPECT_EQ(top.pos(), before + QPoint(10, 0));
}

TEST(Window, ARestyledViewPlacedInAWindowLaterMovesThatWindowNotItself) {
    QtWindowSystem windows;
    // Restyled while it is still its own window, as a scene's root is before the scene
    // places it: its window takes presses on the background.
    auto* content = new QWidget;
    content->resize(300, 200);
    // content is restyled while it is still a window of its own. The drag below must still move
    // top once the layout has placed content inside top.
    windows.windowFor(content)->setMovableByWindowBackground(true);
    QWidget top;
    auto* layout = new QVBoxLayout(&top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    windows.windowFor(&top)->setMovableByWindowBackground(true);
    top.setGeometry(100, 100, 300, 200);
    top.show();
    settle();
    const QPoint contentAt = content->pos();
    const QPoint start = top.pos();
    // Moving from 150,150 to 170,160 is a delta of 20,10, which should move top and leave
    // content's position unchanged.
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(150, 150));
    QMouseEvent moved(QEvent::MouseMove, QPointF(170, 160), content->mapToGlobal(QPointF(170, 160)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &moved);
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(170, 160));
    EXPECT_EQ(content->pos(), contentAt) << "the content stays in its window";
    EXPECT_EQ(top.pos(), start + QPoint(20, 10)) << "the window moves";
}

TEST(Window, PlacementAndResizeLandOnQtGeometry) {
    QtWindowSystem windows;
    QWidget top;
    top.resize(400, 300);
    top.show();
    settle();
    Window& window = *windows.windowFor(&top);
    // Centring is measured on the frame geometry against the screen's available area, so the check
    // is horizontal. positionAtTopCenter with 0 then aligns the frame's top with the available
    // top.
    centerInVisibleFrame(window, windows);
    const QRect available = top.screen()->availableGeometry();
    EXPECT_EQ(top.frameGeometry().center().x(), available.center().x());
    positionAtTopCenter(window, windows, 0);
    EXPECT_EQ(top.frameGeometry().top(), available.top());

    ManualFrameClock clock;
    // The clock is written into the window's environment before animateResize, so the animation
    // takes its frames from this clock.
    EnvScope::on(&top).write(env::frameClock, static_cast<FrameClock*>(&clock));
    const int startWidth = top.frameGeometry().width();
    // The target is 200 wider and 320 tall, over 0.4 s. Advancing 0.2 s is half the duration.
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
    // With animations disabled, the window reaches the target size at once and leaves no
    // subscription on the clock.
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
    // A floating panel cannot become the main window, while a titled focusable panel can and is a
    // normal window without the tool flag.
    EXPECT_FALSE(windows.windowFor(&floating)->canBecomeMain());
    EXPECT_EQ(windows.windowFor(&focusable)->attributes().styleMask, style_mask::titled);
    EXPECT_TRUE(windows.windowFor(&focusable)->canBecomeMain());
    EXPECT_FALSE(focusable.windowFlags().testFlag(Qt::Tool));
}
