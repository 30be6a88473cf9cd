// The app's client against the service in this process: the engine control, the permissions,
// hot keys, the flags watch, debug lines, reconnection, and typing while the app is stalled.
#include "Orvane/InputService/InputServiceClient.h"
#include "Platform/Workspace.h"
#include "ServiceHarness.h"

#include "Platform/ProcessIdentity.h"

#include <filesystem>

using namespace std::chrono_literals;

namespace orvane::inputservice::testing {
namespace {

// Runs an InputServiceClient on the harness's own loop, reaching the service through socket pairs
// made by connectClient. The observers record every running report and access change so that tests
// can compare whole sequences.
class ClientTest : public ServiceHarness {
protected:
    // The observers are installed before any connect, so the first report is never missed.
    ClientTest() {
        client.setRunningObserver([this](bool running) { runningReports.push_back(running); });
        client.setChangeObserver([this] { ++accessChanges; });
    }
    // The service is destroyed in the destructor body, which runs before the client member and the
    // harness base are torn down.
    ~ClientTest() override { service.reset(); }

    // Counts every attempt so that reconnection tests can see retries. It returns -1 when there is
    // no service or refuse is set, which the client treats as a failed connect.
    int connectClient() {
        ++attempts;
        if (!service || refuse) return -1;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
        // Each connection gets a fresh pid and a start time of pid times 7; for example, pid 4000
        // gets start time 28000. This gives every connection distinct credentials.
        const pid_t pid = nextPid++;
        service->addConnection(pair[0], PeerCredentials{user, pid, std::uint64_t(pid) * 7});
        otherEnds.push_back(pair[0]);
        otherEnds.push_back(pair[1]);
        return pair[1];
    }
    void connectAndSettle() {
        client.connect();
        pump();
    }
    // The new service is built on the same loop, input, seats, log and consent, so kernel, seat
    // and consent state survive the restart.
    void restartService() {
        service = std::make_unique<InputService>(InputServiceHosts{loop, input, seats, log, consent});
    }

    uid_t user = kAlice;
    bool refuse = false;
    int attempts = 0;
    platform::SimulatedWorkspace workspace;
    std::vector<std::string> debugLines;
    std::vector<bool> runningReports;
    int accessChanges = 0;
    // The client connects through connectClient and appends its debug lines to debugLines, which
    // the debug-logging test inspects.
    InputServiceClient client{loop,
                              [this] { return connectClient(); },
                              workspace,
                              log,
                              [this](std::string line) { debugLines.push_back(std::move(line)); },
                              InputServiceClient::Options{}};
};

TEST_F(ClientTest, TheEngineControlDrivesTheServiceEngine) {
    connectAndSettle();
    client.update(enabledConfiguration());
    client.start();
    pump();
    ASSERT_TRUE(service->engineRunning());
    EXPECT_TRUE(client.isRunning());
    EXPECT_EQ(runningReports, std::vector<bool>{true});
    kernel.clearDesktopTrace();
    tap(KEY_CAPSLOCK);
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();

    // Every update must raise the generation, which is how the test tells that the new threshold
    // was sent.
    auto generation = client.configurationGeneration();
    auto configuration = enabledConfiguration();
    configuration.dualRoleThresholdMs = 300;
    client.update(configuration);
    pump();
    EXPECT_GT(client.configurationGeneration(), generation);
    EXPECT_EQ(service->engineConfiguration().dualRoleThresholdMs, 300);

    client.stop();
    pump();
    EXPECT_FALSE(service->engineRunning());
    // The reports hold exactly one true and one false, so neither start nor stop is reported
    // twice.
    EXPECT_EQ(runningReports, (std::vector<bool>{true, false}));
}

TEST_F(ClientTest, ThePermissionsMeanAnAdmittingServiceAndAReadableKeyboard) {
    EXPECT_FALSE(client.isTrustedToPostEvents());
    EXPECT_FALSE(client.canReadKeyboardDevices());
    connectAndSettle();
    EXPECT_TRUE(client.isTrustedToPostEvents());
    EXPECT_TRUE(client.canReadKeyboardDevices());
    // Two changes follow from one connect: admission, then readable keyboards once the client
    // holds control.
    EXPECT_EQ(accessChanges, 2) << "admitted, then reading the keyboards once in control";

    // Giving the seat to Bob withdraws both permissions together and counts as a single third
    // change.
    seats.activate(kBob);
    pump();
    EXPECT_FALSE(client.isTrustedToPostEvents()) << "another user holds the seat";
    EXPECT_FALSE(client.canReadKeyboardDevices());
    EXPECT_EQ(client.status()->reason, StopReason::inactiveSession);
    EXPECT_EQ(accessChanges, 3);
}

TEST_F(ClientTest, BackInTheActiveSessionTheClientPushesItsSetupAgain) {
    connectAndSettle();
    client.update(enabledConfiguration());
    client.start();
    pump();
    seats.activate(kBob);
    pump();
    ASSERT_FALSE(service->engineRunning());
    // The test sends no update or start after Alice is back, so the engine can only be running
    // again because the client pushed its kept configuration and run request.
    seats.activate(kAlice);
    pump();
    EXPECT_TRUE(service->engineRunning());
    EXPECT_TRUE(service->engineConfiguration().isEnabled);
}

TEST_F(ClientTest, AServiceRestartIsFollowedByReconnectionAndTheSetupPushedAgain) {
    connectAndSettle();
    client.update(enabledConfiguration());
    client.start();
    auto binding = client.createClient();
    std::vector<std::pair<std::uint32_t, bool>> presses;
    binding->installHandler([&](std::uint32_t id, bool pressed) { presses.emplace_back(id, pressed); });
    // The binding is made before the restart, so its later firing proves that hot keys are
    // restored along with the configuration.
    ASSERT_EQ(binding->bind(5, 40, platform::hotkeymods::control), platform::kHotkeyNoError);
    pump();
    ASSERT_TRUE(service->engineRunning());

    // Destroying the service drops the client's connection. The client must report a stop and lose
    // its trust without any call from the test.
    service.reset();
    pump();
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.isRunning());
    EXPECT_EQ(runningReports, (std::vector<bool>{true, false}));
    EXPECT_FALSE(client.isTrustedToPostEvents());

