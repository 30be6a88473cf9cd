#pragma once

#include "Platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the desktop tells of a window: its application id (a Wayland app_id, or the
// desktop-file name a compositor knows it by), its WM_CLASS and the process that drew it.
struct WindowIdentity {
    std::string instanceName;
    std::string className;
    int processIdentifier = 0;  // 0 when the window does not say
    std::string applicationId;  // with or without ".desktop"
};

// Keeps the frontmost application's identifier up to date as the display server reports
// focus changes, so that reading it costs a copy of a string.
class FrontmostApplicationSource {
public:
    virtual ~FrontmostApplicationSource() = default;
    // Nothing when no window is in front, or no installed application owns it.
    virtual const std::optional<std::string>& frontmostApplication() const = 0;
    // Told after each change of the frontmost application, on the loop that heard it; one
    // observer at a time.
    virtual void setChangeObserver(std::function<void()> observer) = 0;
};

// Linux desktop host of the workspace.
// - Installed applications are the visible XDG desktop entries; their identifier is the
//   desktop-file ID ("org.gnome.Terminal").
// - Running applications are the user's own processes. A process whose program is the one an
//   installed entry starts carries that entry's ID; others have an empty identifier, like a
//   background process without a bundle.
// - The frontmost application comes from a source that watches the display server (X11);
//   without one it is always nothing.
// - Addresses open through xdg-open, started directly with an argument vector.
class HostWorkspace final : public Workspace {
public:
    struct Locations {
        std::string procRoot = "/proc";
        // Searched in order; an earlier folder's entry hides a later one with the same ID.
        std::vector<std::string> applicationDirectories = defaultApplicationDirectories();
        std::string opener = "xdg-open";
    };

    HostWorkspace() : HostWorkspace(Locations{}) {}
    explicit HostWorkspace(Locations locations) : locations_(std::move(locations)) {}

    static std::vector<std::string> defaultApplicationDirectories();

    // The source must outlive the workspace, or be replaced by nullptr first.
    void setFrontmostSource(const FrontmostApplicationSource* source) { frontmost_ = source; }
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override;
    bool readFrontmostApplicationBundleIdentifier(std::string& into) const override;
    // The desktop-file ID of the installed application a window belongs to, the same ID
    // installedApplications() gives. An application id names the entry whose ID it is (as
    // written, else in any case), else the entry whose StartupWMClass it is. Then the entry
    // whose StartupWMClass is the window's class (or instance) name, else the entry whose ID
    // is that name; last, the entry that starts the window's program.
    std::optional<std::string> applicationIdentifier(const WindowIdentity& window) const;
    std::vector<RunningApplication> runningApplications() const override;
    // Every process that shows under the proc folder, the user's or not.
    std::vector<std::string> runningProgramNames() const override;
    std::vector<InstalledApplication> installedApplications() const override;
    // Refuses an empty address and one that would read as an option; true once the opener
    // started.
    bool openAddress(const std::string& address) override;

private:
    // The desktop entries by what identifies a window as theirs; read again when an
    // application folder changed.
    struct WindowIndex {
        std::map<std::string, std::string> byIdentifier;
        std::map<std::string, std::string> byStartupClass;
        std::map<std::string, std::string> byLowercaseStartupClass;
        std::map<std::string, std::string> byLowercaseIdentifier;
        std::map<std::string, std::string> byProgram;
        std::vector<std::int64_t> folderTimes;
    };
    const WindowIndex& windowIndex() const;

    Locations locations_;
    const FrontmostApplicationSource* frontmost_ = nullptr;
    mutable std::optional<WindowIndex> windowIndex_;
};

// A parsed desktop entry's [Desktop Entry] group, as far as the workspace reads it.
struct DesktopEntry {
    std::string type;
    std::string name;
    std::string exec;
    std::string startupWMClass;
    bool noDisplay = false;
    bool hidden = false;
};

DesktopEntry parseDesktopEntry(const std::string& contents);
// The file name of the program an Exec= value starts ("firefox" for "env A=1 /usr/bin/firefox %u").
std::string desktopEntryProgramName(const std::string& exec);

}  // namespace platform
