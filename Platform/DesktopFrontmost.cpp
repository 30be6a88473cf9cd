/*
 * Picks the session's source of the frontmost application once, at construction.
 * frontmostSourcesFor orders the candidates from the environment, and tryOpen builds each in turn
 * until one opens. The winner is handed to the workspace and named in one log line. The same
 * object then serves the status shown to the user: a notice when the source is limited, and for
 * the GNOME Shell extension an action that enables it, with observers told of the extension's
 * state changes.
 */
#include "Platform/DesktopFrontmost.h"

#include "Platform/DesktopSession.h"
#include "Platform/X11Display.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list, matched item by item and exactly: "A:GNOME"
// contains GNOME, "GNOME-Classic" does not.
bool desktopIs(const std::string& desktops, std::string_view name) {
    std::stringstream list(desktops);
    std::string item;
    while (std::getline(list, item, ':'))
        if (item == name) return true;
    return false;
}

const char* sourceName(FrontmostSourceKind kind) {
    switch (kind) {
        case FrontmostSourceKind::x11: return "the X server's active window (_NET_ACTIVE_WINDOW)";
        case FrontmostSourceKind::wlroots: return "the compositor's window list (wlr foreign-toplevel)";
        case FrontmostSourceKind::kwin: return "KWin, through Orvane's KWin script";
        case FrontmostSourceKind::gnomeShell: return "GNOME Shell, through Orvane's Shell extension";
    }
    return "";
}

}  // namespace

// Example: a Wayland session with XDG_CURRENT_DESKTOP "A:KDE" gives kwin, wlroots, x11, while any
// other session gives x11 alone; a list naming both desktops tries the GNOME Shell first.
std::vector<FrontmostSourceKind> frontmostSourcesFor(const ProcessEnvironment& environment) {
    std::vector<FrontmostSourceKind> sources;
    if (isWaylandSession(environment)) {
        auto desktops = environment.get("XDG_CURRENT_DESKTOP").value_or("");
        if (desktopIs(desktops, "GNOME")) sources.push_back(FrontmostSourceKind::gnomeShell);
        if (desktopIs(desktops, "KDE")) sources.push_back(FrontmostSourceKind::kwin);
        sources.push_back(FrontmostSourceKind::wlroots);
    }
    sources.push_back(FrontmostSourceKind::x11);
    return sources;
}

DesktopFrontmost::DesktopFrontmost(MainLoop& loop, HostWorkspace& workspace, X11FrontmostApplication* x11,
                                   UnifiedLog& log, const ProcessEnvironment& environment, Options options)
    : loop_(loop), workspace_(workspace), log_(log), options_(std::move(options)) {
    wayland_ = isWaylandSession(environment);
    desktop_ = environment.get("XDG_CURRENT_DESKTOP").value_or("");
    if (options_.scriptFolder.empty()) options_.scriptFolder = environment.get("XDG_RUNTIME_DIR").value_or("");
    // tryOpen sets source_ on every attempt, failed ones included. After the loop, source_ is
    // therefore the opened source, or null when the last candidate, x11, failed too.
    for (auto kind : frontmostSourcesFor(environment)) {
        if (!tryOpen(kind, x11, environment)) continue;
        kind_ = kind;
        break;
    }
    std::string line;
    // Under Wayland, X11 sees only X11 windows, so the log gives the notice text instead of a
    // source name; that case and having no source at all are logged as errors.
    if (kind_ == FrontmostSourceKind::x11 && wayland_) {
        line = notice();
    } else if (kind_) {
        line = std::string("The frontmost application comes from ") + sourceName(*kind_);
        if (kind_ == FrontmostSourceKind::gnomeShell && !shell_->extensionEnabled())
            line += ", which is not enabled yet: app exclusions and app-limited rule groups wait for it";
        line += ".";
    } else {
        line = "No source of the frontmost application: app exclusions and app-limited rule groups cannot tell "
               "applications apart.";
    }
    bool limited = !kind_ || (kind_ == FrontmostSourceKind::x11 && wayland_);
    log_.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory),
               limited ? LogLevel::error : LogLevel::defaultLevel, line);
    if (source_) workspace_.setFrontmostSource(source_);
}

// The workspace's pointer is cleared in the body, before the members that own the source are
// destroyed.
DesktopFrontmost::~DesktopFrontmost() {
    if (source_) workspace_.setFrontmostSource(nullptr);
}

