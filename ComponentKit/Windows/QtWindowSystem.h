#pragma once

// The windowing port on Qt. Each top-level widget gets one QtWindow, owned by the widget and
// made on first use. Rectangles are turned from Qt's top-left coordinates into the port's
// bottom-left ones here and nowhere else, taking the primary screen's bottom edge as y = 0.
//
//   QtWindowSystem windows;           // one for the application, passed inward
//   plainWindow(settingsRoot, windows);

#include "ComponentKit/FrameClock.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "ComponentKit/Windows/WindowPort.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>


namespace componentkit {

// Between the two frames of reference; the same formula both ways.
Rect flipped(Rect rect, double primaryBottom);
// Qt's top-left rectangle in the port's coordinates, and back.
Rect toPortRect(const QRect& rect);
QRect toQtRect(const Rect& rect);

// Moves a window with the pointer: by the window manager when it can, else by hand.
class WindowMover {
public:
    void press(QWidget* window, QPoint globalPosition);
    // True while moving by hand.
    bool move(QWidget* window, QPoint globalPosition);
    void release() { manual_ = false; }

private:
    bool manual_ = false;
    QPoint offset_;
};

class QtWindow final : public QObject, public Window {
    Q_OBJECT

public:
    // Use QtWindowSystem::windowFor. Animations run on the frame clock written above the
    // window (frameClockFor).
    explicit QtWindow(QWidget* topLevel);
    ~QtWindow() override;

    QWidget* widget() const { return widget_; }

    Rect frame() const override;
    void setFrameOrigin(Point origin) override;
    void setContentSize(Size size) override;
    void animateFrame(Rect target, double duration, CubicBezier curve) override;
    void center() override;
    std::optional<Screen> screen() const override;

    bool isKeyWindow() const override;
    void close() override;
    void miniaturize() override;
    void zoom() override;

protected:
    void attributesChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFrame(const QRect& frame);
    void stopAnimation();

    QWidget* widget_;
    FrameClock* animationClock_ = nullptr;
    FrameClock::Token animationToken_ = 0;
    WindowMover mover_;
    bool key_ = false;
};

class QtWindowSystem final : public QObject, public WindowApplication, public ScreenList, public WindowLocator {
    Q_OBJECT

public:
    explicit QtWindowSystem(QObject* parent = nullptr);

    // The window of `widget`'s top-level widget.
    Window* windowFor(QWidget* widget) override;
    static QtWindow* qtWindowFor(QWidget* widget);

    Window* keyWindow() const override;

    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Point mouseLocation() const override;

private:
    bool active_ = false;
};

}  // namespace componentkit
