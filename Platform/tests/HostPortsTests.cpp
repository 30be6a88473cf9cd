// The Linux hosts of the application's ports, run against folders made for the test.
#include "Platform/AccessTrust.h"
#include "Platform/HostWorkspace.h"
#include "Platform/LoginItems.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A fresh folder for each test, removed at its end.
class TempFolder : public ::testing::Test {
protected:
    // Creates missing parent folders; the temporary stream is flushed and closed at the end of the
    // statement, so the file is complete when the next line reads it.
    void write(const fs::path& path, const std::string& contents) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << contents;
    }
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::string read(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testkit::TemporaryFolder folder;
    // Declared after folder, so the folder exists before its path is taken.
    fs::path root{folder.path()};
};

}  // namespace

TEST(DesktopEntryExec, QuotesSoTheProgramPathIsOneArgument) {
    EXPECT_EQ(desktopEntryExecValue("/opt/orvane/Orvane"), "\"/opt/orvane/Orvane\"");
    // Spaces survive inside the quotes, and % is doubled so it is not read as a field code.
    EXPECT_EQ(desktopEntryExecValue("/home/a b/100%/Orvane"), "\"/home/a b/100%%/Orvane\"");
    // Inside a quoted argument, $, backquote, double quote and backslash are escaped with a
    // backslash, and the value is then escaped again as a string, so each of the first three gets
    // two backslashes and a backslash becomes four.
    EXPECT_EQ(desktopEntryExecValue("/x/$HOME`id`\"q\\"), "\"/x/\\\\$HOME\\\\`id\\\\`\\\\\"q\\\\\\\\\"");
    // Reading the quoted value back gives the last path component despite the space and the $.
    EXPECT_EQ(desktopEntryProgramName(desktopEntryExecValue("/home/a b/$x/Orvane")), "Orvane");
}

using HostLoginItemsTest = TempFolder;

