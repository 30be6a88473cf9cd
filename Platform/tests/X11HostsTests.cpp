// The X11 hosts against a private Xvfb server. A second client connection (`user_`) plays the
// person at the keyboard through XTest, and the other programs on the desktop.

#include "Platform/HostWorkspace.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/X11Display.h"
#include "Platform/X11FrontmostApplication.h"
#include "Platform/X11KeyGrabs.h"
#include "Platform/X11ModifierLockService.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// Xlib after GoogleTest: its macros (None, Bool, Status) would break GoogleTest's templates.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;

class X11HostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        server_ = testsupport::XvfbServer::start(whyNot);
        if (!server_) GTEST_SKIP() << "X11 tests skipped: " << whyNot;
        display_ = X11Display::open(loop_, server_->displayName());
        ASSERT_TRUE(display_);
        user_ = XOpenDisplay(server_->displayName().c_str());
        ASSERT_TRUE(user_);
    }

    void TearDown() override {
        if (user_) XCloseDisplay(user_);
    }

    // The server handles everything the user sent, then our connection reads what came of it
    // on the loop.
    void settle() {
        XSync(user_, False);
        XSync(display_->handle(), False);
        display_->dispatchPending();
        loop_.runUntilIdle();
    }

    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(user_, XKeysymToKeycode(user_, symbol), down ? True : False, CurrentTime);
    }
    void tap(KeySym symbol) {
        key(symbol, true);
        key(symbol, false);
    }

    bool userSeesCapsLock() {
        XkbStateRec state{};
        XkbGetState(user_, XkbUseCoreKbd, &state);
        return (state.locked_mods & LockMask) != 0;
    }

    VirtualMainLoop loop_;
    std::unique_ptr<testsupport::XvfbServer> server_;
    std::unique_ptr<X11Display> display_;
    Display* user_ = nullptr;
};

using Report = std::tuple<std::uint64_t, std::uint32_t, bool>;

constexpr std::uint32_t kK = 40;  // virtual key code of K
constexpr std::uint32_t kJ = 38;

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
        X11KeyGrabs grabs(*display_, [&](auto owner, auto id, bool pressed) { reports.emplace_back(owner, id, pressed); });
        ASSERT_EQ(grabs.grab(7, 3, kK, c.modifiers), kHotkeyNoError);

        if (c.lock != NoSymbol) tap(c.lock);
        for (auto symbol : c.held) key(symbol, true);
        key(XK_k, true);
        key(XK_k, true);  // the key repeats while held
        if (c.modifiersLetGoFirst) {
            for (auto symbol : c.held) key(symbol, false);
            key(XK_k, false);
        } else {
            key(XK_k, false);
            for (auto symbol : c.held) key(symbol, false);
        }
        if (c.lock != NoSymbol) tap(c.lock);
        settle();

        std::vector<Report> expected;
        if (c.reported) expected = {{7, 3, true}, {7, 3, false}};
        EXPECT_EQ(reports, expected);
    }
}

TEST_F(X11HostsTest, ACombinationHeldElsewhereIsRefusedAsExistingAndLeavesNoGrabBehind) {
    X11KeyGrabs grabs(*display_, nullptr);
    Window root = DefaultRootWindow(user_);
    auto controlJ = XKeysymToKeycode(user_, XK_j);
    XGrabKey(user_, controlJ, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(user_, False);

    EXPECT_EQ(grabs.grab(1, 1, kJ, hotkeymods::control), kHotkeyExistsStatus);

    // Had the Caps Lock variant stayed grabbed, another program could not take it now.
    static int error = 0;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        error = e->error_code;
        return 0;
    });
    XGrabKey(user_, controlJ, ControlMask | LockMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(user_, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(error, 0);
    XUngrabKey(user_, controlJ, AnyModifier, root);
    XSync(user_, False);

    // Free again: ours now, and a second binding of the same keys or the same id is refused.
    EXPECT_EQ(grabs.grab(1, 1, kJ, hotkeymods::control), kHotkeyNoError);
    EXPECT_EQ(grabs.grab(2, 5, kJ, hotkeymods::control), kHotkeyExistsStatus);
    EXPECT_EQ(grabs.grab(1, 1, kK, hotkeymods::control), kHotkeyExistsStatus);
    EXPECT_EQ(grabs.grab(2, 1, kK, hotkeymods::control), kHotkeyNoError);
    EXPECT_EQ(grabs.ungrab(2, 9), kHotkeyEventNotHandledStatus);
    EXPECT_EQ(grabs.ungrab(1, 1), kHotkeyNoError);
    EXPECT_EQ(grabs.grab(2, 5, kJ, hotkeymods::control), kHotkeyNoError);
}

TEST_F(X11HostsTest, CapsLockIsLockedAndUnlockedThroughTheKeyboardExtension) {
    X11ModifierLockService service(*display_);
    auto connection = service.connect();
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->capsLockState());

    EXPECT_EQ(connection->setCapsLockState(true), kModifierLockSuccess);
    EXPECT_TRUE(connection->capsLockState());
    EXPECT_TRUE(userSeesCapsLock());

    EXPECT_EQ(connection->setCapsLockState(false), kModifierLockSuccess);
    EXPECT_FALSE(connection->capsLockState());
    EXPECT_FALSE(userSeesCapsLock());

    // The person's own press of the lock shows too.
    tap(XK_Caps_Lock);
    XSync(user_, False);
    EXPECT_TRUE(connection->capsLockState());
}

class X11FrontmostTest : public X11HostsTest {
protected:
    void SetUp() override {
        X11HostsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/orvane-x11-apps-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        apps_ = pattern;
        ownProgram_ = fs::read_symlink("/proc/self/exe").filename().string();
        write("org.example.Editor.desktop", "Exec=editor %F\nStartupWMClass=EditorMain\n");
        write("terminal.desktop", "Exec=term\n");
        write("tests.desktop", "Exec=/usr/bin/" + ownProgram_ + "\n");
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
        Window w = XCreateSimpleWindow(user_, DefaultRootWindow(user_), 0, 0, 10, 10, 0, 0, 0);
        if (className) {
            XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
            XSetClassHint(user_, w, &hint);
        }
        if (pid) {
            XChangeProperty(user_, w, XInternAtom(user_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pid), 1);
        }
        return w;
    }

    void activate(Window w) {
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

    activate(None);
    EXPECT_EQ(frontmost.activeWindow(), 0u);
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());

    // A window that is gone before we look reads as nothing, not as an error.
    Window gone = window("editor", "EditorMain", 0);
    XDestroyWindow(user_, gone);
    activate(gone);
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());
}

TEST_F(X11HostsTest, TheServerGoingAwayLeavesEveryHostRefusingInsteadOfEndingTheProcess) {
    X11KeyGrabs grabs(*display_, nullptr);
    X11ModifierLockService locks(*display_);
    XCloseDisplay(user_);
    user_ = nullptr;
    server_.reset();

    display_->dispatchPending();
    EXPECT_FALSE(display_->connected());
    EXPECT_EQ(grabs.grab(1, 1, kK, hotkeymods::control), kHotkeyServiceUnavailableStatus);
    EXPECT_EQ(locks.connect(), nullptr);
}

TEST(X11Display, ADisplayThatIsNotThereDoesNotOpen) {
    VirtualMainLoop loop;
    EXPECT_EQ(X11Display::open(loop, ":1999"), nullptr);
}

}  // namespace
