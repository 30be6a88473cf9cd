#pragma once

#include "Platform/HostWorkspace.h"
#include "Platform/MainLoop.h"
#include "Platform/UnifiedLog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The frontmost application as a wlroots compositor (sway, labwc, river, Hyprland) announces
// it: the foreign-toplevel protocol's window list, each window's app_id and whether it is
// activated. Served on the application's own loop; a read is a string copy.
class WaylandFrontmostApplication final : public FrontmostApplicationSource {
public:
    using Resolve = std::function<std::optional<std::string>(const WindowIdentity&)>;

    // Connects to the compositor `display` names (WAYLAND_DISPLAY's value; empty: the
    // default). nullptr when it does not answer or does not offer the window list; a compositor
    // that offers it is logged with its name.
    static std::unique_ptr<WaylandFrontmostApplication> open(MainLoop& loop, const std::string& display,
                                                             Resolve resolve, UnifiedLog& log);
    ~WaylandFrontmostApplication() override;
    WaylandFrontmostApplication(const WaylandFrontmostApplication&) = delete;
    WaylandFrontmostApplication& operator=(const WaylandFrontmostApplication&) = delete;

    const std::optional<std::string>& frontmostApplication() const override { return application_; }
    // The activated window's app_id; empty when none is activated.
    const std::string& activeApplicationId() const;
    // Called after each change of the frontmost window, for tests and for whoever waits on it.
    void setChangeObserver(std::function<void()> observer) override { observer_ = std::move(observer); }

    struct Protocol;

private:
    WaylandFrontmostApplication(MainLoop& loop, Resolve resolve, UnifiedLog& log);
    void readEvents();
    void lost(const char* why);
    void windowChanged();

    MainLoop& loop_;
    Resolve resolve_;
    UnifiedLog& log_;
    std::unique_ptr<Protocol> protocol_;
    MainLoop::Token watch_;
    std::optional<std::string> application_;
    std::function<void()> observer_;

    friend struct Protocol;
};

}  // namespace platform
