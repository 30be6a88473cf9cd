/*
 * Answers workspace questions on a Linux desktop from XDG desktop entries and the proc folder.
 * visibleEntries reads the application folders, where the first folder that has a given ID wins.
 * installedApplications, runningApplications and the window index are all built from its result.
 * windowIndex caches lookup maps and rebuilds them whenever any folder's modification time differs
 * from the stored one. applicationIdentifier tries those maps in a fixed order and, as a last
 * step, checks the program of the window's process. openAddress spawns the opener with only the
 * standard descriptors left open, and a detached thread reaps the child.
 */
#include "Platform/HostWorkspace.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed unchanged to the spawned opener.
extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(const std::string& text) {
    // Carriage returns are trimmed too, so files with CRLF line ends parse like LF ones; a line of
    // only blanks becomes empty.
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string baseName(const std::string& path) {
    auto slash = path.rfind('/');
    // "/usr/bin/firefox" gives "firefox"; a string without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Splits an Exec= value into words by the desktop-entry quoting rules.
std::vector<std::string> execWords(const std::string& exec) {
    std::vector<std::string> words;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally, so "a \"b\"" yields
            // the word a "b".
            if (c == '\\' && i + 1 < exec.size()) current += exec[++i];
            else if (c == '"') quoted = false;
            else current += c;
        } else if (c == '"') {
            // Marking the word started here makes "" produce an empty word, and a quote inside a
            // word joins onto it: x"y z" gives "xy z".
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            // A run of blanks ends at most one word, so repeated spaces produce no empty words.
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    // Flushes the last word; an unclosed quote keeps everything after it in that word.
    if (inWord) words.push_back(current);
    return words;
}

struct VisibleEntry {
    InstalledApplication application;
    std::string program;
    std::string startupWMClass;
};

// The visible application entries; an earlier folder's entry hides a later one with the same ID.
// Within a folder they come in the order of their IDs, not the file system's: where two match a
// window alike (one class in two cases), the same one wins on every machine.
std::vector<VisibleEntry> visibleEntries(const std::vector<std::string>& directories) {
    std::vector<VisibleEntry> result;
    std::set<std::string> seen;
    for (const auto& directory : directories) {
        std::error_code error;
        std::map<std::string, fs::path> files;
        // Folders that cannot be read stop that folder's scan through the error code instead of
        // throwing; a missing folder contributes nothing.
        fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const auto& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // The ID is the path under the folder without its extension, with slashes turned into
            // dashes: "kde/foo.desktop" becomes "kde-foo".
            std::string id = fs::relative(path, directory, error).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            // emplace keeps the first path found when two files map to the same ID.
            files.emplace(std::move(id), path);
        }
        for (const auto& [id, path] : files) {
            // The ID is marked seen before the entry is checked. A Hidden or NoDisplay entry in an
            // earlier folder therefore still hides a visible one with the same ID later.
            if (!seen.insert(id).second) continue;
            DesktopEntry entry = parseDesktopEntry(readFile(path));
            // Only applications with a name that are neither Hidden nor NoDisplay are kept.
            if (entry.type != "Application" || entry.hidden || entry.noDisplay || entry.name.empty()) continue;
            result.push_back({InstalledApplication{id, entry.name, path.string()}, desktopEntryProgramName(entry.exec),
                              entry.startupWMClass});
        }
    }
    return result;
}

std::string asciiLowercased(std::string text) {
    for (auto& c : text) {
        // Only ASCII letters change; bytes of UTF-8 sequences pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

// When each application folder last changed (-1 for one that does not exist).
std::vector<std::int64_t> folderTimes(const std::vector<std::string>& directories) {
    std::vector<std::int64_t> times;
    for (const auto& directory : directories) {
        struct stat info {};
        // A nanosecond stamp. A folder that appears or disappears switches to or from -1, so the
        // vector changes and the index is rebuilt.
        times.push_back(::stat(directory.c_str(), &info) == 0
                            ? std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec
                            : -1);
    }
    return times;
}

std::string processProgram(const fs::path& processDir) {
    std::error_code error;
    // The exe link names the running binary. It cannot be read for other users' processes or for
    // kernel threads, and the command line is the fallback.
    auto exe = fs::read_symlink(processDir / "exe", error);
    if (!error) {
        std::string name = baseName(exe.string());
        const std::string deleted = " (deleted)";
        // A replaced binary's link ends in " (deleted)"; the suffix is cut only when something
        // precedes it.
        if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
        return name;
    }
    std::string cmdline = readFile(processDir / "cmdline");
    // The command line is NUL-separated, so this takes the first argument; with no NUL the whole
    // text is used. A kernel thread's empty command line yields "".
    return baseName(cmdline.substr(0, cmdline.find('\0')));
}

}  // namespace

// Reads only keys in the [Desktop Entry] group. A repeated key keeps its last value. Localized
// keys such as Name[de] never equal the plain key, and the two flags are set only by the exact
// value "true".
DesktopEntry parseDesktopEntry(const std::string& contents) {
    DesktopEntry entry;
    std::istringstream lines(contents);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header stops reading until [Desktop Entry] appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, equals));
        std::string value = trimmed(line.substr(equals + 1));
        if (key == "Type") entry.type = value;
        else if (key == "Name") entry.name = value;
        else if (key == "Exec") entry.exec = value;
        else if (key == "StartupWMClass") entry.startupWMClass = value;
        else if (key == "NoDisplay") entry.noDisplay = value == "true";
        else if (key == "Hidden") entry.hidden = value == "true";
    }
    return entry;
}

