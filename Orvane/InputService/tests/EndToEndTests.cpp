// The real program, started by the app's own connector as its child over a socket pair, on a
// simulated kernel (the test build of the program, orvane-input-testing), typed through by
// this test acting as the keyboard.
#include "Orvane/InputService/InputServiceClient.h"
#include "Orvane/InputService/ServiceConnector.h"
#include "Platform/HostWorkspace.h"
#include "Platform/LocalService.h"
#include "Platform/PollMainLoop.h"
#include "Platform/Testing/HeadlessSway.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <linux/input.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

using namespace std::chrono_literals;

namespace orvane::inputservice {
namespace {

// Waits on real events, never on a timer: a deadline only bounds a test that has failed.
constexpr int kDeadlineMs = 20000;

class EndToEndTest : public ::testing::Test {
protected:
    EndToEndTest() {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, controlPath.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
    }
    ~EndToEndTest() override {
        if (keyboard >= 0) ::close(keyboard);
        ::close(listener);
    }

    template <typename Condition>
    bool turnUntil(Condition condition) {
        for (int waited = 0; waited < kDeadlineMs && !condition(); waited += 10) loop.runOnce(10ms);
        return condition();
    }
    bool acceptKeyboard() {
        return turnUntil([&] {
            pollfd fd{listener, POLLIN, 0};
            if (::poll(&fd, 1, 0) == 1) keyboard = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            return keyboard >= 0;
        });
    }
    std::string command(const std::string& line) {
        std::string text = line + "\n";
        EXPECT_EQ(::write(keyboard, text.data(), text.size()), ssize_t(text.size()));
        if (line != "trace") return {};
        std::string reply;
        char c;
        while (::read(keyboard, &c, 1) == 1 && c != '\n') reply.push_back(c);
        return reply;
    }

