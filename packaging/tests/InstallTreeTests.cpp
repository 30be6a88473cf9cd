// The tree `cmake --install` lays down under /usr, installed into a scratch folder: every file in
// place and nothing else, the desktop's and systemd's own validators clean on it, and launch at
// login pointing at the installed program.
#include "Platform/DesktopFrontmostApplication.h"
#include "Platform/LoginItems.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testkit::fileText;

namespace {

constexpr bool kInputServiceBuilt = ORVANE_INPUT_SERVICE_BUILT;
const std::vector<std::string> kLibinputQuirks{ORVANE_LIBINPUT_QUIRK_FILES};
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
const std::string kAppId = "com.plexwyn.Orvane";

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool toolExists(const std::string& tool) { return run("command -v " + shellQuoted(tool)).exitCode == 0; }

// The lines of `text` that `keep` accepts.
template <class Keep>
std::string linesWhere(const std::string& text, Keep keep) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && keep(line)) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

// Width and height from a PNG's header; zero when it is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
    std::string bytes = fileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return {word(16), word(20)};
}

class InstalledTree : public ::testing::Test {
protected:
    // Installed once per process; each check reads the same tree. Naming the component (every
    // rule's) leaves the build's install_manifest.txt to the last real install, whose files it
    // lists for removal.
    static void SetUpTestSuite() {
        scratch_ = new testkit::TemporaryFolder;
        root_ = scratch_->file("root");
        installOutput_ = new CommandResult(run("DESTDIR=" + shellQuoted(root_) + " " + shellQuoted(ORVANE_CMAKE_COMMAND) +
                                               " --install " + shellQuoted(ORVANE_BUILD_DIR) +
                                               " --prefix /usr --component Unspecified"));
    }
    static void TearDownTestSuite() {
        delete installOutput_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_EQ(installOutput_->exitCode, 0) << installOutput_->output;
    }

    static std::string installed(const std::string& path) { return root_ + "/usr/" + path; }
    static std::string unitPath(const std::string& name) { return installed("lib/systemd/system/" + name); }
    // The units as systemd reads them, with the service's program looked for in the scratch tree.
    static std::string unitsForVerifying(const std::string& folder) {
        fs::create_directories(folder);
        std::string service = fileText(unitPath("orvane-input.service"));
        std::string exec = "ExecStart=/usr/" ORVANE_LIBEXECDIR "/orvane-input\n";
        if (auto at = service.find(exec); at != std::string::npos) {
            service.replace(at, exec.size(), "ExecStart=" + installed(ORVANE_LIBEXECDIR "/orvane-input") + "\n");
        }
        std::ofstream(folder + "/orvane-input.service") << service;
        fs::copy_file(unitPath("orvane-input.socket"), folder + "/orvane-input.socket");
        return folder;
    }
    // Why systemd-analyze cannot check units here, or nothing when it can.
    static std::string systemdAnalyzeUnavailable(const std::string& command, const std::string& folder) {
        if (!toolExists("systemd-analyze")) return "systemd-analyze is not installed (scripts/setup.sh installs it)";
        fs::create_directories(folder);
        std::ofstream(folder + "/orvane-probe.service") << "[Service]\nExecStart=/bin/true\n";
        auto probe = run("systemd-analyze " + command + " " + shellQuoted(folder + "/orvane-probe.service"));
        if (probe.exitCode != 0) return "systemd-analyze " + command + " cannot run here: " + probe.output;
        return {};
    }

    static inline testkit::TemporaryFolder* scratch_ = nullptr;
    static inline std::string root_;
    static inline CommandResult* installOutput_ = nullptr;
    testkit::TemporaryFolder work_;
};