    // Retries made during these 5 s fail. failed records their count, so a later attempt can be
    // told apart from them.
    loop.advanceBy(5s);  // retries find no service
    int failed = attempts;
    restartService();
    loop.advanceBy(5s);
    pump();
    EXPECT_GT(attempts, failed);
    ASSERT_TRUE(client.isConnected());
    EXPECT_TRUE(service->engineRunning());
    EXPECT_TRUE(client.isRunning());
    kernel.clearDesktopTrace();
    tap(KEY_CAPSLOCK);
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();
    press(KEY_LEFTCTRL);
    tap(KEY_K);
    release(KEY_LEFTCTRL);
    // Ctrl+K reaches binding 5 as one press and one release, through the new service.
    EXPECT_EQ(presses, (std::vector<std::pair<std::uint32_t, bool>>{{5, true}, {5, false}}));
}

// Two clients may share an id, but not a combination. The second client's bind of 40 with command
// returns the exists status, and unbinding id 7, which it never bound, returns the not-handled
// status.
TEST_F(ClientTest, HotKeyClientsKeepTheirOwnIdsAndCannotTakeEachOthersCombinations) {
    connectAndSettle();
    auto first = client.createClient();
    auto second = client.createClient();
    std::vector<std::string> heard;
    first->installHandler([&](std::uint32_t id, bool p) { heard.push_back("first " + std::to_string(id) + (p ? "+" : "-")); });
    second->installHandler([&](std::uint32_t id, bool p) { heard.push_back("second " + std::to_string(id) + (p ? "+" : "-")); });
    EXPECT_EQ(first->bind(1, 40, platform::hotkeymods::command), platform::kHotkeyNoError);
    EXPECT_EQ(second->bind(1, 38, platform::hotkeymods::command), platform::kHotkeyNoError);
    EXPECT_EQ(second->bind(2, 40, platform::hotkeymods::command), platform::kHotkeyExistsStatus);
    EXPECT_EQ(second->unbind(7), platform::kHotkeyEventNotHandledStatus);
    pump();
    press(KEY_LEFTMETA);
    tap(KEY_K);
    tap(KEY_J);
    release(KEY_LEFTMETA);
    // Each client's handler hears only its own binding: K goes to the first client, J to the
    // second.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1+", "first 1-", "second 1+", "second 1-"}));
    first.reset();
    pump();
    press(KEY_LEFTMETA);
    tap(KEY_K);
    release(KEY_LEFTMETA);
    EXPECT_EQ(heard.size(), 4u) << "a destroyed client's bindings are gone";
}

TEST_F(ClientTest, AFlagsTapHearsFnWhileEnabled) {
    connectAndSettle();
    std::vector<std::uint64_t> flags;
    auto tap = client.createFlagsTap([&](const platform::FlagsTapEvent& event) { flags.push_back(event.flags); });
    pump();
    // The flags are cleared after the pump because watching starts with a report of the current
    // flags, which is not part of this check.
    flags.clear();
    press(KEY_FN);
    release(KEY_FN);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[0] & platform::eventflags::function);
    EXPECT_FALSE(flags[1] & platform::eventflags::function);
    tap->setEnabled(false);
    pump();
    press(KEY_FN);
    release(KEY_FN);
    EXPECT_EQ(flags.size(), 2u);
}