bool DesktopFrontmost::tryOpen(FrontmostSourceKind kind, X11FrontmostApplication* x11,
                               const ProcessEnvironment& environment) {
    // Every source resolves a reported window through the workspace. openBus connects at most
    // once, so the KWin and Shell candidates share one connection, which stays open even when they
    // fail.
    auto resolve = [this](const WindowIdentity& window) { return workspace_.applicationIdentifier(window); };
    auto openBus = [&] {
        if (!bus_) bus_ = DesktopBus::open(loop_, options_.busAddress);
        return bus_ != nullptr;
    };
    switch (kind) {
        case FrontmostSourceKind::x11:
            source_ = x11;
            return x11 != nullptr;
        case FrontmostSourceKind::wlroots:
            wlroots_ = WaylandFrontmostApplication::open(loop_, environment.get("WAYLAND_DISPLAY").value_or(""), resolve, log_);
            source_ = wlroots_.get();
            return wlroots_ != nullptr;
        case FrontmostSourceKind::kwin:
            // Without a folder for the script file, KWin cannot be given a script, so this
            // candidate is skipped.
            if (options_.scriptFolder.empty() || !openBus()) return false;
            kwin_ = KWinFrontmostApplication::open(*bus_, options_.scriptFolder, resolve, log_);
            source_ = kwin_.get();
            return kwin_ != nullptr;
        case FrontmostSourceKind::gnomeShell:
            if (!openBus()) return false;
            shell_ = GnomeShellFrontmostApplication::open(*bus_, resolve, log_);
            // The Shell's extension state changes reach this object's own observers through
            // changed.
            if (shell_) shell_->setExtensionObserver([this] { changed(); });
            source_ = shell_.get();
            return shell_ != nullptr;
    }
    return false;
}

void DesktopFrontmost::setApplicationObserver(std::function<void()> observer) {
    if (source_) source_->setChangeObserver(std::move(observer));
}

std::string DesktopFrontmost::notice() const {
    // Checked in order: an out-of-date extension, then one that failed, then one known but not
    // enabled; anything else gets the not-loaded text.
    if (shell_ && kind_ == FrontmostSourceKind::gnomeShell && !shell_->extensionEnabled()) {
        if (shell_->extensionOutOfDate()) return kGnomeExtensionOutOfDateNotice;
        if (shell_->extensionFailed()) return kGnomeExtensionErrorNotice;
        return shell_->extensionKnown() ? kGnomeExtensionNotice : kGnomeExtensionNotLoadedNotice;
    }
    // Reached under Wayland with X11 or no source: colons in the desktop list read as slashes, so
    // "A:B" gives "Wayland session on A/B", and an empty list reads "this desktop".
    if (wayland_ && kind_ != FrontmostSourceKind::gnomeShell && kind_ != FrontmostSourceKind::kwin &&
        kind_ != FrontmostSourceKind::wlroots) {
        std::string desktop = desktop_.empty() ? "this desktop" : desktop_;
        std::replace(desktop.begin(), desktop.end(), ':', '/');
        return "Wayland session on " + desktop +
               ", which tells no program which window has the focus: app exclusions and app-limited rule groups "
               "apply in X11 windows only.";
    }
    return {};
}

std::string DesktopFrontmost::actionTitle() const {
    // Not for an extension the Shell will not run: the button could do nothing.
    bool canEnable = shell_ && kind_ == FrontmostSourceKind::gnomeShell && shell_->extensionKnown() &&
                     !shell_->extensionEnabled() && !shell_->extensionOutOfDate() && !shell_->extensionFailed();
    return canEnable ? kGnomeExtensionAction : "";
}

// A non-empty title is given only when canEnable held, so shell_ is set here.
bool DesktopFrontmost::takeAction() {
    if (actionTitle().empty()) return false;
    return shell_->enableExtension();
}

Subscription DesktopFrontmost::observe(std::function<void()> observer) {
    int id = nextObserver_++;
    observers_->emplace_back(id, std::move(observer));
    // The subscription holds only a weak pointer, so cancelling it after this object is gone does
    // nothing.
    return Subscription([weak = std::weak_ptr(observers_), id] {
        if (auto observers = weak.lock()) std::erase_if(*observers, [id](const auto& o) { return o.first == id; });
    });
}

void DesktopFrontmost::changed() {
    // Observers are called on a copy, so one that cancels a subscription while it is called does
    // not disturb the iteration.
    auto observers = *observers_;
    for (auto& [id, observer] : observers) observer();
}

}  // namespace platform
