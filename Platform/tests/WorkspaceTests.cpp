/*
 * Tests that reading the frontmost application into a caller's buffer agrees with the
 * optional-returning read, both through the base class's own version and in the simulated
 * workspace, and that it reuses the buffer's storage. HostWorkspace is checked against temporary
 * folders: a fake proc folder for the names of running programs, and a folder of desktop entries
 * for matching a window's application id, class or process to an installed application. Each
 * temporary folder is removed at the end of its test.
 */
#include "Platform/HostWorkspace.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace platform;

// A workspace that offers only the optional-returning read, as an outside implementation may.
class OptionalOnlyWorkspace final : public Workspace {
public:
    // Overrides only the optional read, so readFrontmostApplicationBundleIdentifier comes from
    // Workspace itself.
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override { return frontmost; }
    std::vector<RunningApplication> runningApplications() const override { return {}; }
    std::vector<InstalledApplication> installedApplications() const override { return {}; }
    bool openAddress(const std::string&) override { return false; }
    std::optional<std::string> frontmost;
};

// Reads through the base class, as the engine does.
std::optional<std::string> readInto(const Workspace& workspace, std::string& buffer) {
    // Hands back a copy of the buffer only when the read reports something in front.
    if (!workspace.readFrontmostApplicationBundleIdentifier(buffer)) return std::nullopt;
    return buffer;
}

TEST(Workspace, ReadingTheFrontmostApplicationIntoABufferAgreesWithTheOptionalRead) {
    SimulatedWorkspace simulated;
    OptionalOnlyWorkspace fallback;
    for (Workspace* workspace : {static_cast<Workspace*>(&simulated), static_cast<Workspace*>(&fallback)}) {
        std::string buffer = "org.example.Previous";
        // Both are cleared on each pass, since the pass before left "a.b" in front.
        simulated.frontmost.reset();
        fallback.frontmost.reset();
        // Nothing in front: false, and the buffer is left as it was.
        EXPECT_FALSE(readInto(*workspace, buffer));
        EXPECT_EQ(buffer, "org.example.Previous");

        // A long identifier, then a short one: the short read must replace the whole buffer rather
        // than leave the longer one's tail.
        simulated.frontmost = fallback.frontmost = "org.example.AVeryLongEditorIdentifier";
        EXPECT_EQ(readInto(*workspace, buffer), workspace->frontmostApplicationBundleIdentifier());
        simulated.frontmost = fallback.frontmost = "a.b";
        EXPECT_EQ(readInto(*workspace, buffer), std::optional<std::string>("a.b"));
    }
}

TEST(Workspace, ReadingIntoAGrownBufferKeepsItsStorage) {
    SimulatedWorkspace workspace;
    std::string buffer;
    // The reserved capacity exceeds the identifier's length, so an assignment into the buffer fits
    // without reallocating and data() stays put.
    buffer.reserve(256);
    const char* storage = buffer.data();
    workspace.frontmost = "org.example.AnIdentifierLongerThanTheSmallStringBuffer";
    ASSERT_TRUE(workspace.readFrontmostApplicationBundleIdentifier(buffer));
    EXPECT_EQ(buffer, *workspace.frontmost);
    EXPECT_EQ(buffer.data(), storage);
}

TEST(HostWorkspace, ProgramNamesCoverEveryProcessWhateverItsOwner) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/orvane-proc-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    fs::path proc = pattern;
    // Process 10 has a readable program link and process 20 only a command line; neither 2 nor
    // self yields any name.
    fs::create_directories(proc / "10");
    fs::create_symlink("/usr/bin/keyd", proc / "10" / "exe");
    // A root process: its program link cannot be read, its command line can.
    fs::create_directories(proc / "20");
    // The explicit length keeps the embedded NULs; its 25 characters hold the path, a NUL and the
    // start of the next argument, and only the path's last part is expected.
    std::ofstream(proc / "20" / "cmdline") << std::string("/usr/local/bin/kanata\0--cfg\0x", 25);
    fs::create_directories(proc / "2");  // a kernel thread
    fs::create_directories(proc / "self");

    HostWorkspace workspace(HostWorkspace::Locations{proc.string(), {}, "xdg-open"});
    auto names = workspace.runningProgramNames();
    // Sorted because the order in which the proc folder is listed is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kanata", "keyd"}));
    fs::remove_all(proc);
}

