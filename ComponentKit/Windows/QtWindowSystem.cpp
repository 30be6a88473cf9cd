/*
 * Adapts Qt top-level widgets to the windowing port. QtWindowSystem gives each top-level widget
 * one QtWindow, found among its direct children or made on first use, and answers for screens, the
 * key window and the pointer. QtWindow turns the port's frame, animation, button and attribute
 * requests into Qt geometry, window flags and widget attributes, and watches its widget through an
 * event filter for activation changes and background drags. Every rectangle crosses between Qt's
 * top-left coordinates and the port's bottom-left ones through flipped, measured against the
 * primary screen's bottom edge.
 */
#include "ComponentKit/Windows/QtWindowSystem.h"

#include "ComponentKit/QtFrameClock.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace componentkit {

namespace {

// The primary screen's bottom edge in Qt's global coordinates, or 0 with no screen, in which case
// flipping only negates y. Example: a primary screen at y 0 and 1080 high gives 1080.
double primaryBottom() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

// Both the whole screen and its available area, each flipped into port coordinates.
Screen screenOf(const QScreen& screen) { return {toPortRect(screen.geometry()), toPortRect(screen.availableGeometry())}; }

// The mask keeps only the window-type bits, so a tooltip or popup matches whatever other flags it
// carries.
bool hasNoTitleBar(const QWidget& widget) {
    return widget.windowFlags().testFlag(Qt::FramelessWindowHint) ||
           (widget.windowFlags() & Qt::WindowType_Mask) == Qt::ToolTip ||
           (widget.windowFlags() & Qt::WindowType_Mask) == Qt::Popup;
}

// Reads the port's starting attributes back from the flags and attributes the widget already has.
// A stay-on-top hint is read as a floating panel. The style mask is cleared only for windows
// without a title bar, and otherwise keeps its default.
WindowAttributes attributesOf(const QWidget& widget) {
    WindowAttributes attributes;
    if (hasNoTitleBar(widget)) attributes.styleMask = 0;
    attributes.isOpaque = !widget.testAttribute(Qt::WA_TranslucentBackground);
    attributes.hasShadow = !widget.windowFlags().testFlag(Qt::NoDropShadowWindowHint);
    attributes.isFloatingPanel = widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return attributes;
}

}  // namespace

// Mirrors the rectangle about the line at `bottom`, so its top edge in one frame becomes its
// bottom edge in the other. Example: bottom 1080 and a Qt rectangle at y 100, 200 high give port y
// 1080 - 100 - 200 = 780, and flipping 780 gives 100 back.
Rect flipped(Rect rect, double bottom) { return {rect.x, bottom - rect.y - rect.height, rect.width, rect.height}; }

Rect toPortRect(const QRect& rect) {
    return flipped(Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())},
                   primaryBottom());
}

// Each field is rounded to the nearest pixel, with halves going away from zero, so 10.5 becomes
// 11.
QRect toQtRect(const Rect& rect) {
    Rect top = flipped(rect, primaryBottom());
    return QRect(int(std::lround(top.x)), int(std::lround(top.y)), int(std::lround(top.width)),
                 int(std::lround(top.height)));
}

// Prefers the window manager's own move. When it refuses, or the widget has no native window yet,
// the pointer's offset from the frame's top-left corner is kept for move to use.
void WindowMover::press(QWidget* window, QPoint globalPosition) {
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) {
        manual_ = false;
        return;
    }
    manual_ = true;
    offset_ = globalPosition - window->frameGeometry().topLeft();
}

// False while the system runs the move or no press started one, so callers let the event go on.
bool WindowMover::move(QWidget* window, QPoint globalPosition) {
    if (manual_) window->move(globalPosition - offset_);
    return manual_;
}

// The frame callback captures this, so it is cancelled before the window goes.
QtWindow::~QtWindow() { stopAnimation(); }

// Being a child of the widget, the QtWindow is deleted with it. key_ starts from the current
// activation, so only later real changes are reported.
QtWindow::QtWindow(QWidget* topLevel) : QObject(topLevel), Window(attributesOf(*topLevel)), widget_(topLevel) {
    key_ = widget_->isActiveWindow();
    widget_->installEventFilter(this);
}

// frameGeometry includes the window manager's decoration, so the port frame is the outer frame.
Rect QtWindow::frame() const { return toPortRect(widget_->frameGeometry()); }

void QtWindow::setFrame(const QRect& frame) {
    // Qt moves by the frame but sizes by the content.
    QSize margins = widget_->frameGeometry().size() - widget_->geometry().size();
    // The margins are measured before the move. Example: an 800×600 frame around an 800×572
    // content gives margins of 0×28, so a 900×700 target resizes the content to 900×672.
    widget_->move(frame.topLeft());
    widget_->resize(frame.size() - margins);
}

