#pragma once

// The frontmost application as KDE Plasma's KWin and GNOME Shell tell it over the session bus.
// Neither lets a client watch focus on its own: KWin runs a small script of ours that calls us
// back, and the Shell runs an extension that the package installs and the user enables once.
// Each reports the focused window's desktop-file name, its class and its process; calls that do
// not come from the desktop's own connection are refused.

#include "Platform/DesktopBus.h"
#include "Platform/HostWorkspace.h"
#include "Platform/UnifiedLog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct sd_bus_slot;

namespace platform {

struct DesktopBusCallbacks;

inline constexpr const char* kFrontmostObjectPath = "/com/plexwyn/Orvane/Frontmost";
inline constexpr const char* kFrontmostInterface = "com.plexwyn.Orvane.Frontmost";

using ResolveWindow = std::function<std::optional<std::string>(const WindowIdentity&)>;

// Shared by both: the focused window as last reported, resolved once per report.
class ReportedFrontmostApplication : public FrontmostApplicationSource {
public:
    const std::optional<std::string>& frontmostApplication() const override { return application_; }
    // The last report's window; an empty identity when none has focus.
    const WindowIdentity& reportedWindow() const { return window_; }
    void setChangeObserver(std::function<void()> observer) override { observer_ = std::move(observer); }

protected:
    ReportedFrontmostApplication(DesktopBus& bus, ResolveWindow resolve) : bus_(bus), resolve_(std::move(resolve)) {}
    // The observer hears of it once the bus has handled what came with it: a desktop that says
    // "no window" and then the new one in one read makes one change.
    void report(WindowIdentity window);

    DesktopBus& bus_;

private:
    ResolveWindow resolve_;
    WindowIdentity window_;
    std::optional<std::string> application_;
    std::function<void()> observer_;
    bool notifying_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// KWin (Plasma 5 and 6): a script loaded through KWin's scripting interface calls Activated on
// our object each time a window is activated. Unloaded when this goes.
class KWinFrontmostApplication final : public ReportedFrontmostApplication {
public:
    // nullptr when KWin is not on the bus or refuses the script; why goes to the log.
    static std::unique_ptr<KWinFrontmostApplication> open(DesktopBus& bus, const std::string& scriptFolder,
                                                          ResolveWindow resolve, UnifiedLog& log);
    ~KWinFrontmostApplication() override;

    static constexpr const char* kPluginName = "orvane-frontmost";
    // The script's text, calling back the connection `uniqueName`.
    static std::string script(const std::string& uniqueName);

private:
    KWinFrontmostApplication(DesktopBus& bus, ResolveWindow resolve);
    // Loads and starts the script in KWin; false, and said in the log (unless `quiet`), when
    // KWin refuses.
    bool load(bool quiet = false);
    // A new KWin takes its name before it serves /Scripting: the script is loaded once it can
    // be, tried again a few times over some seconds; the log says if it never could.
    void loadWhenReady(int attempt);
    friend struct DesktopBusCallbacks;

    UnifiedLog* log_ = nullptr;
    std::string kwin_;
    MainLoop::Token retry_;
    std::string scriptPath_;
    sd_bus_slot* object_ = nullptr;
    sd_bus_slot* ownerMatch_ = nullptr;
};

// GNOME Shell: the extension the package installs emits FocusChanged from the Shell's own
// connection. The extension must be enabled once by the user; until then the source knows it
// and can enable it.
class GnomeShellFrontmostApplication final : public ReportedFrontmostApplication {
public:
    // nullptr when the Shell is not on the bus.
    static std::unique_ptr<GnomeShellFrontmostApplication> open(DesktopBus& bus, ResolveWindow resolve,
                                                                UnifiedLog& log);
    ~GnomeShellFrontmostApplication() override;

    // The extension written for the running Shell's version: its module format changed in 45.
    static constexpr const char* kExtension = "orvane-frontmost@plexwyn.com";
    static constexpr const char* kLegacyExtension = "orvane-frontmost-legacy@plexwyn.com";
    const std::string& extension() const { return extension_; }
    bool extensionEnabled() const { return state_ == kEnabled; }
    // The Shell has read the extension's folder: a Wayland Shell reads new extensions only at
    // login, so one installed during the session waits for the next.
    bool extensionKnown() const { return state_.has_value(); }
    // The Shell read it but will not run it: written for other versions, or it failed to load.
    bool extensionOutOfDate() const { return state_ == kOutOfDate; }
    bool extensionFailed() const { return state_ == kError; }
    // Asks the Shell to enable it; false when the Shell refused.
    bool enableExtension();
    void setExtensionObserver(std::function<void()> observer) { extensionObserver_ = std::move(observer); }

private:
    GnomeShellFrontmostApplication(DesktopBus& bus, ResolveWindow resolve);
    void readExtensionState();
    // Takes the Shell's word on the extension's state; the current focus when it comes on.
    void setExtensionState(std::optional<double> state);
    void askCurrent();
    // The Shell's ExtensionState values.
    static constexpr double kEnabled = 1;
    static constexpr double kError = 3;
    static constexpr double kOutOfDate = 4;
    friend struct DesktopBusCallbacks;

    std::string shell_;
    std::string extension_;
    std::optional<double> state_;
    sd_bus_slot* focusMatch_ = nullptr;
    sd_bus_slot* stateMatch_ = nullptr;
    sd_bus_slot* ownerMatch_ = nullptr;
    std::function<void()> extensionObserver_;
};

}  // namespace platform
