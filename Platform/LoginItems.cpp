/*
 * Manages the per-user autostart desktop entry that starts the application at login. It decides
 * which copy of the program the entry launches, writes the entry atomically with an Exec value
 * that is either a bare name found on the search path or a quoted, escaped absolute path, reads
 * the entry back to report its status, and deletes it to unregister. HostLoginItems holds the
 * autostart folder, the chosen executable, the entry's name and the search path that both writing
 * and checking use.
 */
#include "Platform/LoginItems.h"

#include "Platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

LoginItemError errorFrom(const std::string& action, const std::error_code& error) {
    return LoginItemError{action + ": " + error.message()};
}

// Returns the text after "key=" on the first line that starts with it, in any section of the file;
// an absent key and an empty value both give an empty string. Example: for Hidden, the line
// "Hidden=true" gives "true".
std::string entryValue(const std::string& contents, const std::string& key) {
    std::string prefix = key + "=";
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        start = end + 1;
    }
    return {};
}

// Far above any desktop entry.
constexpr std::size_t kMaxEntryBytes = 1024 * 1024;

}  // namespace

// Example: /opt/a%b is quoted as "/opt/a%b" and then becomes "/opt/a%%b"; a single backslash in
// the path is escaped to two and then doubled to four.
std::string desktopEntryExecValue(const std::string& program) {
    // Inside double quotes, ", `, $ and \ take a backslash; then the string-value escape
    // doubles every backslash, and % becomes %% so no field code is read.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += "\\\\";
        else if (c == '%') value += "%%";
        else if (c == '\n') value += "\\n";
        else value += c;
    }
    return value;
}

namespace {

// The empty checks come first, so an empty path, such as a failed search-path lookup, is never
// passed to equivalent; an equivalent call that fails also counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, error) && !error;
}

// A name the Exec key can hold bare: no quoting, no field code, no option.
bool plainProgramName(const std::string& name) {
    // A leading '-' is refused so that the bare name could not be read as an option.
    if (name.empty() || name[0] == '-') return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '+';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

std::string findInSearchPath(const std::string& name, const std::string& searchPath) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::size_t start = 0;
    // Using <= lets a trailing colon give a final empty segment; empty and relative folders are
    // skipped rather than meaning the current directory, so "/usr/bin::bin:" looks only in
    // /usr/bin.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = (fs::path(folder) / name).string();
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string autostartExecValue(const std::string& program, const std::string& searchPath) {
    std::string name = fs::path(program).filename().string();
    // The bare name is used only when a search of the path for it lands on this very file;
    // otherwise the entry holds the full quoted path.
    if (plainProgramName(name) && sameFile(findInSearchPath(name, searchPath), program)) return name;
    return desktopEntryExecValue(program);
}

std::string loginItemProgram(const std::string& runningProgram, const std::string& buildTreeProgram,
                             const std::string& installedProgram, const std::string& searchPath,
                             const std::string& installedName) {
    // A program not running from the build tree, including an empty running path, is returned
    // unchanged. Only a build-tree copy is swapped for an installed one, looked for first on the
    // search path and then at installedProgram; the result is empty when neither exists.
    if (!sameFile(runningProgram, buildTreeProgram)) return runningProgram;
    if (auto onPath = findInSearchPath(installedName, searchPath); !onPath.empty()) return onPath;
    std::error_code error;
    if (!installedProgram.empty() && fs::is_regular_file(installedProgram, error)) return installedProgram;
    return {};
}

// Only the log's address is kept, so the log must outlive this object; the constructor below
// leaves log_ null, and then problems are returned but never logged.
HostLoginItems::HostLoginItems(std::string autostartDirectory, std::string executablePath, UnifiedLog& log,
                               std::string applicationName, std::string searchPath)
    : directory_(std::move(autostartDirectory)),
      executable_(std::move(executablePath)),
      name_(std::move(applicationName)),
      searchPath_(std::move(searchPath)),
      log_(&log) {}

HostLoginItems::HostLoginItems(std::string autostartDirectory, std::string executablePath, std::string applicationName,
                               std::string searchPath)
    : directory_(std::move(autostartDirectory)),
      executable_(std::move(executablePath)),
      name_(std::move(applicationName)),
      searchPath_(std::move(searchPath)) {}

HostLoginItems HostLoginItems::forApplication(const std::string& buildTreeProgram, const std::string& installedProgram,
                                              UnifiedLog& log) {
    // The search path is read once and used both to pick the program and to choose the Exec form,
    // so the two agree.
    const char* path = std::getenv("PATH");
    std::string searchPath = path ? path : "";
    return HostLoginItems(defaultAutostartDirectory(),
                          loginItemProgram(currentExecutablePath(), buildTreeProgram, installedProgram, searchPath), log,
                          "Orvane", searchPath);
}

std::optional<std::string> HostLoginItems::entryText() const {
    // Never blocks: a FIFO planted at the entry's path would otherwise hang the start-up.
    auto file = readRegularFile(entryPath(), kMaxEntryBytes);
    if (file.status == FileRead::Status::read) return std::move(file.text);
    // A missing entry is the ordinary unregistered case and is not logged; any other failure is
    // logged once per object, which is why reportedOddEntry_ can change inside this const method.
    if (file.status != FileRead::Status::missing && log_ && !reportedOddEntry_) {
        reportedOddEntry_ = true;
        log_->write("com.plexwyn.Orvane", "LoginItems", LogLevel::error,
                    "Autostart entry " + entryPath() + " is left alone: " + file.error + ".");
    }
    return std::nullopt;
}

std::string HostLoginItems::defaultAutostartDirectory() {
    // A relative or empty XDG_CONFIG_HOME is ignored; if HOME is also unset, the result is the
    // relative path .config/autostart.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && config[0] == '/') {
        return (fs::path(config) / "autostart").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home ? home : "") / ".config" / "autostart").string();
}

