#pragma once

#include "Platform/UnifiedLog.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The login-item registration of the main application, by the values the system reports.
// A value outside the four named ones can arrive and must be tolerated by readers.
enum class LoginItemStatus : int { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

struct LoginItemError {
    std::string localizedDescription;
    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

// Launching the application when the user logs in.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual LoginItemStatus status() const = 0;
    // Nothing on success, else the reason the system gave.
    virtual std::optional<LoginItemError> registerItem() = 0;
    virtual std::optional<LoginItemError> unregisterItem() = 0;
};

class SimulatedLoginItems final : public LoginItems {
public:
    LoginItemStatus status() const override { return currentStatus; }
    std::optional<LoginItemError> registerItem() override {
        calls.push_back("register");
        if (registerError) return registerError;
        currentStatus = LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<LoginItemError> unregisterItem() override {
        calls.push_back("unregister");
        if (unregisterError) return unregisterError;
        currentStatus = LoginItemStatus::notRegistered;
        return std::nullopt;
    }

    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    std::optional<LoginItemError> registerError;
    std::optional<LoginItemError> unregisterError;
    std::vector<std::string> calls;
};

// Linux: an XDG autostart entry, <config home>/autostart/<name>.desktop, that starts the
// executable. An entry the user hid (Hidden=true) counts as not registered; an executable that
// no longer exists, or none at all (empty path), reads as not found, and so does an entry that
// starts another program.
class HostLoginItems final : public LoginItems {
public:
    // Something other than a regular file at the entry's path is left alone, reported once
    // in `log`. `searchPath` is the PATH under which the entry may name the executable bare.
    HostLoginItems(std::string autostartDirectory, std::string executablePath, UnifiedLog& log,
                   std::string applicationName = "Orvane", std::string searchPath = {});
    // As above, reporting nothing.
    HostLoginItems(std::string autostartDirectory, std::string executablePath, std::string applicationName = "Orvane",
                   std::string searchPath = {});

    // The application's own entry: it starts the installed program (see loginItemProgram), with
    // the process's PATH.
    static HostLoginItems forApplication(const std::string& buildTreeProgram, const std::string& installedProgram,
                                         UnifiedLog& log);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static std::string defaultAutostartDirectory();
    // The running program's own path.
    static std::string currentExecutablePath();

    LoginItemStatus status() const override;
    std::optional<LoginItemError> registerItem() override;
    std::optional<LoginItemError> unregisterItem() override;

    std::string entryPath() const;

private:
    // The entry's text; nothing when there is no entry or it is not a regular file.
    std::optional<std::string> entryText() const;

    std::string directory_;
    std::string executable_;
    std::string name_;
    std::string searchPath_;
    UnifiedLog* log_ = nullptr;
    mutable bool reportedOddEntry_ = false;
};

// The Exec= value that runs exactly `program`, quoted by the desktop-entry rules.
std::string desktopEntryExecValue(const std::string& program);

// The first executable file called `name` in the folders of `searchPath` (a PATH value; empty
// and relative folders are skipped, for a login session starts elsewhere); empty when none.
std::string findInSearchPath(const std::string& name, const std::string& searchPath);

// The Exec= value of an autostart entry that starts `program`: its bare file name when
// `searchPath` finds that very program by it, else its quoted absolute path.
std::string autostartExecValue(const std::string& program, const std::string& searchPath);

// The program launch at login starts, for the running one: itself, unless it is the copy in the
// build folder (every build replaces it, a clean build removes it); then the installed program,
// `installedName` on `searchPath`, else `installedProgram` when it exists. Empty when there is
// none.
std::string loginItemProgram(const std::string& runningProgram, const std::string& buildTreeProgram,
                             const std::string& installedProgram, const std::string& searchPath,
                             const std::string& installedName = "orvane");

}  // namespace platform
