#pragma once

#include "Platform/Workspace.h"

#include <string>
#include <vector>

namespace platform {

// Linux desktop host of the workspace.
// - Installed applications are the visible XDG desktop entries; their identifier is the
//   desktop-file ID ("org.gnome.Terminal").
// - Running applications are the user's own processes. A process whose program is the one an
//   installed entry starts carries that entry's ID; others have an empty identifier, like a
//   background process without a bundle.
// - The frontmost application is not known without a display-server backend: always nothing.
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

    std::optional<std::string> frontmostApplicationBundleIdentifier() const override { return std::nullopt; }
    bool readFrontmostApplicationBundleIdentifier(std::string&) const override { return false; }
    std::vector<RunningApplication> runningApplications() const override;
    std::vector<InstalledApplication> installedApplications() const override;
    // Refuses an empty address and one that would read as an option; true once the opener
    // started.
    bool openAddress(const std::string& address) override;

private:
    Locations locations_;
};

// A parsed desktop entry's [Desktop Entry] group, as far as the workspace reads it.
struct DesktopEntry {
    std::string type;
    std::string name;
    std::string exec;
    bool noDisplay = false;
    bool hidden = false;
};

DesktopEntry parseDesktopEntry(const std::string& contents);
// The file name of the program an Exec= value starts ("firefox" for "env A=1 /usr/bin/firefox %u").
std::string desktopEntryProgramName(const std::string& exec);

}  // namespace platform
