// The X11 hosts against a private Xvfb server. A second client connection (`user_`) plays the
// person at the keyboard through XTest, and the other programs on the desktop.

#include "Platform/DesktopSession.h"
#include "Platform/HostWorkspace.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/X11Display.h"
#include "Platform/X11FrontmostApplication.h"
#include "Platform/X11Hosts.h"
#include "Platform/X11KeySymbols.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// Xlib after GoogleTest: its macros (None, Bool, Status) would break GoogleTest's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Each test gets its own Xvfb server, our X11Display read through the virtual loop, and a second
// Xlib connection, user_, that sends the faked keys and sets window properties; without a server
// the test is skipped.
class X11HostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        server_ = testsupport::XvfbServer::start(whyNot);
        // GTEST_SKIP returns from SetUp, leaving display_ and user_ empty; the derived fixture
        // checks IsSkipped before going on.
        if (!server_) GTEST_SKIP() << "X11 tests skipped: " << whyNot;
        display_ = X11Display::open(loop_, server_->displayName());
        ASSERT_TRUE(display_);
        user_ = XOpenDisplay(server_->displayName().c_str());
        ASSERT_TRUE(user_);
    }

    void TearDown() override {
        // user_ is null after a skip, and after a test that closes it itself.
        if (user_) XCloseDisplay(user_);
    }

    // The server handles everything the user sent, then our connection reads what came of it
    // on the loop.
    void settle() {
        // Syncing user_ first makes the server process the faked keys before our own sync, so the
        // events they caused are already on our connection when it is read.
        XSync(user_, False);
        XSync(display_->handle(), False);
        // The descriptor is marked readable on the virtual loop, so the display's handler runs
        // within runUntilIdle.
        loop_.signalReadable(display_->fileDescriptor());
        loop_.runUntilIdle();
    }

    void key(KeySym symbol, bool down) {
        // Looks up the keycode in user_'s own map and fakes it through XTest; the request stays in
        // Xlib's buffer until a sync or flush.
        XTestFakeKeyEvent(user_, XKeysymToKeycode(user_, symbol), down ? True : False, CurrentTime);
    }
    void tap(KeySym symbol) {
        key(symbol, true);
        key(symbol, false);
    }

    VirtualMainLoop loop_;
    std::unique_ptr<testsupport::XvfbServer> server_;
    std::unique_ptr<X11Display> display_;
    Display* user_ = nullptr;
    CapturingUnifiedLog log_;
};

using Report = std::pair<std::uint32_t, bool>;

constexpr std::uint32_t kK = 40;  // virtual key code of K
constexpr std::uint32_t kJ = 38;

// For each case a fresh binder binds id 3 to K with the given modifiers, then user_ types the
// combination; a lock tapped before is tapped again after, so it is off for the next case.
TEST_F(X11HostsTest, AGrabbedCombinationReportsOnePressAndOneReleaseWhateverTheLocks) {
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        std::vector<KeySym> held;
        KeySym lock;  // tapped before, and again after, to switch it off
        bool modifiersLetGoFirst;
        bool reported;
    };
    const std::uint32_t controlOption = hotkeymods::control | hotkeymods::option;
    const std::uint32_t commandShift = hotkeymods::command | hotkeymods::shift;
    const Case cases[] = {
        {"control option", controlOption, {XK_Control_L, XK_Alt_L}, NoSymbol, false, true},
        {"with Caps Lock on", controlOption, {XK_Control_L, XK_Alt_L}, XK_Caps_Lock, false, true},
        {"with Num Lock on", controlOption, {XK_Control_L, XK_Alt_L}, XK_Num_Lock, false, true},
        {"command shift", commandShift, {XK_Super_L, XK_Shift_L}, NoSymbol, false, true},
        {"modifiers let go before the key", controlOption, {XK_Control_L, XK_Alt_R}, NoSymbol, true, true},
        {"a modifier missing", controlOption, {XK_Control_L}, NoSymbol, false, false},
        {"a modifier too many", controlOption, {XK_Control_L, XK_Alt_L, XK_Shift_L}, NoSymbol, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Report> reports;
        // The client, declared after the binder, is destroyed first at the end of each pass and
        // releases its grab, so the next case can bind the same keys.
        X11HotkeyBinder binder(*display_, log_);
        auto client = binder.createClient();
        ASSERT_EQ(client->installHandler([&](std::uint32_t id, bool pressed) { reports.emplace_back(id, pressed); }),
                  kHotkeyNoError);
        ASSERT_EQ(client->bind(3, kK, c.modifiers), kHotkeyNoError);

        if (c.lock != NoSymbol) tap(c.lock);
        for (auto symbol : c.held) key(symbol, true);
        key(XK_k, true);
        // A second press with no release between, as a held key repeats; it must not add a report.
        key(XK_k, true);  // the key repeats while held
        if (c.modifiersLetGoFirst) {
            for (auto symbol : c.held) key(symbol, false);
            key(XK_k, false);
        } else {
            key(XK_k, false);
            for (auto symbol : c.held) key(symbol, false);
        }
        if (c.lock != NoSymbol) tap(c.lock);
        // One settle after all the input: reports arrive in the order the server saw the keys.
        settle();

        std::vector<Report> expected;
        if (c.reported) expected = {{3, true}, {3, false}};
        EXPECT_EQ(reports, expected);
    }
}

