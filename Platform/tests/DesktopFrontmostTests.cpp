// The KWin and GNOME Shell sources of the frontmost application, on a private session bus
// against stand-ins that speak KWin's scripting interface and the Shell's extensions interface
// (with our extension's object), as the real desktops do.
#include "Platform/Clock.h"
#include "Platform/DesktopBus.h"
#include "Platform/DesktopFrontmost.h"
#include "Platform/DesktopFrontmostApplication.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/HostWorkspace.h"
#include "Platform/PollMainLoop.h"
#include "Platform/Testing/PrivateBus.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>
#include <thread>

using namespace platform;
using testkit::PrivateBus;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// Another program on the bus: the desktop's stand-in, or a stranger. Served by its own thread
// or calls, never by the app's loop.
class Peer {
public:
    explicit Peer(const std::string& address) : bus(DesktopBus::open(ownLoop, address)) {}
    ~Peer() { sd_bus_slot_unref(slot); }
    bool own(const char* name) { return sd_bus_request_name(bus->handle(), name, 0) >= 0; }
    PollMainLoop ownLoop{SystemClock::shared()};
    std::unique_ptr<DesktopBus> bus;
    sd_bus_slot* slot = nullptr;
};

class DesktopFrontmostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
        app = DesktopBus::open(loop, bus.address());
        ASSERT_NE(app, nullptr);
        std::ofstream(apps.file("org.kde.konsole.desktop")) << "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n";
        std::ofstream(apps.file("org.gnome.Terminal.desktop"))
            << "[Desktop Entry]\nType=Application\nName=Terminal\nExec=gnome-terminal\n";
        std::ofstream(apps.file("tests.desktop"))
            << "[Desktop Entry]\nType=Application\nName=Tests\nExec=" << std::filesystem::read_symlink("/proc/self/exe").string() << "\n";
    }
    ResolveWindow resolver() {
        return [this](const WindowIdentity& window) { return workspace.applicationIdentifier(window); };
    }
    template <typename Condition>
    bool turnUntil(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) loop.runOnce(50ms);
        return condition();
    }

    PrivateBus bus;
    testkit::TemporaryFolder apps;
    testkit::TemporaryFolder scripts;
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    HostWorkspace workspace{HostWorkspace::Locations{"/proc", {apps.path()}, "xdg-open"}};
    std::unique_ptr<DesktopBus> app;
};

// ---- KWin's stand-in: /Scripting loads, starts and unloads scripts by plugin name ----

struct KWinStandIn {
    std::string loadedPath;
    std::string loadedPlugin;
    bool started = false;
    std::vector<std::string> unloaded;

    static int load(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<KWinStandIn*>(data);
        const char *path = nullptr, *plugin = nullptr;
        sd_bus_message_read(m, "ss", &path, &plugin);
        self->loadedPath = path;
        self->loadedPlugin = plugin;
        return sd_bus_reply_method_return(m, "i", 7);
    }
    static int start(sd_bus_message* m, void* data, sd_bus_error*) {
        static_cast<KWinStandIn*>(data)->started = true;
        return sd_bus_reply_method_return(m, "");
    }
    static int unload(sd_bus_message* m, void* data, sd_bus_error*) {
        const char* plugin = nullptr;
        sd_bus_message_read(m, "s", &plugin);
        static_cast<KWinStandIn*>(data)->unloaded.push_back(plugin);
        return sd_bus_reply_method_return(m, "b", 1);
    }
};