TEST_F(InstalledTree, HoldsEveryFileInPlaceAndNothingElse) {
    struct Expected {
        std::string path;
        fs::perms mode;
    };
    const auto program = fs::perms(0755);
    const auto data = fs::perms(0644);
    std::vector<Expected> expected{
        {ORVANE_BINDIR "/orvane", program},
        {ORVANE_DATADIR "/applications/" + kAppId + ".desktop", data},
        {ORVANE_DATADIR "/metainfo/" + kAppId + ".metainfo.xml", data},
        {ORVANE_DATADIR "/icons/hicolor/scalable/apps/" + kAppId + ".svg", data},
        {"lib/systemd/system/orvane-input.service", data},
        {"lib/systemd/system/orvane-input.socket", data},
        {"lib/sysusers.d/orvane-input.conf", data},
        {"lib/tmpfiles.d/orvane-input.conf", data},
        {"lib/udev/rules.d/70-orvane-uinput.rules", data},
        {ORVANE_DATADIR "/polkit-1/actions/" + kAppId + ".policy", data},
        {ORVANE_DATADIR "/doc/orvane/copyright", data},
        {ORVANE_DATADIR "/doc/orvane/changelog.gz", data},
        {ORVANE_MANDIR "/man1/orvane.1.gz", data},
    };
    for (const char* extension : {"orvane-frontmost@plexwyn.com", "orvane-frontmost-legacy@plexwyn.com"})
        for (const char* file : {"metadata.json", "extension.js"})
            expected.push_back({ORVANE_DATADIR "/gnome-shell/extensions/" + std::string(extension) + "/" + file, data});
    if (kInputServiceBuilt) {
        expected.push_back({ORVANE_LIBEXECDIR "/orvane-input", program});
        expected.push_back({ORVANE_MANDIR "/man8/orvane-input.8.gz", data});
    }
    for (const auto& quirk : kLibinputQuirks) expected.push_back({ORVANE_DATADIR "/libinput/" + quirk, data});
    for (int size : kIconSizes) {
        auto folder = std::to_string(size) + "x" + std::to_string(size);
        expected.push_back({ORVANE_DATADIR "/icons/hicolor/" + folder + "/apps/" + kAppId + ".png", data});
    }

    std::set<std::string> wanted;
    for (const auto& file : expected) {
        SCOPED_TRACE(file.path);
        wanted.insert(installed(file.path));
        struct stat info {};
        ASSERT_EQ(::lstat(installed(file.path).c_str(), &info), 0) << "missing";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(fs::perms(info.st_mode & 07777), file.mode);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (!entry.is_directory()) {
            EXPECT_TRUE(wanted.count(entry.path().string())) << "unexpected " << entry.path();
        }
    }

    EXPECT_EQ(fileText(installed(ORVANE_BINDIR "/orvane")), fileText(ORVANE_BUILD_TREE_PROGRAM))
        << "the installed program is the one built";
    for (int size : kIconSizes) {
        auto folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(pngSize(installed(ORVANE_DATADIR "/icons/hicolor/" + folder + "/apps/" + kAppId + ".png")),
                  std::make_pair(size, size)) << folder;
    }
}

// The service asks polkit about another user's process: polkit answers such a question only
// from the action's owner, and the user answers for themselves, and only in the active session.
TEST_F(InstalledTree, ThePolkitActionIsTheOneTheServiceAsksAboutAndOnlyItsUserMayAsk) {
    auto policy = fileText(installed(ORVANE_DATADIR "/polkit-1/actions/" + kAppId + ".policy"));
    EXPECT_NE(policy.find(R"(<action id="com.plexwyn.Orvane.record-keys">)"), std::string::npos) << policy;
    EXPECT_NE(policy.find(R"(<annotate key="org.freedesktop.policykit.owner">unix-user:orvane-input</annotate>)"),
              std::string::npos);
    EXPECT_NE(policy.find("<allow_any>no</allow_any>"), std::string::npos);
    EXPECT_NE(policy.find("<allow_inactive>no</allow_inactive>"), std::string::npos);
    EXPECT_NE(policy.find("<allow_active>auth_self_keep</allow_active>"), std::string::npos);
}

// The Shell loads an extension only from a folder named by its uuid, and only for the versions
// its metadata lists: the app asks for the one that fits the running Shell, so each version
// has exactly one, in the format that version reads.
TEST_F(InstalledTree, EachShellVersionHasOneExtensionInItsFormat) {
    std::map<std::string, std::string> byVersion;
    for (const char* uuid : {platform::GnomeShellFrontmostApplication::kExtension,
                             platform::GnomeShellFrontmostApplication::kLegacyExtension}) {
        SCOPED_TRACE(uuid);
        auto folder = installed(ORVANE_DATADIR "/gnome-shell/extensions/" + std::string(uuid));
        auto metadata = nlohmann::json::parse(fileText(folder + "/metadata.json"), nullptr, false);
        ASSERT_FALSE(metadata.is_discarded());
        EXPECT_EQ(metadata.value("uuid", ""), uuid);
        for (const auto& version : metadata.at("shell-version")) {
            auto text = version.get<std::string>();
            EXPECT_TRUE(byVersion.emplace(text, uuid).second) << text << " twice";
            bool modules = std::stoi(text) >= 45;
            EXPECT_EQ(modules, std::string(uuid) == platform::GnomeShellFrontmostApplication::kExtension) << text;
        }
        auto script = fileText(folder + "/extension.js");
        bool isModule = script.find("\nexport default class") != std::string::npos;
        EXPECT_EQ(isModule, std::string(uuid) == platform::GnomeShellFrontmostApplication::kExtension);
        EXPECT_EQ(isModule, script.find("\nfunction init()") == std::string::npos);
        EXPECT_NE(script.find(platform::kFrontmostObjectPath), std::string::npos);
        EXPECT_NE(script.find(platform::kFrontmostInterface), std::string::npos);
    }
    EXPECT_EQ(byVersion.begin()->first, "43") << "Debian 12's Shell";
}