std::string HostLoginItems::currentExecutablePath() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string HostLoginItems::entryPath() const { return (fs::path(directory_) / (name_ + ".desktop")).string(); }

LoginItemStatus HostLoginItems::status() const {
    std::error_code error;
    if (executable_.empty() || !fs::exists(executable_, error)) return LoginItemStatus::notFound;
    auto contents = entryText();
    if (!contents) return LoginItemStatus::notRegistered;
    if (entryValue(*contents, "Hidden") == "true") return LoginItemStatus::notRegistered;
    // Either form this program writes starts it; an entry left by a copy elsewhere (a build
    // folder, an older install) does not.
    std::string exec = entryValue(*contents, "Exec");
    // Both forms are accepted, so an entry written with a bare name still matches if the search
    // path later changes and the bare form is no longer the one chosen.
    if (exec != desktopEntryExecValue(executable_) && exec != autostartExecValue(executable_, searchPath_)) {
        return LoginItemStatus::notFound;
    }
    return LoginItemStatus::enabled;
}

std::optional<LoginItemError> HostLoginItems::registerItem() {
    std::error_code error;
    if (executable_.empty()) return LoginItemError{"No installed copy of Orvane was found to start at login."};
    if (!fs::exists(executable_, error)) {
        return LoginItemError{"The application could not be found at its expected location."};
    }
    fs::create_directories(directory_, error);
    if (error) return errorFrom("Could not create the autostart folder", error);

    std::string contents = "[Desktop Entry]\nType=Application\nName=" + name_ + "\nExec=" +
                           autostartExecValue(executable_, searchPath_) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    // Replaced atomically, so a crash never leaves half an entry.
    removeStaleTemporaryFiles(entryPath());
    std::string reason;
    // Written with mode 0644; on failure the detailed reason goes to the log and the caller gets a
    // general message.
    if (!writeFileAtomically(entryPath(), contents, 0644, &reason)) {
        if (log_) log_->write("com.plexwyn.Orvane", "LoginItems", LogLevel::error, reason);
        return LoginItemError{"Could not write the autostart entry."};
    }
    return std::nullopt;
}

std::optional<LoginItemError> HostLoginItems::unregisterItem() {
    std::error_code error;
    // Removing an entry that does not exist sets no error, so unregistering twice succeeds.
    fs::remove(entryPath(), error);
    if (error) return errorFrom("Could not remove the autostart entry", error);
    return std::nullopt;
}

}  // namespace platform