const sd_bus_vtable kScripting[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("loadScript", "ss", "i", KWinStandIn::load, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("start", "", "", KWinStandIn::start, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("unloadScript", "s", "b", KWinStandIn::unload, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// What the script's callDBus sends: Activated(desktopFileName, resourceClass, pid), all text.
int activate(DesktopBus& from, const std::string& to, const char* desktopFile, const char* resourceClass, const char* pid) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = sd_bus_call_method(from.handle(), to.c_str(), kFrontmostObjectPath, kFrontmostInterface, "Activated",
                                    &error, nullptr, "sss", desktopFile, resourceClass, pid);
    sd_bus_error_free(&error);
    return result;
}

TEST_F(DesktopFrontmostTest, KWinsScriptReportsTheActiveWindowAndNobodyElseMay) {
    Peer kwin(bus.address());
    KWinStandIn scripting;
    ASSERT_TRUE(kwin.own("org.kde.KWin"));
    sd_bus_add_object_vtable(kwin.bus->handle(), &kwin.slot, "/Scripting", "org.kde.kwin.Scripting", kScripting, &scripting);
    // The app blocks on KWin while it loads the script: KWin answers from a thread of its own.
    std::atomic<bool> stop = false;
    std::thread kwinLoop([&] {
        while (!stop) {
            sd_bus_process(kwin.bus->handle(), nullptr);
            sd_bus_wait(kwin.bus->handle(), 20'000);
        }
    });
    auto source = KWinFrontmostApplication::open(*app, scripts.path(), resolver(), log);
    stop = true;
    kwinLoop.join();
    ASSERT_NE(source, nullptr) << (log.messages().empty() ? "" : log.messages().back());

    // An earlier run's script is unloaded first; ours is loaded from a private file that calls
    // back this very connection, then started.
    EXPECT_EQ(scripting.unloaded, std::vector<std::string>{KWinFrontmostApplication::kPluginName});
    EXPECT_EQ(scripting.loadedPlugin, KWinFrontmostApplication::kPluginName);
    EXPECT_TRUE(scripting.started);
    EXPECT_EQ(testkit::fileText(scripting.loadedPath), KWinFrontmostApplication::script(app->uniqueName()));
    EXPECT_EQ(std::filesystem::status(scripting.loadedPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    struct Case {
        const char* name;
        const char* desktopFile;
        const char* resourceClass;
        const char* pid;
        std::optional<std::string> expected;
    };
    const std::string ownPid = std::to_string(::getpid());
    const Case cases[] = {
        {"desktop file name", "org.kde.konsole", "konsole", "0", "org.kde.konsole"},
        {"by class when the desktop file is unknown", "", "org.gnome.Terminal", "0", "org.gnome.Terminal"},
        {"the window's program", "", "x", ownPid.c_str(), "tests"},
        {"a pid that is no number", "", "x", "12x", std::nullopt},
        {"no window", "", "", "0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done = false;
        int answered = 0;
        std::thread call([&] {
            answered = activate(*kwin.bus, app->uniqueName(), c.desktopFile, c.resourceClass, c.pid);
            done = true;
        });
        turnUntil([&] { return done.load(); });
        call.join();
        EXPECT_GE(answered, 0);
        EXPECT_EQ(source->frontmostApplication(), c.expected);
    }

    // Anyone else on the bus is refused, and changes nothing.
    Peer stranger(bus.address());
    std::atomic<bool> done = false;
    int refused = 0;
    std::thread call([&] {
        refused = activate(*stranger.bus, app->uniqueName(), "org.kde.konsole", "konsole", "0");
        done = true;
    });
    turnUntil([&] { return done.load(); });
    call.join();
    EXPECT_EQ(refused, -EACCES);
    EXPECT_EQ(source->frontmostApplication(), std::nullopt);

    // The script goes with the source, and so does its file.
    std::thread kwinAgain([&] {
        for (int i = 0; i < 200 && scripting.unloaded.size() < 2; ++i) {
            sd_bus_process(kwin.bus->handle(), nullptr);
            sd_bus_wait(kwin.bus->handle(), 20'000);
        }
    });
    source.reset();
    kwinAgain.join();
    EXPECT_EQ(scripting.unloaded.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(scripting.loadedPath));
}

// ---- GNOME Shell's stand-in: its version, its extensions interface, and our extension's object
// once the extension is enabled ----

struct ShellStandIn {
    std::string version = "43.9";
    std::string enabledExtension;
    bool extensionRead = true;  // false: installed after the Shell started, unknown to it
    std::optional<double> state;  // as the Shell says it, whatever was enabled (4: out of date)
    std::vector<std::string> askedToEnable;
    std::string focusedApplication = "org.gnome.Terminal.desktop";
    sd_bus* bus = nullptr;

    static int shellVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
        return sd_bus_message_append(reply, "s", static_cast<ShellStandIn*>(data)->version.c_str());
    }
    static int appendState(sd_bus_message* m, double state) {
        return sd_bus_message_append(m, "a{sv}", 2, "uuid", "s", "x", "state", "d", state);
    }
    static int info(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<ShellStandIn*>(data);
        const char* uuid = nullptr;
        sd_bus_message_read(m, "s", &uuid);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        if (self->extensionRead)
            appendState(reply, self->state.value_or(self->enabledExtension == uuid ? 1 : 2));
        else
            sd_bus_message_append(reply, "a{sv}", 0);
        int result = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return result;
    }
    static int enable(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<ShellStandIn*>(data);
        const char* uuid = nullptr;
        sd_bus_message_read(m, "s", &uuid);
        self->askedToEnable.push_back(uuid);
        self->enabledExtension = uuid;
        sd_bus_message* signal = nullptr;
        sd_bus_message_new_signal(self->bus, &signal, "/org/gnome/Shell", "org.gnome.Shell.Extensions", "ExtensionStateChanged");
        sd_bus_message_append(signal, "s", uuid);
        appendState(signal, 1);
        sd_bus_send(self->bus, signal, nullptr);
        sd_bus_message_unref(signal);
        return sd_bus_reply_method_return(m, "b", 1);
    }
    // The Shell switches the extension off (on a lock) or on again (on unlock).
    void switchExtension(const std::string& uuid, bool on) {
        enabledExtension = on ? uuid : "";
        sd_bus_message* signal = nullptr;
        sd_bus_message_new_signal(bus, &signal, "/org/gnome/Shell", "org.gnome.Shell.Extensions", "ExtensionStateChanged");
        sd_bus_message_append(signal, "s", uuid.c_str());
        appendState(signal, on ? 1 : 2);
        sd_bus_send(bus, signal, nullptr);
        sd_bus_message_unref(signal);
        sd_bus_flush(bus);
    }
    static int current(sd_bus_message* m, void* data, sd_bus_error* error) {
        auto* self = static_cast<ShellStandIn*>(data);
        if (self->enabledExtension.empty()) return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "not enabled");
        return sd_bus_reply_method_return(m, "ssu", self->focusedApplication.c_str(), "", 0u);
    }
};

const sd_bus_vtable kShell[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ShellVersion", "s", ShellStandIn::shellVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kExtensions[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetExtensionInfo", "s", "a{sv}", ShellStandIn::info, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EnableExtension", "s", "b", ShellStandIn::enable, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kExtensionObject[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Current", "", "ssu", ShellStandIn::current, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

void emitFocus(DesktopBus& from, const char* application, const char* windowClass, std::uint32_t pid) {
    sd_bus_emit_signal(from.handle(), kFrontmostObjectPath, kFrontmostInterface, "FocusChanged", "ssu", application,
                       windowClass, pid);
    sd_bus_flush(from.handle());
}

// Serves a stand-in on a thread of its own while the app makes blocking calls to it.
class Serving {
public:
    explicit Serving(Peer& peer) : thread_([this, &peer] {
        while (!stop_) {
            sd_bus_process(peer.bus->handle(), nullptr);
            sd_bus_wait(peer.bus->handle(), 20'000);
        }
    }) {}
    ~Serving() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// The Shell's stand-in on the bus, with our extension installed for its version.
struct ShellOnBus {
    ShellOnBus(const std::string& address, const char* version) : shell(address) {
        standIn.version = version;
        standIn.bus = shell.bus->handle();
        owned = shell.own("org.gnome.Shell");
        sd_bus_add_object_vtable(shell.bus->handle(), &slots[0], "/org/gnome/Shell", "org.gnome.Shell", kShell, &standIn);
        sd_bus_add_object_vtable(shell.bus->handle(), &slots[1], "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                                 kExtensions, &standIn);
        sd_bus_add_object_vtable(shell.bus->handle(), &slots[2], kFrontmostObjectPath, kFrontmostInterface,
                                 kExtensionObject, &standIn);
    }
    ~ShellOnBus() {
        for (auto* slot : slots) sd_bus_slot_unref(slot);
    }
    Peer shell;
    ShellStandIn standIn;
    sd_bus_slot* slots[3] = {};
    bool owned = false;
};

TEST_F(DesktopFrontmostTest, GnomeShellsExtensionIsEnabledOnceAndReportsTheFocusedApplication) {
    for (const auto& [version, extension] : {std::pair{"43.9", GnomeShellFrontmostApplication::kLegacyExtension},
                                             std::pair{"48.2", GnomeShellFrontmostApplication::kExtension}}) {
        SCOPED_TRACE(version);
        ShellOnBus shell(bus.address(), version);
        ASSERT_TRUE(shell.owned);
        auto& standIn = shell.standIn;

        std::unique_ptr<GnomeShellFrontmostApplication> source;
        {
            Serving serving(shell.shell);
            source = GnomeShellFrontmostApplication::open(*app, resolver(), log);
            ASSERT_NE(source, nullptr);
            // The extension written for this Shell, not enabled yet: nothing is known.
            EXPECT_EQ(source->extension(), extension);
            EXPECT_FALSE(source->extensionEnabled());
            EXPECT_EQ(source->frontmostApplication(), std::nullopt);

            int told = 0;
            source->setExtensionObserver([&] { ++told; });
            EXPECT_TRUE(source->enableExtension());
            EXPECT_EQ(standIn.askedToEnable, std::vector<std::string>{extension});
            EXPECT_TRUE(source->extensionEnabled());
            EXPECT_EQ(told, 1);
            // Once enabled, the focused application is asked for at once.
            EXPECT_EQ(source->frontmostApplication(), "org.gnome.Terminal");
        }

        emitFocus(*shell.shell.bus, "org.kde.konsole.desktop", "konsole", 0);
        EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.kde.konsole"; }));

        // A signal of the same shape from anyone but the Shell changes nothing.
        Peer stranger(bus.address());
        emitFocus(*stranger.bus, "org.gnome.Terminal.desktop", "", 0);
        emitFocus(*shell.shell.bus, "", "", 0);
        EXPECT_TRUE(turnUntil([&] { return !source->frontmostApplication(); }));
        EXPECT_EQ(source->reportedWindow().applicationId, "") << "the stranger's report came first and was dropped";
    }
}

// The Shell switches extensions off on every lock and on again on unlock, the focus unchanged:
// the focused application is known again at once. A change of the focused window's
// application is followed too.
TEST_F(DesktopFrontmostTest, GnomeShellsExtensionSwitchedOffAndOnAgainGivesTheFocusedApplicationAtOnce) {
    ShellOnBus shell(bus.address(), "43.9");
    ASSERT_TRUE(shell.owned);
    Serving serving(shell.shell);
    auto source = GnomeShellFrontmostApplication::open(*app, resolver(), log);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->enableExtension());
    ASSERT_EQ(source->frontmostApplication(), "org.gnome.Terminal");

    shell.standIn.switchExtension(source->extension(), false);
    EXPECT_TRUE(turnUntil([&] { return !source->extensionEnabled(); }));
    EXPECT_EQ(source->frontmostApplication(), std::nullopt) << "nothing is known while it is off";
    shell.standIn.switchExtension(source->extension(), true);
    EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.gnome.Terminal"; }))
        << "asked at once, the focus unchanged";

    // The same window, now another application's (its app id set after it mapped).
    emitFocus(*shell.shell.bus, "org.kde.konsole.desktop", "", 0);
    EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.kde.konsole"; }));
}

// An extension the Shell will not run gets no button that cannot work: the settings say what
// to do instead.
TEST_F(DesktopFrontmostTest, OnGnomeAnExtensionTheShellWillNotRunSaysWhatToDoWithNoButton) {
    const std::pair<double, const char*> cases[] = {{4, kGnomeExtensionOutOfDateNotice}, {3, kGnomeExtensionErrorNotice}};
    for (const auto& [state, notice] : cases) {
        SCOPED_TRACE(state);
        ShellOnBus shell(bus.address(), "43.9");
        shell.standIn.state = state;
        Serving serving(shell.shell);
        SimulatedProcessEnvironment environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}});
        DesktopFrontmost desktop(loop, workspace, nullptr, log, environment, {.busAddress = bus.address()});
        EXPECT_EQ(desktop.notice(), notice);
        EXPECT_EQ(desktop.actionTitle(), "");
        EXPECT_FALSE(desktop.takeAction());
        EXPECT_TRUE(shell.standIn.askedToEnable.empty());
    }
}

// On GNOME the settings say the one step the desktop asks for, and take it.
TEST_F(DesktopFrontmostTest, OnGnomeTheSettingsSayTheOneStepAndTakeIt) {
    ShellOnBus shell(bus.address(), "43.9");
    ASSERT_TRUE(shell.owned);
    Serving serving(shell.shell);
    SimulatedProcessEnvironment environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}});
    DesktopFrontmost desktop(loop, workspace, nullptr, log, environment, {.busAddress = bus.address()});
    ASSERT_EQ(desktop.kind(), FrontmostSourceKind::gnomeShell);
    EXPECT_EQ(log.messages().back(),
              "The frontmost application comes from GNOME Shell, through Orvane's Shell extension, which is not "
              "enabled yet: app exclusions and app-limited rule groups wait for it.");
    EXPECT_EQ(desktop.notice(), kGnomeExtensionNotice);
    EXPECT_EQ(desktop.actionTitle(), kGnomeExtensionAction);
    int told = 0;
    auto subscription = desktop.observe([&] { ++told; });
    EXPECT_TRUE(desktop.takeAction());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(desktop.notice(), "");
    EXPECT_EQ(desktop.actionTitle(), "");
    EXPECT_FALSE(desktop.takeAction()) << "nothing left to do";
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "org.gnome.Terminal") << "the workspace reads from it";
}

// Installed during the session: the Shell has not read it, and no button can help before the
// next login.
TEST_F(DesktopFrontmostTest, OnGnomeAnExtensionTheShellHasNotReadAsksForALogin) {
    ShellOnBus shell(bus.address(), "43.9");
    shell.standIn.extensionRead = false;
    Serving serving(shell.shell);
    SimulatedProcessEnvironment environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}});
    DesktopFrontmost desktop(loop, workspace, nullptr, log, environment, {.busAddress = bus.address()});
    EXPECT_EQ(desktop.notice(), kGnomeExtensionNotLoadedNotice);
    EXPECT_EQ(desktop.actionTitle(), "");
    EXPECT_FALSE(desktop.takeAction());
    EXPECT_TRUE(shell.standIn.askedToEnable.empty());
}