// The size stays. Because the port origin is the bottom-left corner, the Qt top-left is worked out
// with the current height. Example: bottom 1080, height 300, new port y 100 gives Qt y 1080 - 100
// - 300 = 680.
void QtWindow::setFrameOrigin(Point origin) {
    Rect current = frame();
    current.x = origin.x;
    current.y = origin.y;
    widget_->move(toQtRect(current).topLeft());
}

// Sizes only the content; the decoration is added around it. Qt keeps the top-left corner, so in
// port coordinates the bottom edge, and with it origin.y, shifts.
void QtWindow::setContentSize(Size size) { widget_->resize(int(std::lround(size.width)), int(std::lround(size.height))); }

// Stops any running animation first, so only one callback moves the window at a time.
void QtWindow::animateFrame(Rect target, double duration, CubicBezier curve) {
    stopAnimation();
    const QRect from = widget_->frameGeometry();
    const QRect to = toQtRect(target);
    FrameClock& clock = frameClockFor(widget_);
    // With no duration, or with the clock's animations off, the window jumps straight to the
    // target.
    if (duration <= 0 || !clock.animationsEnabled()) return setFrame(to);
    QEasingCurve easing(QEasingCurve::BezierSpline);
    // The curve runs from (0,0) to (1,1), with the two control points in between.
    easing.addCubicBezierSegment(QPointF(curve.x1, curve.y1), QPointF(curve.x2, curve.y2), QPointF(1, 1));
    // The start time comes from the same clock that later passes `now`, so the elapsed time is
    // consistent.
    const std::int64_t start = clock.nowNanos();
    animationClock_ = &clock;
    // On each frame, t is the elapsed seconds over the duration, capped at 1. Example: 100 ms into
    // 0.25 s gives t 0.4. If animations are turned off midway, t jumps to 1 so the window lands on
    // the target. The left, top, width and height are each mixed by the eased progress and
    // rounded. At t 1 the callback cancels its own token.
    animationToken_ = clock.requestFrames([this, clock = &clock, from, to, easing, start, duration](std::int64_t now) {
        const double t = clock->animationsEnabled() ? std::min(1.0, double(now - start) / 1e9 / duration) : 1.0;
        const double p = easing.valueForProgress(t);
        auto mix = [p](int a, int b) { return int(std::lround(a + (b - a) * p)); };
        setFrame(QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                       QSize(mix(from.width(), to.width()), mix(from.height(), to.height()))));
        if (t >= 1) stopAnimation();
    });
}

// Clearing the clock and token makes a second call do nothing.
void QtWindow::stopAnimation() {
    if (animationClock_) animationClock_->cancel(animationToken_);
    animationClock_ = nullptr;
    animationToken_ = 0;
}

// Centres the outer frame in the available area of the widget's screen, or of the primary screen
// when the widget has none. Nothing moves when there is no screen at all.
void QtWindow::center() {
    QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QRect current = widget_->frameGeometry();
    current.moveCenter(area.center());
    widget_->move(current.topLeft());
}

// nullopt while the widget is on no screen.
std::optional<Screen> QtWindow::screen() const {
    QScreen* screen = widget_->screen();
    if (!screen) return std::nullopt;
    return screenOf(*screen);
}

bool QtWindow::isKeyWindow() const { return widget_->isActiveWindow(); }
void QtWindow::close() { widget_->close(); }
void QtWindow::miniaturize() { widget_->showMinimized(); }

// Toggles between maximised and normal.
void QtWindow::zoom() {
    if (widget_->isMaximized()) {
        widget_->showNormal();
    } else {
        widget_->showMaximized();
    }
}