TEST_F(ClientTest, AnotherControllerIsNamedByItsExecutableOnlyWhileItsProcessIsTheOneThatConnected) {
    const auto self = ::getpid();
    // The test's own pid and real start time act as another controller, so that the client can
    // resolve /proc/self/exe for it.
    const auto started = platform::processStartTime(self).value_or(0);
    ASSERT_NE(started, 0u);
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    struct Case {
        const char* what;
        std::uint64_t startTime;
        std::string named;
    };
    const Case cases[] = {
        {"the process that connected", started, "Another program (" + executable + ") controls Orvane's input service"},
        {"its id since given to another process", started + 1, "Another program controls Orvane's input service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This peer connects and takes control before the app does, so the app is admitted without
        // control.
        auto& other = connect(kAlice, PeerCredentials{kAlice, self, c.startTime});
        send(other, ControlMessage{});
        InputServiceClient app{loop, [this] { return connectClient(); }, workspace, log, nullptr, InputServiceClient::Options{}};
        app.connect();
        pump();
        EXPECT_FALSE(app.controls());
        EXPECT_EQ(app.controlledElsewhere(), c.named);
        hangUp(other);
        EXPECT_TRUE(app.controls()) << "control is taken once the other program is gone";
        EXPECT_EQ(app.controlledElsewhere(), std::nullopt);
    }
}

TEST_F(ClientTest, AnAppTurnedAwayBecauseAnotherProgramFillsTheUsersPlacesSaysWhichProgramControls) {
    std::vector<Peer*> squatters;
    // Filling every place allowed to the active user leaves none for the client. The first
    // squatter's ControlMessage makes it the controller that the turned-away client names.
    for (std::size_t i = 0; i < InputService::kMaxConnectionsOfActiveUser; ++i) squatters.push_back(&connect(kAlice));
    send(*squatters.front(), ControlMessage{});
    connectAndSettle();
    EXPECT_FALSE(client.isConnected());
    ASSERT_TRUE(client.controlledElsewhere());
    // rfind from position 0 tests that the text starts with the prefix, whatever executable
    // follows.
    EXPECT_EQ(client.controlledElsewhere()->rfind("Another program", 0), 0u) << *client.controlledElsewhere();
    for (auto* squatter : squatters) hangUp(*squatter);
    // Once the squatters are gone, a retry after 5 s gets in and takes control.
    loop.advanceBy(std::chrono::seconds(5));
    pump();
    EXPECT_TRUE(client.controls());
    EXPECT_EQ(client.controlledElsewhere(), std::nullopt);
}

TEST_F(ClientTest, TheAppSaysWhetherTypedKeysMayBeRecordedAndCanAskAgainAfterANo) {
    std::vector<int> heard;
    client.setKeyRecordingObserver([&] { heard.push_back(int(client.keyRecording())); });
    // With no standing answer, enabling debug logging makes the consent host ask.
    consent.standing.reset();
    connectAndSettle();
    client.update(enabledConfiguration(true));
    pump();
    EXPECT_EQ(client.keyRecording(), KeyRecording::asking);
    consent.answer(platform::KeyRecordingConsent::Answer::refused);
    pump();
    EXPECT_EQ(client.keyRecording(), KeyRecording::refused);
    // Asked again once the pause after a no is over.
    loop.advanceBy(InputService::kConsentPause);
    client.askToRecordKeysAgain();
    pump();
    EXPECT_EQ(client.keyRecording(), KeyRecording::asking);
    EXPECT_EQ(consent.asked.size(), 2u);
    consent.answer(platform::KeyRecordingConsent::Answer::granted);
    pump();
    EXPECT_EQ(client.keyRecording(), KeyRecording::allowed);
    // The sequence shows the refusal turning into off once the pause ends, before the second ask
    // and the grant.
    EXPECT_EQ(heard, (std::vector<int>{int(KeyRecording::asking), int(KeyRecording::refused), int(KeyRecording::off),
                                       int(KeyRecording::asking), int(KeyRecording::allowed)}));
}

TEST_F(ClientTest, DebugLinesReachTheAppsLogOnlyWhileDebugLoggingIsOn) {
    // A standing grant means no question is asked, so only the debug flag decides whether lines
    // are sent.
    consent.standing = platform::KeyRecordingConsent::Answer::granted;
    connectAndSettle();
    client.update(enabledConfiguration(false));
    client.start();
    pump();
    tap(KEY_A);
    // The key was typed with debug logging off, so no line reaches the app.
    EXPECT_TRUE(debugLines.empty());
    client.update(enabledConfiguration(true));
    pump();
    tap(KEY_A);
    EXPECT_FALSE(debugLines.empty());
}

TEST_F(ClientTest, TheFrontmostApplicationIsSentWhenItChanges) {
    auto configuration = enabledConfiguration();
    for (auto& behavior : configuration.behaviors)
        behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"org.example.editor"}});
    connectAndSettle();
    client.update(configuration);
    client.start();
    pump();
    // The desktop's source reports the change: it goes out at once, with no time passing.
    workspace.frontmost = "org.example.editor";
    // frontmostSent already holds the new name before any pump, so the report goes out without
    // waiting for the periodic look.
    client.frontmostChanged();
    EXPECT_EQ(client.frontmostSent(), "org.example.editor");
    pump();
    kernel.clearDesktopTrace();
    press(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    tap(KEY_H);
    release(KEY_CAPSLOCK);
    // Caps Lock held for 300 ms with H gives no left arrow, because every behaviour excludes the
    // editor.
    EXPECT_EQ(kernel.desktopTrace().find("+left "), std::string::npos) << kernel.desktopTrace();

    // A change no source told of is repaired by the periodic look.
    workspace.frontmost = std::nullopt;
    // No source reports this change. Waiting one default frontmostPeriod lets the client's own
    // poll notice the app is gone and send it.
    loop.advanceBy(InputServiceClient::Options{}.frontmostPeriod);
    pump();
    EXPECT_EQ(client.frontmostSent(), std::nullopt);
}