TEST(DesktopFrontmostChoice, TheSessionsOwnSourceFirstAndX11Last) {
    using K = FrontmostSourceKind;
    const std::pair<std::map<std::string, std::string>, std::vector<K>> cases[] = {
        {{{"DISPLAY", ":0"}}, {K::x11}},
        {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, {K::x11}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, {K::gnomeShell, K::wlroots, K::x11}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, {K::kwin, K::wlroots, K::x11}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "sway"}}, {K::wlroots, K::x11}},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME-Classic:GNOME"}}, {K::gnomeShell, K::wlroots, K::x11}},
    };
    for (const auto& [variables, expected] : cases)
        EXPECT_EQ(frontmostSourcesFor(SimulatedProcessEnvironment(variables)), expected)
            << variables.rbegin()->second;
}

// Weston, say: no window list for clients, no desktop of ours to ask, and no X server.
TEST(DesktopFrontmostChoice, ADesktopThatTellsNoProgramIsNamed) {
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    HostWorkspace workspace{HostWorkspace::Locations{"/proc", {}, "xdg-open"}};
    testkit::TemporaryFolder folder;
    SimulatedProcessEnvironment environment({{"WAYLAND_DISPLAY", folder.file("wayland-9")}, {"XDG_CURRENT_DESKTOP", "Weston"}});
    DesktopFrontmost desktop(loop, workspace, nullptr, log, environment);
    EXPECT_FALSE(desktop.kind());
    EXPECT_EQ(desktop.notice(),
              "Wayland session on Weston, which tells no program which window has the focus: app exclusions and "
              "app-limited rule groups apply in X11 windows only.");
    EXPECT_EQ(desktop.actionTitle(), "");
    EXPECT_EQ(log.messages(), std::vector<std::string>{"No source of the frontmost application: app exclusions and "
                                                       "app-limited rule groups cannot tell applications apart."});
}

