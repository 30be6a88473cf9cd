/*
 * Drives InputService through ServiceHarness peers, checking admission by the seat's active user,
 * control, configuration and run messages, frontmost-app scoping, the hot-key and flags watches,
 * debug lines, malformed frames, session switches and disconnects. Tests send messages with send
 * or sendRaw and type on the simulated kernel with tap, press and release. They then check what
 * each peer received alongside the kernel's desktop trace and grab state. Several tests rely on
 * the engine configuration being forgotten, and every virtual key being released, whenever control
 * is lost.
 */
#include "ServiceHarness.h"

#include "Platform/HotkeyBinder.h"

using namespace std::chrono_literals;

namespace orvane::inputservice::testing {
namespace {

using ServiceTest = ServiceHarness;

// Admission alone starts nothing. The status gives notRequested as the reason and reports the one
// keyboard without grabbing it.
TEST_F(ServiceTest, APeerOfTheActiveUserIsAdmittedAndToldWhyNothingRunsYet) {
    auto& alice = controller(kAlice);
    auto status = alice.last<StatusMessage>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->admitted);
    EXPECT_FALSE(status->running);
    EXPECT_EQ(status->reason, StopReason::notRequested);
    EXPECT_EQ(status->keyboards, 1u);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
}

TEST_F(ServiceTest, ConfigurationAndRunRemapAndStoppingLetsTheKeyboardGo) {
    auto& alice = controller(kAlice);
    startRemapping(alice);
    ASSERT_TRUE(service->engineRunning());
    EXPECT_TRUE(alice.last<StatusMessage>()->running);
    EXPECT_TRUE(kernel.isGrabbed(kKeyboard));
    tap(KEY_CAPSLOCK);
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();

    // Stopping sets the reason back to notRequested and releases the grab, so A passes unchanged.
    send(alice, RunMessage{false});
    EXPECT_FALSE(service->engineRunning());
    EXPECT_EQ(alice.last<StatusMessage>()->reason, StopReason::notRequested);
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
    kernel.clearDesktopTrace();
    tap(KEY_A);
    EXPECT_EQ(kernel.desktopTrace(), "+a -a");
}

TEST_F(ServiceTest, ADisabledConfigurationPassesEveryKey) {
    auto& alice = controller(kAlice);
    auto configuration = enabledConfiguration();
    // The run request is still honoured, but with the configuration disabled, Caps Lock passes
    // through as itself.
    configuration.isEnabled = false;
    send(alice, ConfigurationMessage{configuration});
    send(alice, RunMessage{true});
    kernel.clearDesktopTrace();
    tap(KEY_CAPSLOCK);
    EXPECT_EQ(kernel.desktopTrace(), "+capslock -capslock");
    EXPECT_FALSE(service->engineConfiguration().isEnabled);
}

TEST_F(ServiceTest, TheFrontmostApplicationDecidesAScopedBehaviour) {
    auto& alice = controller(kAlice);
    auto configuration = enabledConfiguration();
    for (auto& behavior : configuration.behaviors)
        behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"org.example.editor"}});
    send(alice, ConfigurationMessage{configuration});
    send(alice, RunMessage{true});
    // Holds Caps Lock for 300 ms, then taps H. A "+left " in the trace means the scoped behaviour
    // acted.
    auto capsH = [&] {
        kernel.clearDesktopTrace();
        press(KEY_CAPSLOCK);
        loop.advanceBy(300ms);
        tap(KEY_H);
        release(KEY_CAPSLOCK);
        return kernel.desktopTrace().find("+left ") != std::string::npos;
    };
    EXPECT_TRUE(capsH());
    send(alice, FrontmostMessage{"org.example.editor"});
    EXPECT_FALSE(capsH()) << "the behaviour is off in the excluded application";
    send(alice, FrontmostMessage{std::nullopt});
    EXPECT_TRUE(capsH());
}