// Binds every virtual code below 127 that has a keysym, with the code as its own id, then types
// each one, so the reports must list every code in order, pressed then released.
TEST_F(X11HostsTest, EveryKeyTheKeyboardMapTypesCanBeAHotKey) {
    std::vector<Report> reports;
    std::vector<Report> expected;
    X11HotkeyBinder binder(*display_, log_);
    auto client = binder.createClient();
    client->installHandler([&](std::uint32_t id, bool pressed) { reports.emplace_back(id, pressed); });
    for (std::uint32_t code = 0; code < 127; ++code) {
        KeySym symbol = x11KeysymForVirtualKey(code);
        if (symbol == NoSymbol) continue;
        SCOPED_TRACE(XKeysymToString(symbol));
        const bool onKeyboard = symbol != XK_F19;  // the usual map leaves that key blank
        // Left Control cannot be held while it is pressed: it goes with Option instead.
        const bool control = symbol != XK_Control_L;
        // So F19's bind must fail with the not-on-keyboard status, and F19 is skipped when typing.
        ASSERT_EQ(client->bind(code, code, control ? hotkeymods::control : hotkeymods::option),
                  onKeyboard ? kHotkeyNoError : kHotkeyKeyNotOnKeyboardStatus);
        if (!onKeyboard) continue;
        // Where the keysym itself has no keycode in user_'s map, the fallback keysym for that code
        // is typed instead.
        KeySym typed = XKeysymToKeycode(user_, symbol) ? symbol : x11FallbackKeysymForVirtualKey(code);
        KeySym held = control ? XK_Control_L : XK_Alt_L;
        key(held, true);
        tap(typed);
        key(held, false);
        expected.insert(expected.end(), {{code, true}, {code, false}});
    }
    settle();
    EXPECT_EQ(reports, expected);
}