// KWin's stand-in, owning KWin's name with /Scripting served, and the source opened against it.
class KWinStandInTest : public DesktopFrontmostTest {
protected:
    std::unique_ptr<KWinFrontmostApplication> openAgainst(Peer& kwin, KWinStandIn& scripting) {
        EXPECT_TRUE(kwin.own("org.kde.KWin"));
        sd_bus_add_object_vtable(kwin.bus->handle(), &kwin.slot, "/Scripting", "org.kde.kwin.Scripting", kScripting,
                                 &scripting);
        Serving serving(kwin);
        return KWinFrontmostApplication::open(*app, scripts.path(), resolver(), log);
    }
};

// Plasma restarts a KWin that crashed while the app lives on: the new KWin gets the script
// again, and only it may report.
TEST_F(KWinStandInTest, AKWinThatReplacesAnotherGetsTheScriptAgainAndAloneReports) {
    Peer first(bus.address());
    KWinStandIn firstScripting;
    auto source = openAgainst(first, firstScripting);
    ASSERT_NE(source, nullptr);

    Peer second(bus.address());
    KWinStandIn secondScripting;
    sd_bus_add_object_vtable(second.bus->handle(), &second.slot, "/Scripting", "org.kde.kwin.Scripting", kScripting,
                             &secondScripting);
    // Waiting in line for the name, it takes it as the first lets go.
    ASSERT_GE(sd_bus_request_name(second.bus->handle(), "org.kde.KWin", SD_BUS_NAME_QUEUE), 0);
    {
        Serving serving(second);
        sd_bus_release_name(first.bus->handle(), "org.kde.KWin");
        first.bus->serve();
        EXPECT_TRUE(turnUntil([&] { return secondScripting.started; })) << "the new KWin runs the script";
    }
    EXPECT_EQ(secondScripting.loadedPlugin, KWinFrontmostApplication::kPluginName);

    auto call = [&](Peer& from) {
        std::atomic<bool> done = false;
        int answered = 0;
        std::thread caller([&] {
            answered = activate(*from.bus, app->uniqueName(), "org.kde.konsole", "konsole", "0");
            done = true;
        });
        turnUntil([&] { return done.load(); });
        caller.join();
        return answered;
    };
    EXPECT_GE(call(second), 0);
    EXPECT_EQ(source->frontmostApplication(), "org.kde.konsole");
    EXPECT_EQ(call(first), -EACCES) << "the KWin that went is a stranger now";
}