// The app sends the new frontmost application as the desktop reports a focus change, and the
// user types at once: the message and the key are ready in the same turn of the loop, which
// serves the keyboards first. The controller's waiting message is taken before the key is
// judged; another connection's is not.
TEST_F(ServiceTest, AFrontmostMessageWaitingWhenAKeyIsReadDecidesThatKey) {
    auto& alice = controller(kAlice);
    // A second peer of the same user is admitted but does not control, which the last case uses.
    auto& other = connect(kAlice);
    auto configuration = enabledConfiguration();
    for (auto& behavior : configuration.behaviors)
        behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"org.example.editor"}});
    send(alice, ConfigurationMessage{configuration});
    send(alice, RunMessage{true});
    // Written, and ready in the same turn as H: the keyboard's signal comes first. A focus
    // change may be two messages (no application, then the new one): both apply before H.
    auto typeWith = [&](Peer& sender, const Message& message, std::optional<Message> before = std::nullopt) {
        kernel.clearDesktopTrace();
        press(KEY_CAPSLOCK);
        loop.advanceBy(300ms);
        // H goes down on the kernel before the frame is written, so both are ready in the same
        // loop turn. The pump then handles them together.
        kernel.press(kKeyboard, KEY_H);
        // The optional earlier message is joined into the same write, so both frames arrive
        // together, ahead of H.
        auto frame = (before ? encode(*before) : std::string()) + encode(message);
        EXPECT_EQ(::write(sender.fd, frame.data(), frame.size()), ssize_t(frame.size()));
        loop.signalReadable(sender.serviceFd);
        pump();
        release(KEY_H);
        release(KEY_CAPSLOCK);
        // The trace is padded with spaces so that " +left " and " +h " match whole entries, even
        // at either end.
        return " " + kernel.desktopTrace() + " ";
    };
    auto trace = typeWith(alice, FrontmostMessage{"org.example.editor"});
    EXPECT_EQ(trace.find(" +left "), std::string::npos) << trace;
    // With the behaviour off, H reaches the desktop as itself.
    EXPECT_NE(trace.find(" +h "), std::string::npos) << trace;
    trace = typeWith(alice, FrontmostMessage{std::nullopt});
    EXPECT_NE(trace.find(" +left "), std::string::npos) << trace;
    trace = typeWith(alice, FrontmostMessage{"org.example.editor"}, FrontmostMessage{std::nullopt});
    EXPECT_EQ(trace.find(" +left "), std::string::npos) << "judged by the second message: " << trace;
    // This resets the frontmost app to none before the other peer's attempt.
    trace = typeWith(alice, FrontmostMessage{std::nullopt});
    // Not the controller: its message is read in its own turn, and refused.
    trace = typeWith(other, FrontmostMessage{"org.example.editor"});
    // The other peer's message is not applied, so the behaviour still acts. The refusal arrives as
    // exactly one error.
    EXPECT_NE(trace.find(" +left "), std::string::npos) << trace;
    EXPECT_EQ(other.all<ErrorMessage>().size(), 1u);
}

TEST_F(ServiceTest, WatchedHotKeysAreReportedPressedAndReleasedWhetherOrNotTheEngineRuns) {
    auto& alice = controller(kAlice);
    // The test names the virtual code 40 as K and presses KEY_K for it.
    constexpr std::uint16_t kVirtualK = 40;
    send(alice, HotkeysMessage{{WatchedHotkey{7, kVirtualK, platform::hotkeymods::command | platform::hotkeymods::shift}}});
    press(KEY_LEFTMETA);
    press(KEY_LEFTSHIFT);
    tap(KEY_K);
    release(KEY_LEFTSHIFT);
    tap(KEY_K);  // without Shift: another combination
    release(KEY_LEFTMETA);
    auto reports = alice.all<HotkeyMessage>();
    // Only Command+Shift+K matches, giving one press and one release. The second K, without Shift,
    // reports nothing.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].id, 7u);
    EXPECT_TRUE(reports[0].pressed);
    EXPECT_FALSE(reports[1].pressed);

    startRemapping(alice);
    press(KEY_LEFTMETA);
    press(KEY_LEFTSHIFT);
    tap(KEY_K);
    // With the engine grabbing the keyboard, the watch still sees the press and release, bringing
    // the total to 4.
    EXPECT_EQ(alice.all<HotkeyMessage>().size(), 4u) << "the engine's grab hides nothing from the watch";
    release(KEY_LEFTSHIFT);
    release(KEY_LEFTMETA);
}

