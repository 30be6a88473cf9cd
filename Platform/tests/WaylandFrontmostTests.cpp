// The wlroots source of the frontmost application, against a real sway on the headless backend
// with real Qt windows, each with its own application id.
#include "Platform/Clock.h"
#include "Platform/HostWorkspace.h"
#include "Platform/PollMainLoop.h"
#include "Platform/Testing/HeadlessSway.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"
#include "Platform/WaylandFrontmostApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

class WaylandFrontmostTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef ORVANE_TEST_WINDOW
        GTEST_SKIP() << "built without the test window";
#else
        if (!sway.available()) GTEST_SKIP() << sway.unavailable();
        std::ofstream(apps.file("org.orvane.First.desktop")) << "[Desktop Entry]\nType=Application\nName=First\nExec=first\n";
        std::ofstream(apps.file("second.desktop"))
            << "[Desktop Entry]\nType=Application\nName=Second\nExec=second\nStartupWMClass=org.orvane.Second\n";
#endif
    }

    pid_t openWindow(const std::string& applicationId) {
#ifdef ORVANE_TEST_WINDOW
        return sway.openWindow({ORVANE_TEST_WINDOW, applicationId});
#else
        return -1;
#endif
    }

    // Waits on the compositor's events; the deadline only bounds a test that failed.
    template <typename Condition>
    bool turnUntil(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) loop.runOnce(100ms);
        return condition();
    }

    testkit::HeadlessSway sway;
    testkit::TemporaryFolder apps;
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    HostWorkspace workspace{HostWorkspace::Locations{"/proc", {apps.path()}, "xdg-open"}};
};

TEST_F(WaylandFrontmostTest, TheActivatedWindowNamesItsInstalledApplication) {
    auto source = WaylandFrontmostApplication::open(loop, sway.display(), [this](const WindowIdentity& window) {
        return workspace.applicationIdentifier(window);
    }, log);
    ASSERT_NE(source, nullptr);
    workspace.setFrontmostSource(source.get());
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier()) << "an empty desktop";

    openWindow("org.orvane.First");
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.First"; }));
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "org.orvane.First");

    auto second = openWindow("org.orvane.Second");
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.Second"; }));
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "second") << "by its StartupWMClass";

    ASSERT_TRUE(sway.command("[app_id=\"org.orvane.First\"] focus"));
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.First"; }));
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "org.orvane.First");

    // A window no installed application owns is no application, though its id is known.
    openWindow("org.example.Unknown");
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.example.Unknown"; }));
    EXPECT_FALSE(workspace.frontmostApplicationBundleIdentifier());

    // The focused window goes: focus moves on, and the source follows.
    ASSERT_TRUE(sway.command("[app_id=\"org.orvane.Second\"] focus"));
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.Second"; }));
    sway.closeWindow(second);
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() != "org.orvane.Second"; }));
    EXPECT_NE(workspace.frontmostApplicationBundleIdentifier(), "second");
    workspace.setFrontmostSource(nullptr);
}

// The compositor says a focus change as a done for the window left and one for the window
// taken: the source tells it once, with the new application, never "none" in between.
TEST_F(WaylandFrontmostTest, OneFocusChangeIsOneChange) {
    auto source = WaylandFrontmostApplication::open(loop, sway.display(), [this](const WindowIdentity& window) {
        return workspace.applicationIdentifier(window);
    }, log);
    ASSERT_NE(source, nullptr);
    std::vector<std::string> heard;
    source->setChangeObserver([&] { heard.push_back(source->activeApplicationId()); });
    openWindow("org.orvane.First");
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.First"; }));
    openWindow("org.orvane.Second");
    ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == "org.orvane.Second"; }));
    for (int round = 0; round < 5; ++round) {
        for (const char* id : {"org.orvane.First", "org.orvane.Second"}) {
            heard.clear();
            ASSERT_TRUE(sway.command("[app_id=\"" + std::string(id) + "\"] focus"));
            ASSERT_TRUE(turnUntil([&] { return source->activeApplicationId() == id; }));
            // Anything more would come within the same batch: nothing waits behind it.
            loop.runOnce(50ms);
            EXPECT_EQ(heard, std::vector<std::string>{id}) << "round " << round;
        }
    }
}

TEST(WaylandFrontmost, NoCompositorNoSource) {
    PollMainLoop loop{SystemClock::shared()};
    CapturingUnifiedLog log;
    testkit::TemporaryFolder folder;
    EXPECT_EQ(WaylandFrontmostApplication::open(loop, folder.file("wayland-9"), [](const WindowIdentity&) {
        return std::optional<std::string>();
    }, log), nullptr);
}

}  // namespace