TEST_F(HostLoginItemsTest, RegistersAnAutostartEntryAndReadsItBack) {
    auto executable = root / "bin dir" / "Orvane";
    write(executable, "");
    // The program sits in a folder with a space, and the autostart folder does not exist yet.
    HostLoginItems items((root / "autostart").string(), executable.string());
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

    // An empty result means success; a failure returns an error.
    EXPECT_FALSE(items.registerItem());
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    std::string entry = read(items.entryPath());
    EXPECT_NE(entry.find("Exec=\"" + executable.string() + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    // A single file in the folder shows that the write leaves no helper file behind.
    EXPECT_EQ(std::count_if(fs::directory_iterator(root / "autostart"), fs::directory_iterator(), [](auto&) { return true; }),
              1) << "no temporary file is left behind";

    EXPECT_FALSE(items.unregisterItem());
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
}

TEST_F(HostLoginItemsTest, HiddenEntryIsOffAndAMovedProgramIsNotFound) {
    auto executable = root / "Orvane";
    write(executable, "");
    HostLoginItems items((root / "autostart").string(), executable.string());
    // An entry marked Hidden=true counts as off even though it names this program.
    write(items.entryPath(), "[Desktop Entry]\nHidden=true\nExec=\"" + executable.string() + "\"\n");
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    // An entry that starts a program at another path is reported as notFound.
    write(items.entryPath(), "[Desktop Entry]\nExec=\"/old/place/Orvane\"\n");
    EXPECT_EQ(items.status(), LoginItemStatus::notFound);

    HostLoginItems missing((root / "autostart").string(), (root / "gone").string());
    EXPECT_EQ(missing.status(), LoginItemStatus::notFound);
    // Registering a program that does not exist is refused with a described error.
    auto error = missing.registerItem();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->localizedDescription.empty());
}

TEST_F(HostLoginItemsTest, TheEntryStartsTheInstalledProgramNeverTheBuildCopy) {
    // Writes a runnable script with owner rwx and read access for the group and others.
    auto program = [&](const fs::path& path) {
        write(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        return path.string();
    };
    const auto buildCopy = program(root / "build" / "Orvane" / "App" / "Orvane");
    const auto installed = program(root / "usr" / "bin" / "orvane");
    const auto prefixInstall = program(root / "opt" / "bin" / "orvane");
    fs::create_symlink(buildCopy, root / "link-to-build");
    const auto usrBin = (root / "usr" / "bin").string();
    const auto nowhere = (root / "empty").string();

    struct Case {
        const char* what;
        std::string running, searchPath, fallback, expected;
    };
    // A program other than the build copy starts itself; the build copy defers to the first match
    // on the search path, then to the fallback if it exists, and otherwise gets an empty result.
    const Case cases[] = {
        {"the installed program starts itself", installed, "", prefixInstall, installed},
        {"a copy installed elsewhere starts itself", prefixInstall, usrBin, "", prefixInstall},
        {"the build copy starts the one on PATH", buildCopy, nowhere + ":" + usrBin, prefixInstall, installed},
        {"the build copy, reached by a link", (root / "link-to-build").string(), usrBin, "", installed},
        {"the build copy, nothing on PATH: the install prefix's", buildCopy, nowhere, prefixInstall, prefixInstall},
        {"the build copy, nothing installed", buildCopy, nowhere, (root / "gone").string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Arguments are the running program, the build copy, the fallback and the search path.
        EXPECT_EQ(loginItemProgram(c.running, buildCopy, c.fallback, c.searchPath), c.expected);
    }

    // With nothing installed, no entry is written: one pointing into the build folder would
    // start a program that the next build replaces or a clean removes.
    HostLoginItems fromBuild((root / "autostart").string(), loginItemProgram(buildCopy, buildCopy, "", usrBin + "x"));
    EXPECT_EQ(fromBuild.status(), LoginItemStatus::notFound);
    auto error = fromBuild.registerItem();
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription.find("installed"), std::string::npos) << error->localizedDescription;
    EXPECT_FALSE(fs::exists(fromBuild.entryPath()));

    // An entry an earlier build copy wrote is not this program's: enabling writes it again.
    write(fromBuild.entryPath(), "[Desktop Entry]\nExec=" + desktopEntryExecValue(buildCopy) + "\n");
    HostLoginItems items((root / "autostart").string(), loginItemProgram(buildCopy, buildCopy, "", usrBin), "Orvane",
                         usrBin);
    // The stale entry does not start the resolved program, so it reads as notFound until
    // rewritten.
    EXPECT_EQ(items.status(), LoginItemStatus::notFound);
    EXPECT_FALSE(items.registerItem());
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    // The rewritten entry uses the bare name, because usrBin finds that very file.
    EXPECT_NE(read(items.entryPath()).find("\nExec=orvane\n"), std::string::npos) << read(items.entryPath());
}

TEST_F(HostLoginItemsTest, ExecNamesTheProgramBareOnlyWhenPathFindsThatVeryProgram) {
    auto program = [&](const fs::path& path, fs::perms mode = fs::perms::owner_all) {
        write(path, "#!/bin/sh\n");
        fs::permissions(path, mode);
        return path.string();
    };
    const auto installed = program(root / "usr" / "bin" / "orvane");
    program(root / "local" / "bin" / "orvane");
    // Owner read and write only: the file exists but cannot be run.
    program(root / "unrunnable" / "orvane", fs::perms::owner_read | fs::perms::owner_write);
    const auto spaced = program(root / "my apps" / "orvane app");
    const auto usrBin = (root / "usr" / "bin").string();
    const auto quoted = desktopEntryExecValue(installed);

    struct Case {
        const char* what;
        std::string program, searchPath, expected;
    };
    const Case cases[] = {
        {"found on PATH", installed, "/nonexistent:" + usrBin, "orvane"},
        {"a file PATH cannot run is passed over", installed, (root / "unrunnable").string() + ":" + usrBin, "orvane"},
        {"another orvane comes first on PATH", installed, (root / "local" / "bin").string() + ":" + usrBin, quoted},
        {"not on PATH", installed, (root / "local" / "bin").string(), quoted},
        {"empty PATH", installed, "", quoted},
        {"PATH through the working folder", installed, "::.:usr/bin", quoted},
        {"a name that needs quoting", spaced, (root / "my apps").string(), desktopEntryExecValue(spaced)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(autostartExecValue(c.program, c.searchPath), c.expected);
    }
    // The unrunnable file earlier on the path is skipped.
    EXPECT_EQ(findInSearchPath("orvane", (root / "unrunnable").string() + ":" + usrBin), installed);
    // A name containing a slash is not looked up on the search path.
    EXPECT_EQ(findInSearchPath("usr/bin/orvane", root.string()), "") << "a name, not a path";

    // Either form this program writes reads as enabled; a bare name that PATH no longer finds
    // starts nothing known.
    HostLoginItems items((root / "autostart").string(), installed, "Orvane", usrBin);
    write(items.entryPath(), "[Desktop Entry]\nExec=" + quoted + "\n");
    // The quoted full path reads as enabled.
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    write(items.entryPath(), "[Desktop Entry]\nExec=orvane\n");
    // So does the bare name, since usrBin still finds this program.
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    HostLoginItems elsewhere((root / "autostart").string(), installed, "Orvane", (root / "local" / "bin").string());
    // With a search path whose orvane is another file, the bare name starts something else and
    // reads as notFound.
    EXPECT_EQ(elsewhere.status(), LoginItemStatus::notFound);
}

TEST(KeyCapabilities, RecognisesKeyboardsByTheirLetterKeys) {
    // A full keyboard as the kernel prints it, a power button, and a mouse (buttons only).
    EXPECT_TRUE(keyCapabilitiesDescribeKeyboard(
        "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe"));
    EXPECT_FALSE(keyCapabilitiesDescribeKeyboard("10000000000000 0"));
    EXPECT_FALSE(keyCapabilitiesDescribeKeyboard("1f0000 0 0 0 0"));
    // Empty and non-hex text read as no keyboard rather than failing.
    EXPECT_FALSE(keyCapabilitiesDescribeKeyboard(""));
    EXPECT_FALSE(keyCapabilitiesDescribeKeyboard("zz"));
}

using HostAccessTrustTest = TempFolder;

TEST_F(HostAccessTrustTest, PostingNeedsWriteAccessAndReadingNeedsAnOpenableKeyboard) {
    auto uinput = root / "uinput";
    auto input = root / "input";
    auto sys = root / "sys";
    // Built on the uinput path, the input folder and the sys folder, none of which exist yet.
    HostAccessTrust trust(uinput.string(), input.string(), sys.string());
    EXPECT_FALSE(trust.isTrustedToPostEvents());
    EXPECT_FALSE(trust.canReadKeyboardDevices());

    write(uinput, "");
    // Once the uinput file exists and is writable, posting is allowed.
    EXPECT_TRUE(trust.isTrustedToPostEvents());

    write(input / "event3", "");
    // Each event device's key capabilities are read from sys/<name>/device/capabilities/key.
    write(sys / "event3" / "device" / "capabilities" / "key", "10000000000000 0\n");
    EXPECT_FALSE(trust.canReadKeyboardDevices()) << "a power button is no keyboard";
    write(input / "event4", "");
    write(sys / "event4" / "device" / "capabilities" / "key", "3803078f800d001 feffffdfffefffff fffffffffffffffe\n");
    // Counts entries in /proc/self/fd; the listing's own descriptor is included in both counts
    // alike.
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    auto before = openDescriptors();
    EXPECT_TRUE(trust.canReadKeyboardDevices());
    EXPECT_EQ(openDescriptors(), before) << "the probe leaves nothing open";
    // Root ignores permission bits, so the denial checks only run for other users.
    if (::geteuid() != 0) {
        fs::permissions(input / "event4", fs::perms::none);
        fs::permissions(uinput, fs::perms::owner_read);
        EXPECT_FALSE(trust.canReadKeyboardDevices());
        EXPECT_FALSE(trust.isTrustedToPostEvents());
    }
}

TEST(DesktopEntryProgram, FindsTheProgramAnExecStarts) {
    const std::pair<const char*, const char*> table[] = {
        {"firefox %u", "firefox"},
        {"/usr/bin/gnome-terminal", "gnome-terminal"},
        {"env GDK_BACKEND=x11 A=1 /opt/app/bin/app --flag", "app"},
        {"\"/opt/My App/run\" %F", "run"},
        {"", ""},
    };
    // Field codes, an env prefix with its assignments, folders and quotes are stripped to leave
    // the program's name.
    for (auto [exec, program] : table) EXPECT_EQ(desktopEntryProgramName(exec), program) << exec;
}

using HostWorkspaceTest = TempFolder;

TEST_F(HostWorkspaceTest, InstalledApplicationsAreTheVisibleDesktopEntries) {
    auto user = root / "user";
    auto system = root / "system";
    write(user / "org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\nExec=editor\n");
    write(system / "org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    write(system / "kde" / "konsole.desktop", "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");
    write(system / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=H\nNoDisplay=true\n");
    write(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=L\n");
    write(system / "action.desktop",
          "[Desktop Entry]\nType=Application\nName=Main\n[Desktop Action new]\nName=Other\n");

    // The process folder, the application folders in priority order, then the opener.
    HostWorkspace workspace(HostWorkspace::Locations{root.string(), {user.string(), system.string()}, "xdg-open"});
    auto apps = workspace.installedApplications();
    // The order of the results is not fixed, so they are sorted first.
    std::sort(apps.begin(), apps.end(), [](auto& a, auto& b) { return a.bundleIdentifier < b.bundleIdentifier; });
    // The NoDisplay entry and the Type=Link entry are left out, and the two Editor entries count
    // once.
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].bundleIdentifier, "action");
    // The name comes from the main group, not from the later action group.
    EXPECT_EQ(apps[0].name, "Main");
    // A subfolder's path joins its parts with '-' in the identifier.
    EXPECT_EQ(apps[1].bundleIdentifier, "kde-konsole");
    EXPECT_EQ(apps[2].bundleIdentifier, "org.example.Editor");
    EXPECT_EQ(apps[2].name, "My Editor") << "the user's own entry hides the system one";
}

TEST_F(HostWorkspaceTest, RunningApplicationsAreTheUsersProcessesNamedByTheirPrograms) {
    auto proc = root / "proc";
    auto apps = root / "apps";
    write(apps / "org.pqrs.Karabiner.desktop", "[Desktop Entry]\nType=Application\nName=K\nExec=/usr/bin/karabiner_grabber\n");
    fs::create_directories(proc / "101");
    // The exe link points at the program named in an entry's Exec, which gives the identifier.
    fs::create_symlink("/usr/bin/karabiner_grabber", proc / "101" / "exe");
    // The explicit length 20 keeps the embedded NULs; the name is the last part of the first
    // argument.
    write(proc / "202" / "cmdline", std::string("/usr/lib/helper\0--x\0", 20));
    fs::create_directories(proc / "2");  // a kernel thread: no program
    // A non-numeric folder is no process.
    fs::create_directories(proc / "self");

    HostWorkspace workspace(HostWorkspace::Locations{proc.string(), {apps.string()}, "xdg-open"});
    auto running = workspace.runningApplications();
    std::sort(running.begin(), running.end(), [](auto& a, auto& b) { return a.processIdentifier < b.processIdentifier; });
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0], (RunningApplication{"org.pqrs.Karabiner", "karabiner_grabber", 101}));
    EXPECT_EQ(running[1], (RunningApplication{"", "helper", 202}));
    // No frontmost application is reported.
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());
}

TEST(HostWorkspaceOpen, RefusesAddressesThatReadAsOptions) {
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {}, "/bin/true"});
    EXPECT_FALSE(workspace.openAddress(""));
    // An address starting with a dash is refused so the opener cannot read it as an option.
    EXPECT_FALSE(workspace.openAddress("--help"));
    // Shell characters are accepted because the address is handed over as one argument.
    EXPECT_TRUE(workspace.openAddress("https://example.invalid/a b;$(id)"));
    HostWorkspace noOpener(HostWorkspace::Locations{"/proc", {}, "/nonexistent/opener"});
    // An opener that cannot be started makes the call fail.
    EXPECT_FALSE(noOpener.openAddress("https://example.invalid"));
}