// A KWin that comes back takes its name before it serves /Scripting: the script is loaded once
// it can be.
TEST_F(KWinStandInTest, AKWinThatServesItsScriptingLateStillGetsTheScript) {
    Peer first(bus.address());
    KWinStandIn firstScripting;
    auto source = openAgainst(first, firstScripting);
    ASSERT_NE(source, nullptr);

    std::atomic<int> asked = 0;
    Peer second(bus.address());
    KWinStandIn secondScripting;
    // Counts the calls to /Scripting the new KWin gets, answered or not.
    sd_bus_add_filter(
        second.bus->handle(), nullptr,
        [](sd_bus_message* m, void* data, sd_bus_error*) {
            const char* path = sd_bus_message_get_path(m);
            if (sd_bus_message_is_method_call(m, nullptr, nullptr) && path && std::string_view(path) == "/Scripting")
                ++*static_cast<std::atomic<int>*>(data);
            return 0;
        },
        &asked);
    ASSERT_GE(sd_bus_request_name(second.bus->handle(), "org.kde.KWin", SD_BUS_NAME_QUEUE), 0);
    {
        Serving serving(second);
        sd_bus_release_name(first.bus->handle(), "org.kde.KWin");
        first.bus->serve();
        // The new KWin has its name, but no /Scripting yet: the first load fails.
        ASSERT_TRUE(turnUntil([&] { return asked > 0; })) << "the new KWin is asked at once";
    }
    EXPECT_FALSE(secondScripting.started);
    sd_bus_add_object_vtable(second.bus->handle(), &second.slot, "/Scripting", "org.kde.kwin.Scripting", kScripting,
                             &secondScripting);
    {
        Serving serving(second);
        EXPECT_TRUE(turnUntil([&] { return secondScripting.started; })) << "loaded once /Scripting is there";
    }
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

// KWin's script says "no window" and then the new one as focus moves, at once: one change.
TEST_F(KWinStandInTest, KWinsTwoCallsForOneFocusChangeAreOneChange) {
    Peer kwin(bus.address());
    KWinStandIn scripting;
    auto source = openAgainst(kwin, scripting);
    ASSERT_NE(source, nullptr);
    std::vector<std::optional<std::string>> heard;
    source->setChangeObserver([&] { heard.push_back(source->frontmostApplication()); });
    // As the script's callDBus does: sent without waiting for the answers.
    for (auto [desktopFile, resourceClass] : {std::pair{"", ""}, std::pair{"org.kde.konsole", "konsole"}}) {
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(kwin.bus->handle(), &call, app->uniqueName().c_str(), kFrontmostObjectPath,
                                       kFrontmostInterface, "Activated");
        sd_bus_message_append(call, "sss", desktopFile, resourceClass, "0");
        sd_bus_send(kwin.bus->handle(), call, nullptr);
        sd_bus_message_unref(call);
    }
    sd_bus_flush(kwin.bus->handle());
    // The bus has passed both on before the app reads: a call of ours answered after them.
    sd_bus_call_method(kwin.bus->handle(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer",
                       "Ping", nullptr, nullptr, "");
    ASSERT_TRUE(turnUntil([&] { return !heard.empty(); }));
    loop.runOnce(50ms);
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"org.kde.konsole"}));
}