// user_ grabs Control+J on the root first, so our bind must fail as existing and must leave no
// partial grab behind, which is checked through the Caps Lock variant.
TEST_F(X11HostsTest, ACombinationHeldElsewhereIsRefusedAsExistingAndLeavesNoGrabBehind) {
    X11HotkeyBinder binder(*display_, log_);
    auto first = binder.createClient();
    auto second = binder.createClient();
    Window root = DefaultRootWindow(user_);
    auto controlJ = XKeysymToKeycode(user_, XK_j);
    XGrabKey(user_, controlJ, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(user_, False);

    EXPECT_EQ(first->bind(1, kJ, hotkeymods::control), kHotkeyExistsStatus);

    // Had the Caps Lock variant stayed grabbed, another program could not take it now.
    static int error = 0;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        error = e->error_code;
        return 0;
    });
    // If our binder still held Control+Lock+J, this grab would fail with BadAccess, which the
    // handler records.
    XGrabKey(user_, controlJ, ControlMask | LockMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(user_, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(error, 0);
    // AnyModifier drops every grab user_ holds on J, freeing the combination for us.
    XUngrabKey(user_, controlJ, AnyModifier, root);
    XSync(user_, False);

    // Free again: ours now, and a second binding of the same keys or the same id is refused.
    EXPECT_EQ(first->bind(1, kJ, hotkeymods::control), kHotkeyNoError);
    EXPECT_EQ(second->bind(5, kJ, hotkeymods::control), kHotkeyExistsStatus);
    // first already uses id 1, so even other keys are refused; second may still use 1, because ids
    // belong to each client.
    EXPECT_EQ(first->bind(1, kK, hotkeymods::control), kHotkeyExistsStatus);
    EXPECT_EQ(second->bind(1, kK, hotkeymods::control), kHotkeyNoError);
    // Unbinding an id that was never bound returns the not-handled status.
    EXPECT_EQ(second->unbind(9), kHotkeyEventNotHandledStatus);

    // Both clients use id 1; each hears only its own.
    std::vector<std::pair<int, Report>> reports;
    first->installHandler([&](std::uint32_t id, bool pressed) { reports.push_back({1, {id, pressed}}); });
    second->installHandler([&](std::uint32_t id, bool pressed) { reports.push_back({2, {id, pressed}}); });
    // Only second holds Control+K, so only its handler hears, with its own id 1.
    key(XK_Control_L, true);
    tap(XK_k);
    key(XK_Control_L, false);
    settle();
    EXPECT_EQ(reports, (std::vector<std::pair<int, Report>>{{2, {1, true}}, {2, {1, false}}}));

    // A client that goes releases its grabs.
    first.reset();
    EXPECT_EQ(second->bind(5, kJ, hotkeymods::control), kHotkeyNoError);
}

// Adds a temporary folder of desktop entries, and helpers that make windows and mark one as active
// on the root.
class X11FrontmostTest : public X11HostsTest {
protected:
    void SetUp() override {
        X11HostsTest::SetUp();
        // After a skip or a failed base setup apps_ stays empty, which TearDown checks before
        // removing anything.
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/orvane-x11-apps-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        apps_ = pattern;
        // tests.desktop gives this program's file name under /usr/bin rather than its real path.
        ownProgram_ = fs::read_symlink("/proc/self/exe").filename().string();
        write("org.example.Editor.desktop", "Exec=editor %F\nStartupWMClass=EditorMain\n");
        write("terminal.desktop", "Exec=term\n");
        write("tests.desktop", "Exec=/usr/bin/" + ownProgram_ + "\n");
        // NoDisplay=true: the case for this entry expects no application.
        write("Hidden.desktop", "Exec=hidden\nNoDisplay=true\n");
    }
    void TearDown() override {
        if (!apps_.empty()) fs::remove_all(apps_);
        X11HostsTest::TearDown();
    }

    void write(const std::string& file, const std::string& keys) {
        std::ofstream(apps_ / file) << "[Desktop Entry]\nType=Application\nName=" << file << "\n" << keys;
    }

    Window window(const char* instance, const char* className, long pid) {
        // The window is never mapped.
        Window w = XCreateSimpleWindow(user_, DefaultRootWindow(user_), 0, 0, 10, 10, 0, 0, 0);
        if (className) {
            // Xlib's class hint pairs the instance name with the class name.
            XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
            XSetClassHint(user_, w, &hint);
        }
        if (pid) {
            // Xlib takes format-32 property data as longs, which is why pid is a long.
            XChangeProperty(user_, w, XInternAtom(user_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pid), 1);
        }
        return w;
    }

    void activate(Window w) {
        // Writes _NET_ACTIVE_WINDOW on the root directly, then settles so the frontmost source has
        // read the change.
        XChangeProperty(user_, DefaultRootWindow(user_), XInternAtom(user_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
        settle();
    }

    fs::path apps_;
    std::string ownProgram_;
};

TEST_F(X11FrontmostTest, TheActiveWindowNamesTheInstalledApplicationItBelongsTo) {
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {apps_.string()}, "xdg-open"});
    X11FrontmostApplication frontmost(*display_, [&](const WindowIdentity& w) { return workspace.applicationIdentifier(w); });
    workspace.setFrontmostSource(&frontmost);
    // Nothing has been activated yet, so the active window reads as 0.
    EXPECT_EQ(frontmost.activeWindow(), 0u);

    struct Case {
        const char* name;
        const char* instance;
        const char* className;
        long pid;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"startup class", "editor", "EditorMain", 0, "org.example.Editor"},
        {"desktop-file id, any case", "xterm", "Terminal", 0, "terminal"},
        {"the process's program", "main", "Whatever", long(::getpid()), "tests"},
        {"startup class before program", "x", "EditorMain", long(::getpid()), "org.example.Editor"},
        {"hidden entries own nothing", "hidden", "Hidden", 0, std::nullopt},
        {"no class and no process", nullptr, nullptr, 0, std::nullopt},
    };
    // Reserved once; every identifier below fits in it, so reads across all the cases must keep
    // this same storage.
    std::string buffer;
    buffer.reserve(64);
    const char* storage = buffer.data();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w = window(c.instance, c.className, c.pid);
        activate(w);
        EXPECT_EQ(frontmost.activeWindow(), w);
        EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), c.expected);
        EXPECT_EQ(workspace.readFrontmostApplicationBundleIdentifier(buffer), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(buffer, *c.expected);
        }
    }
    EXPECT_EQ(buffer.data(), storage);

    // None on the root means no active window.
    activate(None);
    EXPECT_EQ(frontmost.activeWindow(), 0u);
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());

    // A window that is gone before we look reads as nothing, not as an error.
    Window gone = window("editor", "EditorMain", 0);
    // Destroyed before it is named active, so reading its properties meets a window the server no
    // longer has.
    XDestroyWindow(user_, gone);
    activate(gone);
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());
}