// What a compositor says of a window, matched to the installed applications the Rules tab lists.
TEST(HostWorkspace, AWindowsApplicationIdNamesTheInstalledApplication) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/orvane-apps-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    fs::path apps = pattern;
    // Each entry gets its own file name as Name, followed by the keys given.
    auto write = [&](const std::string& file, const std::string& keys) {
        std::ofstream(apps / file) << "[Desktop Entry]\nType=Application\nName=" << file << "\n" << keys;
    };
    write("org.gnome.TextEditor.desktop", "Exec=gnome-text-editor\n");
    write("firefox-esr.desktop", "Exec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=firefox-esr\n");
    write("code.desktop", "Exec=/usr/share/code/code\nStartupWMClass=Code\n");
    write("probe-gamma.desktop", "Exec=probegamma\nStartupWMClass=ProbeGamma\n");
    // Its class matches "probegamma" exactly, while probe-gamma's class matches it only in another
    // case.
    write("probegamma-help.desktop", "Exec=probegamma-help\nStartupWMClass=probegamma\n");
    // Written in the other order: which of two alike wins must not follow the file system's.
    write("zeta-b.desktop", "Exec=zeta-b\nStartupWMClass=Zeta\n");
    write("zeta-a.desktop", "Exec=zeta-a\nStartupWMClass=ZETA\n");
    write("foot.desktop", "Exec=foot\n");
    write("Footclient.desktop", "Exec=footclient\n");
    // The running test program's own path, so a window whose process is this one resolves to
    // "tests".
    auto ownProgram = fs::read_symlink("/proc/self/exe");
    write("tests.desktop", "Exec=" + ownProgram.string() + "\n");
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {apps.string()}, "xdg-open"});

    struct Case {
        const char* name;
        WindowIdentity window;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"app id is the desktop-file id", {.applicationId = "org.gnome.TextEditor"}, "org.gnome.TextEditor"},
        {"with .desktop, as KWin and the Shell give it", {.applicationId = "org.gnome.TextEditor.desktop"}, "org.gnome.TextEditor"},
        {"as written before any case", {.applicationId = "Footclient"}, "Footclient"},
        {"in another case", {.applicationId = "ORG.GNOME.TEXTEDITOR"}, "org.gnome.TextEditor"},
        {"app id is the startup class", {.applicationId = "Code"}, "code"},
        {"startup class, with .desktop", {.applicationId = "firefox-esr.desktop"}, "firefox-esr"},
        {"unknown app id, class known", {.className = "Code", .applicationId = "electron"}, "code"},
        {"the class in lower case, as KWin gives an X11 window's", {.className = "code"}, "code"},
        {"an exact startup class before one in another case", {.className = "probegamma"}, "probegamma-help"},
        {"the startup class in another case", {.instanceName = "x", .className = "PROBEGAMMA"}, "probe-gamma"},
        {"of two alike in another case, the first by ID", {.className = "zeta"}, "zeta-a"},
        {"unknown app id, the window's program", {.processIdentifier = int(::getpid()), .applicationId = "x"}, "tests"},
        {"nothing matches", {.processIdentifier = 0, .applicationId = "org.example.Missing"}, std::nullopt},
        {"only .desktop", {.applicationId = ".desktop"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workspace.applicationIdentifier(c.window), c.expected);
    }
    // Which wins among alike is the same on every machine: a folder is read in the order of IDs.
    std::vector<std::string> read;
    for (const auto& application : workspace.installedApplications()) read.push_back(application.bundleIdentifier);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end())) << ::testing::PrintToString(read);
    fs::remove_all(apps);
}

// Built with no frontmost source, the read reports nothing and leaves the buffer as it was.
TEST(HostWorkspace, KnowsNoFrontmostApplicationThroughEitherRead) {
    HostWorkspace workspace;
    std::string buffer = "kept";
    EXPECT_FALSE(workspace.readFrontmostApplicationBundleIdentifier(buffer));
    EXPECT_EQ(buffer, "kept");
}

}  // namespace