TEST_F(DesktopFrontmostTest, WithoutKWinThereIsNoSourceAndTheLogSaysSo) {
    EXPECT_EQ(KWinFrontmostApplication::open(*app, scripts.path(), resolver(), log), nullptr);
    EXPECT_EQ(GnomeShellFrontmostApplication::open(*app, resolver(), log), nullptr);
    EXPECT_EQ(log.messages().size(), 2u);
}

}  // namespace

// ---- Against a real KWin: scripts/kwin-check.sh starts a headless kwin_wayland on a bus of its
// own and runs this with ORVANE_KWIN_DISPLAY naming its display. ----

namespace {

pid_t openWaylandWindow(const std::string& display, const std::string& applicationId) {
#ifdef ORVANE_TEST_WINDOW
    std::vector<std::string> environment{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + display};
    for (char** variable = environ; *variable; ++variable) {
        std::string_view text(*variable);
        if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("WAYLAND_DISPLAY=")) environment.emplace_back(text);
    }
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = ORVANE_TEST_WINDOW, id = applicationId;
    char* argv[] = {program.data(), id.data(), nullptr};
    pid_t child = -1;
    return ::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()) == 0 ? child : -1;
#else
    (void)display, (void)applicationId;
    return -1;
#endif
}

}  // namespace