// The app's loop is separate from the service's; here it does not turn at all for 5 s while the
// user types, with debug logging on so that the service has lines the app never reads.
TEST_F(ClientTest, AStalledAppDelaysNoKey) {
    // The app gets its own loop, workspace and debug-line list, so its loop can be stopped while
    // the service's loop keeps turning.
    platform::VirtualMainLoop appLoop;
    platform::SimulatedWorkspace appWorkspace;
    std::vector<std::string> lines;
    int serviceEnd = -1;
    int appEnd = -1;
    InputServiceClient app{appLoop,
                           [&] {
                               int pair[2];
                               ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
                               // The credentials follow connectClient's scheme of pid times 7. The
                               // connector keeps both ends so the test can move frames by hand.
                               service->addConnection(pair[0], PeerCredentials{kAlice, 4999, 4999 * 7});
                               serviceEnd = pair[0];
                               appEnd = pair[1];
                               return pair[1];
                           },
                           appWorkspace,
                           log,
                           [&](std::string line) { lines.push_back(std::move(line)); },
                           InputServiceClient::Options{}};
    app.connect();
    app.update(enabledConfiguration(true));
    app.start();
    loop.runUntilIdle();
    // Admitted: the app asks for control; in control, it sends its setup, a frame a wake-up.
    for (int turn = 0; turn < 10; ++turn) {
        appLoop.signalReadable(appEnd);
        appLoop.runUntilIdle();
        while (readable(serviceEnd)) {
            loop.signalReadable(serviceEnd);
            loop.runUntilIdle();
        }
    }
    ASSERT_TRUE(service->engineRunning());

    // The app stalls now: appLoop is never run again.
    for (int i = 0; i < 5000; ++i) {
        kernel.clearDesktopTrace();
        auto before = loop.clock().monotonicNanos();
        kernel.tap(kKeyboard, KEY_A);
        loop.runUntilIdle();
        ASSERT_EQ(kernel.desktopTrace(), "+a -a") << "key " << i;
        ASSERT_EQ(loop.clock().monotonicNanos(), before) << "no key waits for anything";
        loop.advanceBy(1ms);
    }
    EXPECT_TRUE(service->engineRunning()) << "a stalled app is not disconnected";
    // The one connection is still counted, so the service neither dropped the app nor stalled on
    // it.
    EXPECT_EQ(service->connectionCount(), 1u);
}

}  // namespace
}  // namespace orvane::inputservice::testing

