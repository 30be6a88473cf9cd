#pragma once

// The windowing port of the view layer: the window that hosts a view, the application's
// answers about windows, and the screens. Views restyle and move windows only through it, so
// their rules run against SimWindows in tests and against QtWindowSystem in the application.

#include "ComponentKit/Color.h"
#include "ComponentKit/Windows/WindowGeometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace componentkit {

using StyleMask = std::uint64_t;
namespace style_mask {
inline constexpr StyleMask titled = 0x1;
inline constexpr StyleMask closable = 0x2;
inline constexpr StyleMask miniaturizable = 0x4;
inline constexpr StyleMask resizable = 0x8;
// Showing or clicking the window does not activate the application.
inline constexpr StyleMask nonactivatingPanel = 0x80;
}  // namespace style_mask

using CollectionBehavior = std::uint64_t;
namespace collection_behavior {
inline constexpr CollectionBehavior canJoinAllSpaces = 0x1;
inline constexpr CollectionBehavior stationary = 0x10;
inline constexpr CollectionBehavior fullScreenPrimary = 0x80;
inline constexpr CollectionBehavior fullScreenAuxiliary = 0x100;
}  // namespace collection_behavior

// What kind of window an object is. A panel role, once given, is never taken back.
enum class WindowRole { window, floatingPanel, focusablePanel };
enum class PanelKind { floating, focusable };

enum class StandardButton { close, miniaturize, zoom };

// A timing curve from (0, 0) to (1, 1) through two control points, kept in single precision.
struct CubicBezier {
    float x1 = 0;
    float y1 = 0;
    float x2 = 1;
    float y2 = 1;
    friend constexpr bool operator==(const CubicBezier&, const CubicBezier&) = default;
};

struct Screen {
    Rect frame;
    Rect visibleFrame;  // the frame minus panels and docks
    friend constexpr bool operator==(const Screen&, const Screen&) = default;
};

// An observer list whose handles can be dropped in any order.
class ObserverList {
public:
    using Handle = std::uint64_t;
    using Callback = std::function<void(bool)>;

    Handle add(Callback callback);
    void remove(Handle handle);
    std::size_t size() const { return callbacks_.size(); }
    // Every observer present when the notice starts and still present when its turn comes.
    void notify(bool value);

private:
    std::map<Handle, Callback> callbacks_;
    Handle next_ = 1;
};

// What the restyles set on a window, kept by the port and mirrored by each adapter.
struct WindowAttributes {
    WindowRole role = WindowRole::window;
    StyleMask styleMask = style_mask::titled | style_mask::closable | style_mask::miniaturizable | style_mask::resizable;
    CollectionBehavior collectionBehavior = 0;
    bool isFloatingPanel = false;
    bool becomesKeyOnlyIfNeeded = false;
    bool isOpaque = true;
    Color backgroundColor = Color::grey(0.93);
    bool hasShadow = true;
    bool isMovableByWindowBackground = false;
    std::array<bool, 3> buttonHidden{};  // by StandardButton

    friend bool operator==(const WindowAttributes&, const WindowAttributes&) = default;
};

class Window {
public:
    Window() = default;
    explicit Window(WindowAttributes attributes) : attributes_(attributes) {}
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowAttributes& attributes() const { return attributes_; }
    WindowRole role() const { return attributes_.role; }
    bool canBecomeKey() const { return true; }
    // A floating panel takes keys but never becomes the main window.
    bool canBecomeMain() const { return attributes_.role != WindowRole::floatingPanel; }

    void setPanelKind(PanelKind kind);
    void setStyleMask(StyleMask mask);
    void setCollectionBehavior(CollectionBehavior behavior);
    void setFloatingPanel(bool value);
    void setBecomesKeyOnlyIfNeeded(bool value);
    void setOpaque(bool value);
    void setBackgroundColor(Color color);
    void setHasShadow(bool value);
    void setMovableByWindowBackground(bool value);

    // A titled window has the three standard title-bar buttons.
    bool hasStandardButton(StandardButton button) const;
    bool isStandardButtonHidden(StandardButton button) const;
    void setStandardButtonHidden(StandardButton button, bool hidden);

    // Whether the object is still alive, without keeping it so: a weak reference.
    std::weak_ptr<const void> lifetime() const { return alive_; }

    virtual Rect frame() const = 0;
    virtual void setFrameOrigin(Point origin) = 0;
    virtual void setContentSize(Size size) = 0;
    // Moves the frame to `target` over `duration` seconds along `curve`.
    virtual void animateFrame(Rect target, double duration, CubicBezier curve) = 0;
    // The platform's own placement, for when no screen is known.
    virtual void center() = 0;
    // The screen the window is on; none while it is on no screen.
    virtual std::optional<Screen> screen() const = 0;

    virtual bool isKeyWindow() const = 0;
    virtual void close() = 0;
    virtual void miniaturize() = 0;
    virtual void zoom() = 0;

    // `callback(true)` when the window becomes key, `callback(false)` when it resigns key.
    ObserverList::Handle observeKey(ObserverList::Callback callback) { return keyObservers_.add(std::move(callback)); }
    void stopObservingKey(ObserverList::Handle handle) { keyObservers_.remove(handle); }
    std::size_t keyObserverCount() const { return keyObservers_.size(); }

protected:
    // Adapters mirror the attributes here; called after every change.
    virtual void attributesChanged() {}
    void notifyKeyChanged(bool isKey) { keyObservers_.notify(isKey); }

private:
    template <typename T>
    void assign(T& field, T value);

    WindowAttributes attributes_;
    ObserverList keyObservers_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

class ScreenList {
public:
    virtual ~ScreenList() = default;
    // In the platform's order; the first holds the menu bar.
    virtual std::vector<Screen> screens() const = 0;
    // The screen of the key window, else the first; none without screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual Point mouseLocation() const = 0;
};

class WindowApplication {
public:
    virtual ~WindowApplication() = default;
    // The window that receives keys, if any.
    virtual Window* keyWindow() const = 0;

    // Called (with false) each time the application is about to stop being the active one.
    ObserverList::Handle observeWillResignActive(std::function<void()> callback);
    void stopObservingWillResignActive(ObserverList::Handle handle) { resignObservers_.remove(handle); }
    std::size_t resignObserverCount() const { return resignObservers_.size(); }

protected:
    void notifyWillResignActive() { resignObservers_.notify(false); }

private:
    ObserverList resignObservers_;
};

}  // namespace componentkit