std::string desktopEntryProgramName(const std::string& exec) {
    // The string-value escapes first (a doubled backslash is one), then the quoting rules.
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        // Turns a doubled backslash into one; other backslashes are left for execWords to
        // interpret inside quotes.
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ++i;
        unescaped += exec[i];
    }
    auto words = execWords(unescaped);
    std::size_t index = 0;
    // For "env A=1 /usr/bin/firefox %u", env and then A=1 are skipped, leaving "firefox".
    if (index < words.size() && baseName(words[index]) == "env") {
        ++index;
        while (index < words.size() && words[index].find('=') != std::string::npos) ++index;
    }
    // An empty Exec value, or env followed only by assignments, yields an empty name.
    return index < words.size() ? baseName(words[index]) : std::string();
}

std::vector<std::string> HostWorkspace::defaultApplicationDirectories() {
    std::vector<std::string> directories;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The user's folder comes first, so through visibleEntries' first-wins rule it overrides
    // system entries. Relative XDG_DATA_HOME values are ignored and HOME is used instead.
    if (dataHome && dataHome[0] == '/') directories.push_back(std::string(dataHome) + "/applications");
    else if (home) directories.push_back(std::string(home) + "/.local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the standard pair; relative parts are dropped
    // below.
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::istringstream parts(dirs);
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (!part.empty() && part[0] == '/') directories.push_back(part + "/applications");
    }
    return directories;
}

std::vector<InstalledApplication> HostWorkspace::installedApplications() const {
    std::vector<InstalledApplication> result;
    // The folders are scanned again on every call; nothing is cached here.
    for (auto& entry : visibleEntries(locations_.applicationDirectories)) result.push_back(std::move(entry.application));
    return result;
}

std::optional<std::string> HostWorkspace::frontmostApplicationBundleIdentifier() const {
    if (!frontmost_) return std::nullopt;
    return frontmost_->frontmostApplication();
}

bool HostWorkspace::readFrontmostApplicationBundleIdentifier(std::string& into) const {
    if (!frontmost_) return false;
    // Writes into the caller's string only on success, reusing its storage; false covers both no
    // source and no frontmost application.
    const auto& identifier = frontmost_->frontmostApplication();
    if (!identifier) return false;
    into.assign(*identifier);
    return true;
}

const HostWorkspace::WindowIndex& HostWorkspace::windowIndex() const {
    auto times = folderTimes(locations_.applicationDirectories);
    // Every call stats each folder. The maps are rebuilt only when a time differs, including a
    // folder appearing or disappearing.
    if (windowIndex_ && windowIndex_->folderTimes == times) return *windowIndex_;
    WindowIndex index;
    index.folderTimes = std::move(times);
    for (const auto& entry : visibleEntries(locations_.applicationDirectories)) {
        const auto& id = entry.application.bundleIdentifier;
        // Mapping the ID to itself lets the exact-ID lookup use the same find helper as the other
        // maps.
        index.byIdentifier.emplace(id, id);
        if (!entry.startupWMClass.empty()) {
            // emplace keeps the first entry for a key, so visibleEntries' folder and ID order
            // decides which entry wins among those sharing a class.
            index.byStartupClass.emplace(entry.startupWMClass, id);
            index.byLowercaseStartupClass.emplace(asciiLowercased(entry.startupWMClass), id);
        }
        index.byLowercaseIdentifier.emplace(asciiLowercased(id), id);
        if (!entry.program.empty()) index.byProgram.emplace(entry.program, id);
    }
    windowIndex_ = std::move(index);
    return *windowIndex_;
}