TEST(KWinLive, TheScriptFollowsTheActiveWindowInARealKWin) {
    const char* display = std::getenv("ORVANE_KWIN_DISPLAY");
    if (!display) GTEST_SKIP() << "no KWin to run in (scripts/kwin-check.sh starts one)";
    testkit::TemporaryFolder apps, scripts;
    std::ofstream(apps.file("org.orvane.First.desktop")) << "[Desktop Entry]\nType=Application\nName=First\nExec=first\n";
    std::ofstream(apps.file("org.orvane.Second.desktop")) << "[Desktop Entry]\nType=Application\nName=Second\nExec=second\n";
    HostWorkspace workspace{HostWorkspace::Locations{"/proc", {apps.path()}, "xdg-open"}};
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    auto bus = DesktopBus::open(loop);
    ASSERT_NE(bus, nullptr);
    auto source = KWinFrontmostApplication::open(
        *bus, scripts.path(), [&](const WindowIdentity& w) { return workspace.applicationIdentifier(w); }, log);
    ASSERT_NE(source, nullptr) << (log.messages().empty() ? "" : log.messages().back());
    auto turnUntil = [&](auto condition) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) loop.runOnce(100ms);
        return condition();
    };
    pid_t first = openWaylandWindow(display, "org.orvane.First");
    EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.orvane.First"; }))
        << source->reportedWindow().applicationId;
    pid_t second = openWaylandWindow(display, "org.orvane.Second");
    EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.orvane.Second"; }))
        << source->reportedWindow().applicationId;
    EXPECT_EQ(source->reportedWindow().processIdentifier, second) << "KWin gives the window's process";
    ::kill(second, SIGTERM);
    ::waitpid(second, nullptr, 0);
    EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.orvane.First"; }))
        << source->reportedWindow().applicationId;
    ::kill(first, SIGTERM);
    ::waitpid(first, nullptr, 0);

    // KWin ends and a new one starts (as Plasma restarts one that crashed): the new one gets
    // the script once it serves its scripting interface, and the focus is followed again.
    if (const char* restart = std::getenv("ORVANE_KWIN_RESTART")) {
        ASSERT_EQ(std::system(restart), 0);
        pid_t again = openWaylandWindow(display, "org.orvane.Second");
        EXPECT_TRUE(turnUntil([&] { return source->frontmostApplication() == "org.orvane.Second"; }))
            << "after the restart: " << source->reportedWindow().applicationId
            << (log.messages().empty() ? "" : " / " + log.messages().back());
        ::kill(again, SIGTERM);
        ::waitpid(again, nullptr, 0);
    }
}