// Keycode 108 is rewritten with one keysym per layout, and rightAltIsAlt must follow the map each
// time.
TEST_F(X11HostsTest, RightAltIsAltOnlyWhereTheKeyboardMapMakesItAlt) {
    const struct {
        const char* layout;
        KeySym symbol;
        bool alt;
    } cases[] = {{"US English", XK_Alt_R, true}, {"German", XK_ISO_Level3_Shift, false}, {"old AltGr", XK_Mode_switch, false}};
    for (const auto& c : cases) {
        KeySym symbols[] = {c.symbol};
        XChangeKeyboardMapping(user_, 108, 1, symbols, 1);
        XSync(user_, False);
        EXPECT_EQ(display_->rightAltIsAlt(), c.alt) << c.layout;
    }
}

TEST_F(X11HostsTest, FnAloneIsRefusedAndSaidSoOnce) {
    X11HotkeyBinder binder(*display_, log_);
    // Asked twice and refused twice, yet the log holds the reason only once.
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
    EXPECT_EQ(log_.messages(),
              std::vector<std::string>{"Fn on its own cannot be a global shortcut: the Fn key never reaches the X server"});
}

TEST_F(X11HostsTest, TheServerGoingAwayLeavesEveryHostRefusingInsteadOfEndingTheProcess) {
    X11HotkeyBinder binder(*display_, log_);
    auto client = binder.createClient();
    // Closing user_ and stopping the server leaves our connection broken; user_ is set to null so
    // TearDown does not close it again.
    XCloseDisplay(user_);
    user_ = nullptr;
    server_.reset();
    // Seen at the socket, before Xlib reads it: Xlib's own path after a broken connection
    // releases the display's lock twice (ThreadSanitizer stops there), so it is never taken.
    EXPECT_FALSE(display_->connected());

    // Once the loop runs the display's handler, the descriptor is no longer watched and binds
    // report the service as unavailable.
    loop_.signalReadable(display_->fileDescriptor());
    loop_.runUntilIdle();
    EXPECT_FALSE(display_->connected());
    EXPECT_FALSE(loop_.isWatched(display_->fileDescriptor()));
    EXPECT_EQ(client->bind(1, kK, hotkeymods::control), kHotkeyServiceUnavailableStatus);
}