std::optional<std::string> HostWorkspace::applicationIdentifier(const WindowIdentity& window) const {
    const auto& index = windowIndex();
    auto find = [](const std::map<std::string, std::string>& map, const std::string& key) -> const std::string* {
        // An empty key never matches, so a window missing a class or instance name skips that
        // step.
        if (key.empty()) return nullptr;
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    if (!window.applicationId.empty()) {
        std::string_view application = window.applicationId;
        // "org.foo.Bar.desktop" becomes "org.foo.Bar" before lookup.
        if (application.ends_with(".desktop")) application.remove_suffix(std::string_view(".desktop").size());
        std::string name(application);
        if (auto id = find(index.byIdentifier, name)) return *id;
        if (auto id = find(index.byLowercaseIdentifier, asciiLowercased(name))) return *id;
        if (auto id = find(index.byStartupClass, name)) return *id;
    }
    for (const auto* name : {&window.className, &window.instanceName}) {
        if (auto id = find(index.byStartupClass, *name)) return *id;
    }
    // KWin reports an X11 window's class in lower case ("probegamma" for ProbeGamma).
    for (const auto* name : {&window.className, &window.instanceName}) {
        if (auto id = find(index.byLowercaseStartupClass, asciiLowercased(*name))) return *id;
    }
    for (const auto* name : {&window.className, &window.instanceName}) {
        if (auto id = find(index.byLowercaseIdentifier, asciiLowercased(*name))) return *id;
    }
    // Reads the proc folder on each call that gets this far; the result is not cached.
    if (window.processIdentifier > 0) {
        auto program = processProgram(fs::path(locations_.procRoot) / std::to_string(window.processIdentifier));
        if (auto id = find(index.byProgram, program)) return *id;
    }
    return std::nullopt;
}

std::vector<RunningApplication> HostWorkspace::runningApplications() const {
    std::map<std::string, std::string> identifiers;  // desktop ID by the program it starts
    for (const auto& entry : visibleEntries(locations_.applicationDirectories)) {
        // emplace keeps the first entry's ID when several entries start the same program.
        if (!entry.program.empty()) identifiers.emplace(entry.program, entry.application.bundleIdentifier);
    }
    std::vector<RunningApplication> result;
    // Stepped with an error code: processes come and go while we read, and a failed step
    // ends the scan instead of throwing into the engine sync.
    std::error_code error;
    fs::directory_iterator processes(locations_.procRoot, error);
    for (; !error && processes != fs::directory_iterator(); processes.increment(error)) {
        const auto& entry = *processes;
        std::string pidText = entry.path().filename().string();
        // Only all-digit names under the proc folder are processes.
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat info {};
        // Keeps processes whose proc folder is owned by this process's real user.
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
        std::string program = processProgram(entry.path());
        if (program.empty()) continue;  // kernel threads have no program
        RunningApplication app;
        // The name holds only digits, checked above.
        app.processIdentifier = std::atoi(pidText.c_str());
        app.localizedName = program;
        if (auto it = identifiers.find(program); it != identifiers.end()) app.bundleIdentifier = it->second;
        result.push_back(std::move(app));
    }
    return result;
}

std::vector<std::string> HostWorkspace::runningProgramNames() const {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator processes(locations_.procRoot, error);
    for (; !error && processes != fs::directory_iterator(); processes.increment(error)) {
        std::string pidText = processes->path().filename().string();
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        // Another user's program link is closed to us; its command line is not.
        std::string program = processProgram(processes->path());
        if (!program.empty()) names.push_back(std::move(program));
    }
    return names;
}

bool HostWorkspace::openAddress(const std::string& address) {
    // A leading '-' would make the opener read the address as an option, and an embedded NUL
    // cannot pass through a C string argument.
    if (address.empty() || address[0] == '-' || address.find('\0') != std::string::npos) return false;
    std::vector<char*> argv = {const_cast<char*>(locations_.opener.c_str()), const_cast<char*>(address.c_str()),
                               nullptr};
    // The opener hands the address on to other programs: none of them may inherit our
    // descriptors (input devices among them), so everything past standard error is closed.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    // Closes every descriptor from 3 upward in the child before it runs.
    if (::posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    pid_t child = 0;
    // posix_spawnp searches PATH for the opener. Success means only that the opener started, not
    // that the address opened.
    int spawned = ::posix_spawnp(&child, locations_.opener.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // Reaped off the main loop so the opener never lingers as a zombie.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace platform