// ---- Against a real GNOME Shell: scripts/gnome-check.sh starts a headless gnome-shell with
// the extension installed for its user, and runs this with ORVANE_GNOME_SHELL set. ----

TEST(GnomeShellLive, TheShellReadsTheExtensionAndTheAppEnablesIt) {
    if (!std::getenv("ORVANE_GNOME_SHELL")) GTEST_SKIP() << "no GNOME Shell to run in (scripts/gnome-check.sh starts one)";
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    HostWorkspace workspace;
    auto bus = DesktopBus::open(loop);
    ASSERT_NE(bus, nullptr);
    auto source = GnomeShellFrontmostApplication::open(
        *bus, [&](const WindowIdentity& w) { return workspace.applicationIdentifier(w); }, log);
    ASSERT_NE(source, nullptr) << (log.messages().empty() ? "" : log.messages().back());
    // The extension written for this Shell's version, read at its start, not yet enabled.
    EXPECT_TRUE(source->extensionKnown()) << source->extension();
    EXPECT_FALSE(source->extensionEnabled());
    int told = 0;
    source->setExtensionObserver([&] { ++told; });
    EXPECT_TRUE(source->enableExtension());
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!source->extensionEnabled() && std::chrono::steady_clock::now() < deadline) loop.runOnce(100ms);
    EXPECT_TRUE(source->extensionEnabled());
    EXPECT_GE(told, 1);
    // The extension answers from the Shell's own connection: nothing has the focus yet.
    sd_bus_message* reply = nullptr;
    const char *application = nullptr, *windowClass = nullptr;
    std::uint32_t pid = 1;
    ASSERT_GE(sd_bus_call_method(bus->handle(), "org.gnome.Shell", kFrontmostObjectPath, kFrontmostInterface, "Current",
                                 nullptr, &reply, ""),
              0);
    ASSERT_GE(sd_bus_message_read(reply, "ssu", &application, &windowClass, &pid), 0);
    EXPECT_EQ(pid, 0u);
    sd_bus_message_unref(reply);
    EXPECT_FALSE(source->frontmostApplication());

    // A window opens and closes: the Shell's own focus signal tells the source each time, with
    // nothing asked of the Shell in between.
    const char* window = std::getenv("ORVANE_GNOME_WINDOW");
    if (!window) return;
    std::vector<std::optional<std::string>> heard;
    source->setChangeObserver([&] { heard.push_back(source->frontmostApplication()); });
    const char* argv[] = {"/bin/sh", "-c", window, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    auto runUntil = [&](auto done) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) loop.runOnce(100ms);
    };
    runUntil([&] { return source->frontmostApplication().has_value(); });
    EXPECT_EQ(source->frontmostApplication(), std::optional<std::string>("org.orvane.Probe"))
        << "the Shell's focused window: " << source->reportedWindow().className;
    EXPECT_EQ(source->reportedWindow().processIdentifier, child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    runUntil([&] { return !source->frontmostApplication().has_value(); });
    EXPECT_FALSE(source->frontmostApplication());
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), std::optional<std::string>("org.orvane.Probe"));
    EXPECT_EQ(heard.back(), std::nullopt);
}