using HostWorkspaceOpenTest = TempFolder;

TEST_F(HostWorkspaceOpenTest, OpenerGetsTheAddressAsOneArgumentAndNoneOfOurDescriptors) {
    // The opener reports its one argument and what its descriptors point at through a FIFO.
    auto fifo = root / "report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opener = root / "opener";
    // The script prints its argument count and first argument, then the target of each of its own
    // descriptors, all into the FIFO.
    write(opener, "#!/bin/sh\n{ printf '%s\\n' \"$#:$1\"; for d in /proc/$$/fd/*; do readlink \"$d\"; done; } > \"" +
                      fifo.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    auto secret = root / "secret-device";
    write(secret, "");
    int inherited = ::open(secret.c_str(), O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(inherited, 0);
    // A non-blocking open of the read end succeeds before any writer exists, so the test does not
    // hang here.
    int report = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(report, 0);

    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {}, opener.string()});
    const std::string address = "https://example.invalid/a b;$(id) `id` *";
    // The inherited descriptor stays open until after the launch, so the opener could see it if it
    // leaked.
    ASSERT_TRUE(workspace.openAddress(address));
    ::close(inherited);

    std::string text;
    for (;;) {
        pollfd ready{report, POLLIN, 0};
        // Waits up to ten seconds at a time and stops on timeout or error.
        if (::poll(&ready, 1, 10'000) <= 0) break;
        char buffer[512];
        auto count = ::read(report, buffer, sizeof buffer);
        // Zero means the writer has closed its end.
        if (count <= 0) break;
        text.append(buffer, std::size_t(count));
    }
    ::close(report);
    // rfind at 0 tests for a prefix; "1:" shows exactly one argument, passed unchanged.
    EXPECT_EQ(text.rfind("1:" + address + "\n", 0), 0u) << text;
    // The secret file's path must not appear among the opener's descriptors.
    EXPECT_EQ(text.find(secret.string()), std::string::npos) << text;
}