#include "Orvane/InputService/FallbackHotkeyBinder.h"

namespace orvane::inputservice::testing {
namespace {

// The display's binder stands in while the service is not there; a binding is on one side only.
TEST_F(ClientTest, HotKeysFallBackToTheDisplaysBinderWhileTheServiceIsAway) {
    // A simulated display binder stands in for the desktop's. With refuse set, the client's
    // connect fails, so the binding below can only go to the display.
    platform::SimulatedHotkeyBinder display{loop};
    FallbackHotkeyBinder binder{client, display};
    refuse = true;
    client.connect();
    pump();
    auto hotkeys = binder.createClient();
    std::vector<bool> presses;
    ASSERT_EQ(hotkeys->installHandler([&](std::uint32_t, bool pressed) { presses.push_back(pressed); }),
              platform::kHotkeyNoError);
    ASSERT_EQ(hotkeys->bind(1, 40, platform::hotkeymods::control), platform::kHotkeyNoError);
    // The display binder holds the binding while the service is away.
    EXPECT_EQ(display.bindings().size(), 1u);
    display.press(40, platform::hotkeymods::control);
    display.release(40, platform::hotkeymods::control);
    loop.runUntilIdle();
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));

    refuse = false;
    // The 5 s wait lets the client retry. Once the service is in use, the binding moves to it and
    // leaves the display.
    loop.advanceBy(5s);
    pump();
    ASSERT_TRUE(binder.usesService());
    EXPECT_TRUE(display.bindings().empty()) << "never bound on both sides";
    press(KEY_LEFTCTRL);
    tap(KEY_K);
    release(KEY_LEFTCTRL);
    EXPECT_EQ(presses, (std::vector<bool>{true, false, true, false}));

    // Losing the service moves the binding back to the display. Unbinding then removes it from
    // there.
    service.reset();
    pump();
    EXPECT_FALSE(binder.usesService());
    EXPECT_EQ(display.bindings().size(), 1u);
    EXPECT_EQ(hotkeys->unbind(1), platform::kHotkeyNoError);
    EXPECT_TRUE(display.bindings().empty());
}

}  // namespace
}  // namespace orvane::inputservice::testing

namespace orvane::inputservice::testing {
namespace {

// No display: a binding made before the service lets this user in waits for it.
TEST_F(ClientTest, WithoutADisplayABindingWaitsForTheService) {
    // The host binder is used here, and the bind succeeds before any connect; presses are heard
    // only after the service admits the client.
    FallbackHotkeyBinder binder{client, platform::HostHotkeyBinder::shared()};
    auto hotkeys = binder.createClient();
    std::vector<bool> presses;
    ASSERT_EQ(hotkeys->installHandler([&](std::uint32_t, bool pressed) { presses.push_back(pressed); }),
              platform::kHotkeyNoError);
    ASSERT_EQ(hotkeys->bind(1, 40, platform::hotkeymods::control), platform::kHotkeyNoError);
    connectAndSettle();
    ASSERT_TRUE(binder.usesService());
    press(KEY_LEFTCTRL);
    tap(KEY_K);
    release(KEY_LEFTCTRL);
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace orvane::inputservice::testing