    testkit::TemporaryFolder folder;
    std::string controlPath = folder.path() + "/keyboard.sock";
    int listener = -1;
    int keyboard = -1;
    platform::PollMainLoop loop{platform::SystemClock::shared()};
    platform::SimulatedWorkspace workspace;
    platform::CapturingUnifiedLog log;
    ServiceConnector connector{ServiceConnector::Options{
        folder.path() + "/no-service.sock", ORVANE_INPUT_TESTING_PROGRAM, {"--simulated-kernel", controlPath},
        [] { return true; }}};
};

TEST_F(EndToEndTest, TheAppStartsTheProgramAsItsChildAndTypesThroughIt) {
    auto client = std::make_unique<InputServiceClient>(loop, [this] { return connector.connect(); }, workspace, log,
                                                       nullptr, InputServiceClient::Options{});
    client->connect();
    ASSERT_TRUE(connector.runsChild());
    // Out of reach of the terminal's job control: Ctrl+Z on the app never stops the keyboards.
    EXPECT_EQ(::getsid(connector.childPid()), connector.childPid());
    EXPECT_NE(::getpgid(connector.childPid()), ::getpgrp());
    ASSERT_TRUE(acceptKeyboard());
    ASSERT_TRUE(turnUntil([&] { return client->isTrustedToPostEvents(); })) << "the child admits its own user";
    EXPECT_TRUE(turnUntil([&] { return client->controls() && client->canReadKeyboardDevices(); }));

    auto configuration = RemapConfiguration::defaultConfiguration().normalized();
    client->update(RemapEngineConfiguration::from(configuration));
    client->start();
    ASSERT_TRUE(turnUntil([&] { return client->isRunning(); }));

    command("trace");
    command("tap " + std::to_string(KEY_A));
    EXPECT_EQ(command("trace"), "+a -a");
    command("tap " + std::to_string(KEY_CAPSLOCK));
    auto trace = command("trace");
    EXPECT_TRUE(trace.ends_with("+esc -esc")) << trace;

    // The app goes: the child lets everything go and ends.
    command("press " + std::to_string(KEY_CAPSLOCK));
    command("trace");
    client.reset();
    char c;
    EXPECT_TRUE(turnUntil([&] { return ::recv(keyboard, &c, 1, MSG_DONTWAIT) == 0; })) << "the child ended";
}

// On a wlroots desktop (a real sway, headless), a rule group excluded in one application is off
// in that application's window and on in the other's, end to end: the compositor tells the
// app, the app tells the service, and the service's engine judges the keys.
TEST_F(EndToEndTest, AnAppExclusionFollowsTheFocusedWindowOnAWlrootsDesktop) {
#ifndef ORVANE_TEST_WINDOW
    GTEST_SKIP() << "built without the test window";
#else
    testkit::HeadlessSway sway;
    if (!sway.available()) GTEST_SKIP() << sway.unavailable();
    testkit::TemporaryFolder apps;
    for (const char* id : {"org.orvane.First", "org.orvane.Second"})
        std::ofstream(apps.file(std::string(id) + ".desktop")) << "[Desktop Entry]\nType=Application\nName=" << id
                                                                << "\nExec=" << id << "\n";
    platform::HostWorkspace desktop(platform::HostWorkspace::Locations{"/proc", {apps.path()}, "xdg-open"});
    // The session's source as the app finds it: sway's window list.
    platform::SimulatedProcessEnvironment session(
        {{"WAYLAND_DISPLAY", sway.display()}, {"XDG_CURRENT_DESKTOP", "sway"}});
    platform::DesktopFrontmost frontmost(loop, desktop, nullptr, log, session);
    ASSERT_EQ(frontmost.kind(), platform::FrontmostSourceKind::wlroots);
    const auto* windows = frontmost.source();

    auto client = std::make_unique<InputServiceClient>(loop, [this] { return connector.connect(); }, desktop, log,
                                                       nullptr, InputServiceClient::Options{});
    client->connect();
    ASSERT_TRUE(acceptKeyboard());
    ASSERT_TRUE(turnUntil([&] { return client->controls() && client->canReadKeyboardDevices(); }));
    auto configuration = RemapConfiguration::defaultConfiguration().normalized();
    RuleGroup* layer = nullptr;
    for (auto& behavior : configuration.behaviors)
        if (auto* group = behavior.ruleGroup(); group && group->isEnabled && !layer) layer = group;
    ASSERT_NE(layer, nullptr);
    layer->appScope = AppScope{AppScopeMode::excludeListedApps, {"org.orvane.First"}};
    client->update(RemapEngineConfiguration::from(configuration));
    client->start();
    ASSERT_TRUE(turnUntil([&] { return client->isRunning(); }));

    // Caps Lock held and H typed in the focused window; the service has heard which it is
    // once a later request has been answered (one connection, in order).
    auto typeInto = [&](const std::string& application) {
        EXPECT_TRUE(turnUntil([&] { return client->frontmostSent() == application; })) << application;
        client->stop();
        EXPECT_TRUE(turnUntil([&] { return !client->isRunning(); }));
        client->start();
        EXPECT_TRUE(turnUntil([&] { return client->isRunning(); }));
        command("trace");
        command("press " + std::to_string(KEY_CAPSLOCK));
        command("tap " + std::to_string(KEY_H));
        command("release " + std::to_string(KEY_CAPSLOCK));
        return command("trace");
    };
    sway.openWindow({ORVANE_TEST_WINDOW, "org.orvane.First"});
    // The trace's words, one per key change.
    auto typed = [](const std::string& trace, const std::string& change) {
        return (" " + trace + " ").find(" " + change + " ") != std::string::npos;
    };
    auto excluded = typeInto("org.orvane.First");
    EXPECT_FALSE(typed(excluded, "+left")) << excluded;
    EXPECT_TRUE(typed(excluded, "+h")) << excluded;

    sway.openWindow({ORVANE_TEST_WINDOW, "org.orvane.Second"});
    auto included = typeInto("org.orvane.Second");
    EXPECT_TRUE(typed(included, "+left")) << included;
    EXPECT_FALSE(typed(included, "+h")) << included;

    ASSERT_TRUE(sway.command("[app_id=\"org.orvane.First\"] focus"));
    excluded = typeInto("org.orvane.First");
    EXPECT_FALSE(typed(excluded, "+left")) << excluded;

    // Keys typed as soon as the compositor has told the app of a focus change, with nothing
    // waited for: wired as the app wires it, the change goes on as it is heard, so the service
    // judges them by the new application, every time.
    client->followFrontmost(frontmost);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string next = round % 2 == 0 ? "org.orvane.Second" : "org.orvane.First";
        ASSERT_TRUE(sway.command("[app_id=\"" + next + "\"] focus"));
        ASSERT_TRUE(turnUntil([&] { return windows->frontmostApplication() == next; }));
        command("trace");
        command("press " + std::to_string(KEY_CAPSLOCK));
        command("tap " + std::to_string(KEY_H));
        command("release " + std::to_string(KEY_CAPSLOCK));
        auto trace = command("trace");
        EXPECT_EQ(typed(trace, "+left"), next == "org.orvane.Second") << next << ": " << trace;
    }
    frontmost.setApplicationObserver({});
#endif
}

}  // namespace
}  // namespace orvane::inputservice

namespace orvane::inputservice {
namespace {

int exitStatusOf(const std::vector<std::string>& arguments) {
    auto child = platform::spawnWithConnection(ORVANE_INPUT_PROGRAM, arguments);
    if (!child) return -1;
    int status = 0;
    ::waitpid(child->pid, &status, 0);
    ::close(child->fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installed program has no simulated kernel to be talked into, and refuses what it does not
// know before it touches anything.
TEST(InstalledProgramTest, RefusesTheTestOptionAndBadArguments) {
    EXPECT_EQ(exitStatusOf({"--connection-fd", "3", "--simulated-kernel", "/tmp/x"}), 2);
    EXPECT_EQ(exitStatusOf({"--connection-fd", "x"}), 2);
    EXPECT_EQ(exitStatusOf({"--connection-fd", "0"}), 2);
    EXPECT_EQ(exitStatusOf({"--become-root"}), 2);
}

}  // namespace
}  // namespace orvane::inputservice
