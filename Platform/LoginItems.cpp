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

HostLoginItems::HostLoginItems(std::string autostartDirectory, std::string executablePath, UnifiedLog& log,
                               std::string applicationName)
    : directory_(std::move(autostartDirectory)),
      executable_(std::move(executablePath)),
      name_(std::move(applicationName)),
      log_(&log) {}

HostLoginItems::HostLoginItems(std::string autostartDirectory, std::string executablePath, std::string applicationName)
    : directory_(std::move(autostartDirectory)), executable_(std::move(executablePath)), name_(std::move(applicationName)) {}

std::optional<std::string> HostLoginItems::entryText() const {
    // Never blocks: a FIFO planted at the entry's path would otherwise hang the start-up.
    auto file = readRegularFile(entryPath(), kMaxEntryBytes);
    if (file.status == FileRead::Status::read) return std::move(file.text);
    if (file.status != FileRead::Status::missing && log_ && !reportedOddEntry_) {
        reportedOddEntry_ = true;
        log_->write("com.plexwyn.Orvane", "LoginItems", LogLevel::error,
                    "Autostart entry " + entryPath() + " is left alone: " + file.error + ".");
    }
    return std::nullopt;
}

std::string HostLoginItems::defaultAutostartDirectory() {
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
    if (entryValue(*contents, "Exec") != desktopEntryExecValue(executable_)) return LoginItemStatus::notFound;
    return LoginItemStatus::enabled;
}

std::optional<LoginItemError> HostLoginItems::registerItem() {
    std::error_code error;
    if (executable_.empty() || !fs::exists(executable_, error)) {
        return LoginItemError{"The application could not be found at its expected location."};
    }
    fs::create_directories(directory_, error);
    if (error) return errorFrom("Could not create the autostart folder", error);

    std::string contents = "[Desktop Entry]\nType=Application\nName=" + name_ + "\nExec=" +
                           desktopEntryExecValue(executable_) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    // Replaced atomically, so a crash never leaves half an entry.
    removeStaleTemporaryFiles(entryPath());
    std::string reason;
    if (!writeFileAtomically(entryPath(), contents, 0644, &reason)) {
        if (log_) log_->write("com.plexwyn.Orvane", "LoginItems", LogLevel::error, reason);
        return LoginItemError{"Could not write the autostart entry."};
    }
    return std::nullopt;
}

std::optional<LoginItemError> HostLoginItems::unregisterItem() {
    std::error_code error;
    fs::remove(entryPath(), error);
    if (error) return errorFrom("Could not remove the autostart entry", error);
    return std::nullopt;
}

}  // namespace platform
