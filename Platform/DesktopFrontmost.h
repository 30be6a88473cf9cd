#pragma once

// Where the frontmost application comes from in this session, chosen once at start, and the
// one step the desktop may ask of the user for it.

#include "Platform/DesktopBus.h"
#include "Platform/DesktopFrontmostApplication.h"
#include "Platform/DesktopFrontmostStatus.h"
#include "Platform/HostWorkspace.h"
#include "Platform/MainLoop.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/Subscription.h"
#include "Platform/UnifiedLog.h"
#include "Platform/WaylandFrontmostApplication.h"
#include "Platform/X11FrontmostApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class FrontmostSourceKind { x11, wlroots, kwin, gnomeShell };

// The sources to try for a session, best first: the desktop's own where it has one, then a
// wlroots window list, and X11 last (under Wayland it sees only X11 windows).
std::vector<FrontmostSourceKind> frontmostSourcesFor(const ProcessEnvironment& environment);

class DesktopFrontmost final : public DesktopFrontmostStatus {
public:
    struct Options {
        std::string busAddress;       // empty: the user's session bus
        std::string scriptFolder;     // for KWin's script; empty: $XDG_RUNTIME_DIR
    };
    // Tries the session's sources in order and feeds the first that opens to the workspace
    // (until this goes); one log line names it, or says that none applies.
    DesktopFrontmost(MainLoop& loop, HostWorkspace& workspace, X11FrontmostApplication* x11, UnifiedLog& log,
                     const ProcessEnvironment& environment, Options options = {});
    ~DesktopFrontmost() override;
    DesktopFrontmost(const DesktopFrontmost&) = delete;
    DesktopFrontmost& operator=(const DesktopFrontmost&) = delete;

    // Nothing when no source applies.
    std::optional<FrontmostSourceKind> kind() const { return kind_; }
    const FrontmostApplicationSource* source() const { return source_; }
    // Told as soon as the source reports a change of the frontmost application.
    void setApplicationObserver(std::function<void()> observer);

    std::string notice() const override;
    std::string actionTitle() const override;
    bool takeAction() override;
    Subscription observe(std::function<void()> observer) override;

private:
    bool tryOpen(FrontmostSourceKind kind, X11FrontmostApplication* x11, const ProcessEnvironment& environment);
    void changed();

    MainLoop& loop_;
    HostWorkspace& workspace_;
    UnifiedLog& log_;
    Options options_;
    std::string desktop_;
    bool wayland_ = false;
    std::optional<FrontmostSourceKind> kind_;
    FrontmostApplicationSource* source_ = nullptr;
    std::unique_ptr<DesktopBus> bus_;
    std::unique_ptr<WaylandFrontmostApplication> wlroots_;
    std::unique_ptr<KWinFrontmostApplication> kwin_;
    std::unique_ptr<GnomeShellFrontmostApplication> shell_;
    std::shared_ptr<std::vector<std::pair<int, std::function<void()>>>> observers_ =
        std::make_shared<std::vector<std::pair<int, std::function<void()>>>>();
    int nextObserver_ = 0;
};

}  // namespace platform
