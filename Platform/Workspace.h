#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RunningApplication {
    std::string bundleIdentifier;  // empty when the process has none
    std::string localizedName;
    int processIdentifier = 0;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

struct InstalledApplication {
    std::string bundleIdentifier;
    std::string name;
    std::string path;
    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

// The desktop around us: which application is in front, which run, which are installed, and
// opening an address in the handler the user chose.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual std::optional<std::string> frontmostApplicationBundleIdentifier() const = 0;
    // The same, assigned to `into` (true), or false with `into` untouched when none is known.
    // Reuses `into`'s storage: a caller that keeps its buffer allocates nothing once it has
    // grown, as a keyboard path that asks at every key event must. Implementations that can
    // copy straight from their own storage override it.
    virtual bool readFrontmostApplicationBundleIdentifier(std::string& into) const {
        auto identifier = frontmostApplicationBundleIdentifier();
        if (!identifier) return false;
        into.assign(*identifier);
        return true;
    }
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // The program name of every process, whoever runs it: keyboard remappers often run as
    // system services, outside the user's applications.
    virtual std::vector<std::string> runningProgramNames() const {
        std::vector<std::string> names;
        for (auto& app : runningApplications()) names.push_back(std::move(app.localizedName));
        return names;
    }
    virtual std::vector<InstalledApplication> installedApplications() const = 0;
    // False when nothing could open it.
    virtual bool openAddress(const std::string& address) = 0;
};

class SimulatedWorkspace final : public Workspace {
public:
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override { return frontmost; }
    bool readFrontmostApplicationBundleIdentifier(std::string& into) const override {
        if (!frontmost) return false;
        into.assign(*frontmost);
        return true;
    }
    std::vector<RunningApplication> runningApplications() const override {
        ++runningScans;
        return running;
    }
    std::vector<std::string> runningProgramNames() const override {
        std::vector<std::string> names = otherPrograms;
        for (const auto& app : running) names.push_back(app.localizedName);
        return names;
    }
    std::vector<InstalledApplication> installedApplications() const override { return installed; }
    bool openAddress(const std::string& address) override {
        openedAddresses.push_back(address);
        return openSucceeds;
    }

    std::optional<std::string> frontmost;
    std::vector<RunningApplication> running;
    // Programs of processes that are no application of the user's (system services).
    std::vector<std::string> otherPrograms;
    std::vector<InstalledApplication> installed;
    std::vector<std::string> openedAddresses;
    bool openSucceeds = true;
    mutable int runningScans = 0;
};

}  // namespace platform