TEST_F(ServiceTest, ModifierChangesIncludingFnReachOnlyAPeerThatWatchesThem) {
    auto& alice = controller(kAlice);
    tap(KEY_FN);
    EXPECT_TRUE(alice.all<FlagsMessage>().empty());
    send(alice, WatchFlagsMessage{true});
    // Turning the watch on sends the current flags before any change.
    ASSERT_EQ(alice.all<FlagsMessage>().size(), 1u) << "the current flags first";
    press(KEY_FN);
    ASSERT_TRUE(alice.last<FlagsMessage>());
    EXPECT_TRUE(alice.last<FlagsMessage>()->flags & platform::eventflags::function);
    release(KEY_FN);
    EXPECT_FALSE(alice.last<FlagsMessage>()->flags & platform::eventflags::function);
    tap(KEY_A);
    // The count is 3: the current flags, Fn down and Fn up.
    EXPECT_EQ(alice.all<FlagsMessage>().size(), 3u) << "a letter changes no flag";
}

TEST_F(ServiceTest, DebugLinesGoOnlyToTheActiveUsersAppAndOnlyWhileSwitchedOn) {
    // A standing grant lets the debug lines flow without asking.
    consent.standing = platform::KeyRecordingConsent::Answer::granted;
    auto& alice = controller(kAlice);
    auto& bob = connect(kBob);
    startRemapping(alice, false);
    tap(KEY_A);
    EXPECT_TRUE(alice.all<DebugLineMessage>().empty());
    send(alice, ConfigurationMessage{enabledConfiguration(true)});
    tap(KEY_A);
    auto lines = alice.all<DebugLineMessage>();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(bob.all<DebugLineMessage>().empty());
    // No record in the service's own log contains "keyCode", even while debug lines are sent.
    for (const auto& record : log.messages()) EXPECT_EQ(record.find("keyCode"), std::string::npos) << record;
    send(alice, ConfigurationMessage{enabledConfiguration(false)});
    auto before = alice.all<DebugLineMessage>().size();
    tap(KEY_A);
    EXPECT_EQ(alice.all<DebugLineMessage>().size(), before);
}

TEST_F(ServiceTest, APeerThatIsNotTheActiveUserIsTurnedAwayByItsFirstHeaderUnread) {
    auto& bob = connect(kBob);
    EXPECT_FALSE(bob.last<StatusMessage>()->admitted);
    EXPECT_EQ(bob.last<StatusMessage>()->reason, StopReason::inactiveSession);
    EXPECT_EQ(bob.last<StatusMessage>()->keyboards, 0u) << "not even the keyboards are told";
    // The largest frame there may be, whose payload is not even JSON: only its header is read.
    std::string frame = encode(RunMessage{true}).substr(0, kHeaderBytes - 4);
    for (int i = 0; i < 4; ++i) frame.push_back(char((kMaxPayloadBytes >> (8 * i)) & 0xFF));
    frame += std::string(kMaxPayloadBytes, '{');
    // Only the first 64 KiB are written. The service must close the connection after the header
    // without waiting for the rest.
    ASSERT_EQ(::write(bob.fd, frame.data(), 64 * 1024), 64 * 1024);
    pump();
    EXPECT_TRUE(bob.closedByService);
    ASSERT_EQ(bob.all<ErrorMessage>().size(), 1u);
    EXPECT_NE(bob.last<ErrorMessage>()->message.find("active session"), std::string::npos);
    EXPECT_FALSE(service->engineRunning());
    EXPECT_TRUE(forgotten(service->engineConfiguration()));
    EXPECT_EQ(service->connectionCount(), 0u);

    // Silence ends a stranger's stay too.
    auto& quiet = connect(kBob);
    // One millisecond short of the timeout, the silent stranger is still connected. The final
    // millisecond ends its stay.
    loop.advanceBy(InputService::kStrangerTimeout - 1ms);
    EXPECT_EQ(service->connectionCount(kBob), 1u);
    loop.advanceBy(1ms);
    pump();
    EXPECT_TRUE(quiet.closedByService);
    EXPECT_EQ(service->connectionCount(kBob), 0u);
}

