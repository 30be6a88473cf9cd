#pragma once

#include "Platform/HostWorkspace.h"
#include "Platform/X11Display.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The frontmost application as the window manager announces it: the root window's
// _NET_ACTIVE_WINDOW, watched for changes. The active window's WM_CLASS and _NET_WM_PID are
// turned into an application identifier once per change, so a read is a string copy.
class X11FrontmostApplication final : public FrontmostApplicationSource {
public:
    using Resolve = std::function<std::optional<std::string>(const WindowIdentity&)>;

    X11FrontmostApplication(X11Display& display, Resolve resolve);
    ~X11FrontmostApplication() override;
    X11FrontmostApplication(const X11FrontmostApplication&) = delete;
    X11FrontmostApplication& operator=(const X11FrontmostApplication&) = delete;

    const std::optional<std::string>& frontmostApplication() const override { return application_; }
    // The active window's id; 0 when none is active.
    unsigned long activeWindow() const { return window_; }
    void setChangeObserver(std::function<void()> observer) override { observer_ = std::move(observer); }

private:
    void handle(const _XEvent& event);
    void refresh();
    WindowIdentity identify(unsigned long window) const;

    X11Display& display_;
    Resolve resolve_;
    std::uint64_t listener_ = 0;
    unsigned long activeWindowAtom_ = 0;
    unsigned long pidAtom_ = 0;
    unsigned long window_ = 0;
    std::optional<std::string> application_;
    std::function<void()> observer_;
};

}  // namespace platform