// Rebuilds the window flags from the port attributes. Only the type bits are replaced; the other
// flags carry over. The title-bar button hints are touched only when at least one button is
// hidden.
void QtWindow::attributesChanged() {
    const WindowAttributes& a = attributes();
    Qt::WindowFlags flags = widget_->windowFlags();
    // Floating panels are tool windows that stay on top.
    Qt::WindowType type = a.role == WindowRole::floatingPanel ? Qt::Tool : Qt::Window;
    flags = (flags & ~Qt::WindowType_Mask) | type;
    flags.setFlag(Qt::WindowStaysOnTopHint, a.isFloatingPanel);
    flags.setFlag(Qt::NoDropShadowWindowHint, !a.hasShadow);
    const bool anyHidden = a.buttonHidden[0] || a.buttonHidden[1] || a.buttonHidden[2];
    if (anyHidden) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags.setFlag(Qt::WindowCloseButtonHint, !isStandardButtonHidden(StandardButton::close));
        flags.setFlag(Qt::WindowMinimizeButtonHint, !isStandardButtonHidden(StandardButton::miniaturize));
        flags.setFlag(Qt::WindowMaximizeButtonHint, !isStandardButtonHidden(StandardButton::zoom));
    }
    // Shows without activating for nonactivating panels and for panels that become key only when
    // needed.
    widget_->setAttribute(Qt::WA_ShowWithoutActivating,
                          (a.styleMask & style_mask::nonactivatingPanel) != 0 || a.becomesKeyOnlyIfNeeded);
    // A fully transparent background turns auto-fill off. Any other colour leaves the current
    // setting as it is.
    if (a.backgroundColor.alpha() == 0) widget_->setAutoFillBackground(false);

    // Translucency takes effect only when the native window is made, so an existing one is
    // let go first and made again when shown.
    const bool translucent = !a.isOpaque;
    // Rebuilding is needed only when translucency changes and a native platform window already
    // exists.
    const bool recreate = translucent != widget_->testAttribute(Qt::WA_TranslucentBackground) &&
                          widget_->windowHandle() && widget_->windowHandle()->handle();
    // When there are no new flags and nothing to rebuild, only the attribute is set, and the hide
    // and restore below are skipped.
    if (flags == widget_->windowFlags() && !recreate) {
        widget_->setAttribute(Qt::WA_TranslucentBackground, translucent);
        return;
    }
    // Visibility and geometry are taken before hide and setWindowFlags can hide the widget, so
    // both can be restored.
    const bool visible = widget_->isVisible();
    const QRect geometry = widget_->geometry();
    if (recreate) {
        widget_->hide();
        QWindow* handle = widget_->windowHandle();
        // The native window is destroyed and given an 8-bit alpha buffer for translucency, or -1
        // for the default. The next show makes it again in the new format.
        handle->destroy();
        QSurfaceFormat format = handle->format();
        format.setAlphaBufferSize(translucent ? 8 : -1);
        handle->setFormat(format);
    }
    widget_->setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (flags != widget_->windowFlags()) widget_->setWindowFlags(flags);
    // A window that was never placed keeps it that way: setting its geometry would fix it at
    // the origin as if the user had chosen that place, and the window manager would not place it.
    if (widget_->testAttribute(Qt::WA_Moved)) {
        widget_->setGeometry(geometry);
    } else {
        widget_->resize(geometry.size());
    }
    // Shown again only if it was visible before and the steps above hid it.
    if (visible && !widget_->isVisible()) widget_->show();
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
    // A widget restyled before it was placed in a window is a window no more: the window that
    // holds it now has its own QtWindow, which must see the press.
    if (watched != widget_ || !widget_->isWindow()) return false;
    switch (event->type()) {
        case QEvent::ActivationChange: {
            // Observers hear only real changes of key state.
            bool key = widget_->isActiveWindow();
            if (key != key_) {
                key_ = key;
                notifyKeyChanged(key);
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only left presses on a window movable by its background start a move; other presses
            // go on to the widget. Consuming the press keeps the widget from treating it as a
            // click.
            if (!attributes().isMovableByWindowBackground || mouse->button() != Qt::LeftButton) return false;
            mover_.press(widget_, mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            // Consumed only during a manual move. During a system move, or with no move started,
            // moves pass through.
            return mover_.move(widget_, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        case QEvent::MouseButtonRelease:
            // The release is not consumed, so the widget still sees it.
            mover_.release();
            return false;
        default: return false;
    }
}

// active_ starts from the current state, so observers are told only when the state turns from
// active to anything else. Becoming active, or going from one inactive state to another, says
// nothing.
QtWindowSystem::QtWindowSystem(QObject* parent) : QObject(parent) {
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        const bool resigning = active_ && !active;
        active_ = active;
        if (resigning) notifyWillResignActive();
    });
}

// A null widget gives null. A new QtWindow is parented to the top-level widget, so the
// direct-child lookup finds it on later calls.
QtWindow* QtWindowSystem::qtWindowFor(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* top = widget->window();
    if (auto* existing = top->findChild<QtWindow*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new QtWindow(top);
}

Window* QtWindowSystem::windowFor(QWidget* widget) { return qtWindowFor(widget); }

// Null when no window is active.
Window* QtWindowSystem::keyWindow() const { return qtWindowFor(QApplication::activeWindow()); }

std::vector<Screen> QtWindowSystem::screens() const {
    std::vector<Screen> result;
    for (QScreen* screen : QGuiApplication::screens()) result.push_back(screenOf(*screen));
    return result;
}

std::optional<Screen> QtWindowSystem::mainScreen() const {
    // Picks the active window's screen, then the primary screen, then none.
    if (QWidget* active = QApplication::activeWindow(); active && active->screen()) return screenOf(*active->screen());
    if (QScreen* primary = QGuiApplication::primaryScreen()) return screenOf(*primary);
    return std::nullopt;
}

// The same flip as for rectangles, but for a point with no height. Example: bottom 1080 and cursor
// y 100 give 980.
Point QtWindowSystem::mouseLocation() const {
    QPoint position = QCursor::pos();
    return {double(position.x()), primaryBottom() - position.y()};
}

}  // namespace componentkit