// disconnects tells whether the service closes the connection after the error, or keeps it open.
struct BadMessage {
    const char* name;
    std::string bytes;
    bool disconnects;
};

// Builds 'O', 'I', the version and a zero byte, then the payload size as four bytes, least
// significant first. For example, size 258 gives 0x02 0x01 0x00 0x00.
std::string header(std::uint8_t version, std::uint32_t size) {
    std::string out = {'O', 'I', char(version), 0};
    for (int i = 0; i < 4; ++i) out.push_back(char((size >> (8 * i)) & 0xFF));
    return out;
}
std::string framed(const std::string& payload) { return header(kProtocolVersion, std::uint32_t(payload.size())) + payload; }

TEST_F(ServiceTest, BadMessagesAreRefusedWithAnErrorAndChangeNothing) {
    // The three framing errors disconnect the peer. Errors found in a well-framed payload are
    // refused, but the connection stays open.
    const BadMessage cases[] = {
        {"too long", header(kProtocolVersion, kMaxPayloadBytes + 1), true},
        {"wrong version", header(kProtocolVersion + 1, 2) + "{}", true},
        {"garbage", "GET / HTTP/1.1\r\n\r\n", true},
        {"not JSON", framed("{\"type\":"), false},
        {"not an object", framed("[1,2]"), false},
        {"unknown type", framed(R"({"type":"format"})"), false},
        {"extra member", framed(R"({"type":"run","run":true,"as":"root"})"), false},
        {"wrong field type", framed(R"({"type":"run","run":"yes"})"), false},
        {"bad configuration", framed(R"({"type":"configuration","configuration":{"holdMode":"sideways"}})"), false},
        {"too many hot keys", framed(R"({"type":"hotkeys","hotkeys":[)" + [] {
             std::string list;
             // The loop runs while i is at most the limit, so it builds kMaxWatchedHotkeys plus
             // one entries, one over the limit.
             for (std::size_t i = 0; i <= kMaxWatchedHotkeys; ++i)
                 list += std::string(i ? "," : "") + R"({"id":1,"keyCode":1,"modifiers":0})";
             return list;
         }() + "]}"), false},
        {"a message only the service sends", encode(StatusMessage{}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes control on a fresh connection and hangs up afterwards, so one case's
        // error count never leaks into the next.
        auto& alice = controller(kAlice);
        sendRaw(alice, c.bytes);
        ASSERT_EQ(alice.all<ErrorMessage>().size(), 1u);
        EXPECT_FALSE(alice.last<ErrorMessage>()->message.empty());
        EXPECT_EQ(alice.closedByService, c.disconnects);
        EXPECT_FALSE(service->engineRunning());
        EXPECT_TRUE(forgotten(service->engineConfiguration()));
        hangUp(alice);
    }
}

TEST_F(ServiceTest, ATruncatedMessageIsNeverApplied) {
    auto& alice = controller(kAlice);
    auto frame = encode(ConfigurationMessage{enabledConfiguration()});
    // The frame is sent without its last byte, so its payload is never complete. Hanging up must
    // leave the configuration unapplied.
    sendRaw(alice, frame.substr(0, frame.size() - 1));
    hangUp(alice);
    EXPECT_TRUE(forgotten(service->engineConfiguration()));
    EXPECT_EQ(service->connectionCount(), 0u);
}

TEST_F(ServiceTest, ASessionSwitchReleasesEverythingAndTheNewUserIsLeftAloneUntilTheirAppPushes) {
    auto& alice = controller(kAlice);
    auto& bob = connect(kBob);
    startRemapping(alice);
    send(alice, HotkeysMessage{{WatchedHotkey{1, 40, platform::hotkeymods::control}}});
    press(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    press(KEY_H);
    // Caps Lock held with H leaves a virtual key down, so the switch must release it.
    ASSERT_TRUE(kernel.anyVirtualKeyDown());

    seats.activate(kBob);
    pump();
    // The virtual keys are released at once when the seat changes, not when the physical keys come
    // up.
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    EXPECT_FALSE(service->engineRunning());
    EXPECT_TRUE(forgotten(service->engineConfiguration())) << "Alice's setup is forgotten";
    EXPECT_FALSE(alice.last<StatusMessage>()->admitted);
    EXPECT_TRUE(bob.last<StatusMessage>()->admitted);
    // The keyboard is let go once the keys it pressed through the engine are up.
    release(KEY_H);
    release(KEY_CAPSLOCK);
    pump();
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));

    kernel.clearDesktopTrace();
    tap(KEY_CAPSLOCK);
    tap(KEY_K);
    EXPECT_EQ(kernel.desktopTrace(), "+capslock -capslock +k -k") << "nothing remapped for Bob yet";
    EXPECT_TRUE(alice.all<HotkeyMessage>().empty()) << "Alice hears nothing of Bob's typing";

    send(alice, RunMessage{true});
    // Alice is no longer admitted, so her run request changes nothing. Bob must push his own
    // setup.
    EXPECT_FALSE(service->engineRunning()) << "Alice can no longer start it";
    startRemapping(bob);
    EXPECT_TRUE(service->engineRunning());
}

TEST_F(ServiceTest, AnAppThatVanishesMidHoldLeavesNothingDown) {
    auto& alice = controller(kAlice);
    startRemapping(alice);
    press(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    press(KEY_H);
    ASSERT_TRUE(kernel.anyVirtualKeyDown());
    // Hanging up mid-hold releases the virtual keys, stops the engine and forgets the
    // configuration.
    hangUp(alice);
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    EXPECT_FALSE(service->engineRunning());
    EXPECT_TRUE(forgotten(service->engineConfiguration()));
    release(KEY_H);
    release(KEY_CAPSLOCK);
    // The grab is released only after the held physical keys come up.
    pump();
    EXPECT_FALSE(kernel.anyVirtualKeyDown());
    EXPECT_FALSE(kernel.isGrabbed(kKeyboard));
}

TEST_F(ServiceTest, TheLastConnectionClosingTellsTheIdleObserver) {
    int idle = 0;
    service->setIdleObserver([&] { ++idle; });
    auto& alice = controller(kAlice);
    auto& again = connect(kAlice);
    hangUp(alice);
    // Closing one connection while another remains does not tell the observer.
    EXPECT_EQ(idle, 0);
    hangUp(again);
    EXPECT_EQ(idle, 1);
}

TEST_F(ServiceTest, AKeyboardTheServiceMayNotReadIsReportedAsTheReason) {
    // Denying access to the only keyboard leaves nothing to grab, so the run request ends with
    // noKeyboards and a count of zero.
    kernel.deny(kKeyboard);
    auto& alice = controller(kAlice);
    startRemapping(alice);
    EXPECT_FALSE(alice.last<StatusMessage>()->running);
    EXPECT_EQ(alice.last<StatusMessage>()->reason, StopReason::noKeyboards);
    EXPECT_EQ(alice.last<StatusMessage>()->keyboards, 0u);
}

}  // namespace
}  // namespace orvane::inputservice::testing

namespace orvane::inputservice::testing {
namespace {

TEST_F(ServiceHarness, TheCapsLockStateIsReportedAndTheTriggerSwitchesALockLeftOnOffOnce) {
    auto& alice = controller(kAlice);
    startRemapping(alice);
    EXPECT_FALSE(alice.last<StatusMessage>()->capsLock);
    kernel.setDesktopCapsLock(true);  // left on at the desktop before the keyboard was taken
    // The desktop's Caps Lock is changed without a key. The new state shows in a status only after
    // the next tapped key.
    pump();
    tap(KEY_A);
    EXPECT_TRUE(alice.last<StatusMessage>()->capsLock);

    kernel.clearDesktopTrace();
    tap(KEY_CAPSLOCK);
    tap(KEY_CAPSLOCK);
    auto trace = kernel.desktopTrace();
    auto first = trace.find("+capslock -capslock");
    ASSERT_NE(first, std::string::npos) << trace;
    // Two taps of the trigger produce one Caps Lock switch, turning the lock off once rather than
    // toggling it each time.
    EXPECT_EQ(trace.find("+capslock -capslock", first + 1), std::string::npos) << "one switch, not a toggle each time";
}

}  // namespace
}  // namespace orvane::inputservice::testing