// An installed program knows nothing of the folder it was built in: no path of the build or the
// source tree is in any installed file, the programs included. A program's debug information is
// left out of the look, whatever the build type: a package moves it to a debug package (and a
// build with it names the folders moc's includes climb through).
TEST_F(InstalledTree, NoInstalledFileNamesTheBuildOrTheSourceTree) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitized build names its sources in its reports, and no package is made from one";
#endif
    const std::string build = ORVANE_BUILD_DIR;
    const std::string source = ORVANE_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (!entry.is_regular_file()) continue;
        std::string text = fileText(entry.path().string());
        if (text.rfind("\x7f" "ELF", 0) == 0) {
            const std::string stripped = scratch_->file("without-debug");
            ASSERT_EQ(run("strip --strip-debug -o " + shellQuoted(stripped) + " " + shellQuoted(entry.path().string())).exitCode, 0);
            text = fileText(stripped);
        }
        EXPECT_EQ(text.find(build), std::string::npos) << entry.path() << " names " << build;
        EXPECT_EQ(text.find(source + "/"), std::string::npos) << entry.path() << " names " << source;
    }
}

TEST_F(InstalledTree, TheLauncherStartsTheInstalledProgramWithItsIcon) {
    std::string entry = fileText(installed(ORVANE_DATADIR "/applications/" + kAppId + ".desktop"));
    EXPECT_NE(entry.find("\nExec=orvane\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + kAppId + "\n"), std::string::npos) << entry;
    // What a session with the prefix on PATH runs by that name.
    EXPECT_TRUE(fs::equivalent(platform::findInSearchPath("orvane", installed(ORVANE_BINDIR)),
                               installed(ORVANE_BINDIR "/orvane")));

    std::string service = fileText(unitPath("orvane-input.service"));
    EXPECT_NE(service.find("\nExecStart=/usr/" ORVANE_LIBEXECDIR "/orvane-input\n"), std::string::npos)
        << "the unit names the program where this install put it:\n" << service;
}

TEST_F(InstalledTree, DesktopEntryIsValid) {
    if (!toolExists("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup.sh installs desktop-file-utils)";
    }
    auto result = run("desktop-file-validate " + shellQuoted(installed(ORVANE_DATADIR "/applications/" + kAppId + ".desktop")));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

TEST_F(InstalledTree, AppStreamMetadataIsValidWithItsLauncherAndIcon) {
    if (!toolExists("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed (scripts/setup.sh installs appstream)";
    auto file = run("appstreamcli validate --no-net --strict " +
                    shellQuoted(installed(ORVANE_DATADIR "/metainfo/" + kAppId + ".metainfo.xml")));
    EXPECT_EQ(file.exitCode, 0) << file.output;
    // The whole tree: the launcher the metadata names and its icon are found beside it.
    auto tree = run("appstreamcli validate-tree --no-net --strict " + shellQuoted(root_));
    EXPECT_EQ(tree.exitCode, 0) << tree.output;
}

TEST_F(InstalledTree, SystemdUnitsVerifyClean) {
    if (auto why = systemdAnalyzeUnavailable("verify", work_.file("probe")); !why.empty()) GTEST_SKIP() << why;
    auto folder = unitsForVerifying(work_.file("units"));
    // The manual page the units name is in the scratch tree, where man does not look.
    auto result = run("systemd-analyze verify --man=no " + shellQuoted(folder + "/orvane-input.socket") + " " +
                      shellQuoted(folder + "/orvane-input.service"));
    for (const auto& unit : {"orvane-input.socket", "orvane-input.service"}) {
        EXPECT_NE(fileText(unitPath(unit)).find("\nDocumentation=man:orvane-input(8)\n"), std::string::npos) << unit;
    }
    EXPECT_TRUE(fs::is_regular_file(installed(ORVANE_MANDIR "/man8/orvane-input.8.gz"))) << "the page they name";
    std::string complaints = result.output;
    if (!kInputServiceBuilt) {
        // Until the input service is built, its program is the one thing missing.
        std::string missing = installed(ORVANE_LIBEXECDIR "/orvane-input");
        complaints = linesWhere(result.output, [&](const std::string& line) {
            return line.find("Command " + missing + " is not executable") == std::string::npos;
        });
    } else {
        EXPECT_EQ(result.exitCode, 0);
    }
    EXPECT_EQ(complaints, "") << result.output;
}

TEST_F(InstalledTree, InputServiceExposureIsAtMostOne) {
    if (auto why = systemdAnalyzeUnavailable("security --offline=yes", work_.file("probe")); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto result = run("systemd-analyze security --offline=yes --no-pager " + shellQuoted(unitPath("orvane-input.service")));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.output, match, std::regex("Overall exposure level for orvane-input\\.service: ([0-9.]+)")))
        << result.output;
    EXPECT_LE(std::stod(match[1].str()), 1.0) << result.output;
}

TEST_F(InstalledTree, ServiceUserAndSocketFolderComeOutAsTheServiceNeeds) {
    if (!toolExists("systemd-sysusers") || !toolExists("systemd-tmpfiles")) {
        GTEST_SKIP() << "systemd-sysusers or systemd-tmpfiles is not installed (scripts/setup.sh installs systemd)";
    }
    // Applied to a scratch root, as the package's scripts apply them to the system.
    auto system = work_.file("system");
    fs::create_directories(system + "/etc");
    auto users = run("systemd-sysusers --root=" + shellQuoted(system) + " " + shellQuoted(installed("lib/sysusers.d/orvane-input.conf")));
    ASSERT_EQ(users.exitCode, 0) << users.output;
    std::string passwd = fileText(system + "/etc/passwd");
    std::smatch user;
    ASSERT_TRUE(std::regex_search(passwd, user, std::regex("(^|\n)orvane-input:x:([0-9]+):([0-9]+):[^:\n]*:([^:\n]*):([^:\n]*)\n")))
        << passwd;
    EXPECT_LT(std::stoi(user[2].str()), 1000) << "a system user";
    EXPECT_NE(user[5].str().find("nologin"), std::string::npos) << "no login shell";
    std::string group = fileText(system + "/etc/group");
    // The input group is systemd's and udev's to make, not this package's.
    EXPECT_FALSE(std::regex_search(group, std::regex("(^|\n)input:x:[0-9]+:"))) << group;
    EXPECT_TRUE(std::regex_search(group, std::regex("(^|\n)orvane-input:x:" + user[3].str() + ":"))) << group;

    auto folders = run("systemd-tmpfiles --root=" + shellQuoted(system) + " --create " +
                       shellQuoted(installed("lib/tmpfiles.d/orvane-input.conf")));
    // Only root can give the folder to root; anyone else gets the folder and that complaint.
    if (::geteuid() == 0) {
        EXPECT_EQ(folders.exitCode, 0) << folders.output;
    }
    struct stat info {};
    ASSERT_EQ(::stat((system + "/run/orvane").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(InstalledTree, LaunchAtLoginStartsTheInstalledProgram) {
    const std::string program = installed(ORVANE_BINDIR "/orvane");
    const std::string onPath = installed(ORVANE_BINDIR) + ":/usr/bin:/bin";
    auto execOf = [](const platform::HostLoginItems& items) {
        std::smatch exec;
        std::string entry = fileText(items.entryPath());
        return std::regex_search(entry, exec, std::regex("\nExec=([^\n]*)\n")) ? exec[1].str() : std::string();
    };
    struct Case {
        const char* what;
        std::string running, searchPath, exec;
    };
    const Case cases[] = {
        {"installed, on PATH", program, onPath, "orvane"},
        {"installed, off PATH", program, "/usr/bin:/bin", platform::desktopEntryExecValue(program)},
        {"the build copy, the install on PATH", ORVANE_BUILD_TREE_PROGRAM, onPath, "orvane"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto autostart = work_.file("autostart" + std::to_string(index++));
        platform::HostLoginItems items(
            autostart, platform::loginItemProgram(c.running, ORVANE_BUILD_TREE_PROGRAM, "", c.searchPath), "Orvane",
            c.searchPath);
        ASSERT_FALSE(items.registerItem());
        EXPECT_EQ(items.status(), platform::LoginItemStatus::enabled);
        EXPECT_EQ(execOf(items), c.exec);
        if (c.exec == "orvane") {
            EXPECT_TRUE(fs::equivalent(platform::findInSearchPath("orvane", c.searchPath), program));
        }
        if (toolExists("desktop-file-validate")) {
            auto valid = run("desktop-file-validate " + shellQuoted(items.entryPath()));
            EXPECT_EQ(valid.output, "") << "the autostart entry is a valid desktop entry";
        }
    }
}

}  // namespace