TEST_F(X11FrontmostTest, OnADisplayTheHostsFeedTheWorkspaceUntilTheyGo) {
    // DISPLAY alone, with no Wayland variables, so X11Hosts::open connects to the private server.
    SimulatedProcessEnvironment environment({{"DISPLAY", server_->displayName()}});
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {apps_.string()}, "xdg-open"});
    {
        // Inside a scope so the hosts are destroyed before the final check.
        auto hosts = X11Hosts::open(loop_, workspace, log_, environment);
        ASSERT_TRUE(hosts);
        EXPECT_TRUE(loop_.isWatched(hosts->display().fileDescriptor()));
        Window w = window("editor", "EditorMain", 0);
        // Marks the editor window active through user_, then syncs both connections and runs the
        // loop so the hosts' own display reads it.
        XChangeProperty(user_, DefaultRootWindow(user_), XInternAtom(user_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
        XSync(user_, False);
        XSync(hosts->display().handle(), False);
        loop_.signalReadable(hosts->display().fileDescriptor());
        loop_.runUntilIdle();
        EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "org.example.Editor");
        // An X11 session with a display: nothing is logged.
        EXPECT_TRUE(log_.messages().empty());
    }
    // Gone with the hosts: the workspace no longer reads from them.
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());
}

TEST_F(X11HostsTest, UnderXwaylandTheHostsWorkAndTheLogSaysTheyOnlySeeX11Windows) {
    SimulatedProcessEnvironment environment({{"DISPLAY", server_->displayName()}, {"WAYLAND_DISPLAY", "wayland-0"}});
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {}, "xdg-open"});
    auto hosts = X11Hosts::open(loop_, workspace, log_, environment);
    ASSERT_TRUE(hosts);
    // Both variables set: the hosts open and the log holds exactly the Wayland limit message.
    EXPECT_EQ(log_.messages(), (std::vector<std::string>{kWaylandShortcutFallbackLimit}));
}

// In these cases a nonempty WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland makes a Wayland session,
// whatever DISPLAY says; an empty WAYLAND_DISPLAY does not.
TEST(X11Hosts, AWaylandSessionIsToldByItsVariablesWhateverXwaylandProvides) {
    const std::pair<std::map<std::string, std::string>, bool> cases[] = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, false},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", ""}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, true},
    };
    for (const auto& [variables, wayland] : cases)
        EXPECT_EQ(isWaylandSession(SimulatedProcessEnvironment(variables)), wayland) << variables.size();
}

TEST(X11Hosts, UnderWaylandTheLogSaysWhatTheXServerCannotSee) {
    VirtualMainLoop loop;
    HostWorkspace workspace(HostWorkspace::Locations{"/proc", {}, "xdg-open"});
    CapturingUnifiedLog log;
    SimulatedProcessEnvironment environment(std::map<std::string, std::string>{{"XDG_SESSION_TYPE", "wayland"}});
    // No DISPLAY here, so open fails, but the Wayland limit is still logged first; later messages
    // are not checked.
    EXPECT_EQ(X11Hosts::open(loop, workspace, log, environment), nullptr);
    auto messages = log.messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0], kWaylandShortcutFallbackLimit);
}

TEST(X11Hosts, WithoutADisplayEachServiceSaysOnceWhyItIsMissing) {
    // An empty DISPLAY reads as unset, and a display that does not open is named; each reason gets
    // the same ending about shortcuts.
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{}, "No X display (DISPLAY is not set): "},
        {{{"DISPLAY", ""}}, "No X display (DISPLAY is not set): "},
        {{{"DISPLAY", ":1999"}}, "No X display (:1999 does not open): "},
    };
    for (const auto& [variables, why] : cases) {
        SCOPED_TRACE(why);
        // Each case has its own loop, workspace and log, so exactly one message per case can be
        // checked.
        VirtualMainLoop loop;
        HostWorkspace workspace(HostWorkspace::Locations{"/proc", {}, "xdg-open"});
        CapturingUnifiedLog log;
        EXPECT_EQ(X11Hosts::open(loop, workspace, log, SimulatedProcessEnvironment(variables)), nullptr);
        EXPECT_EQ(log.messages(), (std::vector<std::string>{why + "global shortcuts cannot be bound"}));
    }
}


}  // namespace
