#pragma once

// The windowing port's simulator: windows, screens and an application whose every answer a
// test sets, and which record what the views asked of them.

#include "ComponentKit/Windows/WindowPort.h"

#include <vector>

namespace componentkit {

class SimWindow final : public Window {
public:
    struct Animation {
        Rect target;
        double duration = 0;
        CubicBezier curve;
        friend bool operator==(const Animation&, const Animation&) = default;
    };

    explicit SimWindow(Rect frame = {0, 0, 400, 300}, WindowAttributes attributes = {});

    Rect frame() const override { return frame_; }
    void setFrameOrigin(Point origin) override;
    // Keeps the origin; the frame is the content plus `titleBarHeight`.
    void setContentSize(Size size) override;
    // Recorded, and the frame lands on the target at once.
    void animateFrame(Rect target, double duration, CubicBezier curve) override;
    void center() override { ++centerCount; }
    std::optional<Screen> screen() const override { return screen_; }

    bool isKeyWindow() const override { return key_; }
    void close() override { ++closeCount; }
    void miniaturize() override { ++miniaturizeCount; }
    void zoom() override { ++zoomCount; }

    void setFrame(Rect frame) { frame_ = frame; }
    void setScreen(std::optional<Screen> screen) { screen_ = screen; }
    // Tells the observers when the state changes.
    void setKey(bool key);

    double titleBarHeight = 0;
    int centerCount = 0;
    int closeCount = 0;
    int miniaturizeCount = 0;
    int zoomCount = 0;
    int attributeChanges = 0;
    std::vector<Animation> animations;

protected:
    void attributesChanged() override { ++attributeChanges; }

private:
    Rect frame_;
    std::optional<Screen> screen_;
    bool key_ = false;
};

class SimScreens final : public ScreenList {
public:
    std::vector<Screen> screens() const override { return screens_; }
    std::optional<Screen> mainScreen() const override;
    Point mouseLocation() const override { return mouse_; }

    void setScreens(std::vector<Screen> screens) { screens_ = std::move(screens); }
    // The index of the main screen; the first when unset.
    void setMainIndex(std::size_t index) { mainIndex_ = index; }
    void setMouseLocation(Point p) { mouse_ = p; }

private:
    std::vector<Screen> screens_;
    std::size_t mainIndex_ = 0;
    Point mouse_;
};

class SimApplication final : public WindowApplication {
public:
    Window* keyWindow() const override { return key_; }

    // Makes `window` key (null: none), telling the old and the new key window.
    void makeKey(SimWindow* window);
    void resignActive() { notifyWillResignActive(); }

private:
    SimWindow* key_ = nullptr;
};

}  // namespace componentkit
