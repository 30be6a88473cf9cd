// Who may do what at the service's socket: one controller among the active user's connections,
// strangers turned away unread, room always kept for the active user, and nothing of what is
// typed heard by anyone but the controller.
#include "ServiceHarness.h"

#include "Platform/HotkeyBinder.h"

using namespace std::chrono_literals;

namespace orvane::inputservice::testing {
namespace {

using DoorTest = ServiceHarness;

// Virtual key of the hot key these tests watch, always registered with Control; the first test
// types Left Ctrl with K against it and expects two hot key reports to the controller.
constexpr std::uint16_t kVirtualK = 40;
constexpr std::uint32_t kCtrl = platform::hotkeymods::control;

// Consent is granted and debug logging is on, so the controller hears the most a connection can.
// The second connection of the same user must see that it is running and who controls, and none of
// the rest.
TEST_F(DoorTest, ASecondConnectionOfTheSameUserLearnsNoKeyAndChangesNothing) {
    consent.standing = platform::KeyRecordingConsent::Answer::granted;
    auto& app = connect(kAlice);
    startRemapping(app, /*debugLogging=*/true);
    send(app, HotkeysMessage{{WatchedHotkey{1, kVirtualK, kCtrl}}});
    send(app, WatchFlagsMessage{true});
    // The first connection must already control before the second arrives, or the second could
    // take control itself.
    ASSERT_TRUE(app.last<StatusMessage>()->controlling);

    auto& other = connect(kAlice);
    auto status = *other.last<StatusMessage>();
    EXPECT_TRUE(status.admitted);
    EXPECT_FALSE(status.controlling);
    EXPECT_EQ(status.controllerPid, std::uint32_t(app.pid));
    // The harness gives each peer a start time of seven times its pid, so a controller with pid
    // 100 is reported with start time 700. Pid and start time together name one process.
    EXPECT_EQ(status.controllerStartTime, std::uint64_t(app.pid) * 7) << "so that a reused pid is not named";
    EXPECT_TRUE(status.debugLogging) << "told that debug lines are on, not what they say";
    EXPECT_EQ(status.keyNames, KeyNames::off) << "the controller's consent is its own business";
    EXPECT_TRUE(status.running);

    // Each message would take control or change what the engine does, so each must be refused.
    const Message attempts[] = {
        ControlMessage{},
        ConfigurationMessage{enabledConfiguration(false)},
        RunMessage{false},
        FrontmostMessage{"org.example.editor"},
        HotkeysMessage{{WatchedHotkey{2, kVirtualK, kCtrl}}},
        WatchFlagsMessage{true},
    };
    for (const auto& attempt : attempts) send(other, attempt);
    auto errors = other.all<ErrorMessage>();
    // One error per attempt, none dropped in silence, and every error names the controller's pid.
    ASSERT_EQ(errors.size(), std::size(attempts));
    for (const auto& error : errors)
        EXPECT_NE(error.message.find("pid " + std::to_string(app.pid)), std::string::npos) << error.message;
    // Neither the run request nor the configuration sent by the refused connection reached the
    // engine.
    EXPECT_TRUE(service->engineRunning());
    EXPECT_TRUE(service->engineConfiguration().debugLoggingEnabled);

    // Caps Lock is on at the desktop, so any status sent while the keys are typed carries it; the
    // other connection must never see it set.
    kernel.setDesktopCapsLock(true);
    press(KEY_LEFTCTRL);
    tap(KEY_K);
    release(KEY_LEFTCTRL);
    press(KEY_FN);
    release(KEY_FN);
    // The typed letters reach the controller as debug lines while consent stands, and never reach
    // the other connection.
    for (auto key : {KEY_S, KEY_E, KEY_C, KEY_R, KEY_E, KEY_T}) tap(key);
    EXPECT_FALSE(app.all<DebugLineMessage>().empty());
    EXPECT_EQ(app.all<HotkeyMessage>().size(), 2u);
    EXPECT_FALSE(app.all<FlagsMessage>().empty());
    EXPECT_TRUE(other.all<DebugLineMessage>().empty());
    EXPECT_TRUE(other.all<HotkeyMessage>().empty());
    EXPECT_TRUE(other.all<FlagsMessage>().empty());
    for (const auto& seen : other.all<StatusMessage>()) EXPECT_FALSE(seen.capsLock);
    // Being refused control does not close the connection.
    EXPECT_FALSE(other.closedByService) << "a connection of the active user may stay and watch the status";
}

TEST_F(DoorTest, TheControllersDepartureHandsControlToTheNextConnectionThatAsks) {
    auto& app = connect(kAlice);
    startRemapping(app);
    auto& first = connect(kAlice);
    auto& second = connect(kAlice);
    // Caps Lock is held past 300 ms and then H is pressed, so the service holds a virtual key
    // down. The assertion makes the release check after hang-up meaningful.
    press(KEY_CAPSLOCK);
    loop.advanceBy(300ms);
    press(KEY_H);
    ASSERT_TRUE(kernel.anyVirtualKeyDown());

    // The controller's hang-up must release every held virtual key, stop the engine and forget its
    // configuration. The other connections must learn there is no controller, shown by a
    // controller pid of 0.
    hangUp(app);
    EXPECT_FALSE(kernel.anyVirtualKeyDown()) << kernel.desktopTrace();
    EXPECT_FALSE(service->engineRunning());
    EXPECT_TRUE(forgotten(service->engineConfiguration())) << "the controller's setup goes with it";
    EXPECT_EQ(first.last<StatusMessage>()->controllerPid, 0u);
    // The physical keys come up only after the controller is gone, so nothing is left for them to
    // release.
    release(KEY_H);
    release(KEY_CAPSLOCK);

    // The order of asking decides: the second connection asks first, so it wins.
    send(second, ControlMessage{});
    send(first, ControlMessage{});
    EXPECT_TRUE(second.last<StatusMessage>()->controlling) << "the first to ask";
    EXPECT_FALSE(first.last<StatusMessage>()->controlling);
    EXPECT_EQ(first.last<StatusMessage>()->controllerPid, std::uint32_t(second.pid));
    // The new controller finds the engine stopped and unconfigured, so it must set it up and start
    // it itself.
    startRemapping(second);
    EXPECT_TRUE(service->engineRunning());
}

TEST_F(DoorTest, StrangersCanNeverTakeTheRoomOfTheActiveUserAndLeaveOnTime) {
    // Many users, each trying many connections that never finish a header.
    std::size_t accepted = 0;
    // Each stranger user tries three connections. A negative service fd means the service refused
    // it at accept.
    for (uid_t user = 2000; user < 2000 + InputService::kMaxConnections; ++user) {
        for (int i = 0; i < 3; ++i) {
            auto& stranger = connect(user);
            if (stranger.serviceFd < 0) continue;
            ++accepted;
            // Two bytes, never a whole header, so each admitted stranger stays an unfinished
            // stranger until its timeout.
            ASSERT_EQ(::write(stranger.fd, "OI", 2), 2);
        }
    }
    pump();
    // Strangers together fill every place except those reserved for the active user, and no single
    // user gets more than its own cap.
    EXPECT_EQ(accepted, InputService::kMaxConnections - InputService::kReservedForActiveUser);
    EXPECT_EQ(service->connectionCount(2000), InputService::kMaxConnectionsOfOtherUser);

    std::vector<Peer*> apps;
    // Even with the strangers' places full, the active user still gets every one of its places.
    for (std::size_t i = 0; i < InputService::kMaxConnectionsOfActiveUser; ++i) {
        apps.push_back(&connect(kAlice));
        ASSERT_GE(apps.back()->serviceFd, 0) << i;
    }
    startRemapping(*apps.front());
    EXPECT_TRUE(service->engineRunning());

    // Once the stranger timeout passes, every stranger is closed. Only the active user's
    // connections remain, and the engine never stopped.
    loop.advanceBy(InputService::kStrangerTimeout);
    pump();
    EXPECT_EQ(service->connectionCount(), InputService::kMaxConnectionsOfActiveUser);
    EXPECT_TRUE(service->engineRunning());
}

TEST_F(DoorTest, ANewcomerTurnedAwayBecauseTheUsersPlacesAreFullStillHearsWhoControls) {
    std::vector<Peer*> squatters;
    // Every place of the active user is taken, and the first of them becomes the controller.
    for (std::size_t i = 0; i < InputService::kMaxConnectionsOfActiveUser; ++i) squatters.push_back(&connect(kAlice));
    send(*squatters.front(), ControlMessage{});

    auto& app = connect(kAlice);
    // The newcomer is refused a place but is still sent exactly one status naming the controller
    // before its connection is closed.
    EXPECT_EQ(app.serviceFd, -1);
    EXPECT_TRUE(app.closedByService);
    ASSERT_EQ(app.all<StatusMessage>().size(), 1u);
    auto status = *app.last<StatusMessage>();
    EXPECT_TRUE(status.admitted);
    EXPECT_FALSE(status.controlling);
    EXPECT_EQ(status.controllerPid, std::uint32_t(squatters.front()->pid));

    // Another user's newcomer learns nothing of the active user's programs.
    connect(kBob);
    // The second connection of another user is refused with nothing sent at all, unlike the active
    // user's refused newcomer.
    auto& stranger = connect(kBob);
    EXPECT_EQ(stranger.serviceFd, -1);
    EXPECT_TRUE(stranger.received.empty());
}

TEST_F(DoorTest, TheModifierWatchTellsTheFnKeyAndNothingOfShiftOrAlt) {
    auto& app = connect(kAlice);
    startRemapping(app);
    send(app, WatchFlagsMessage{true});
    // The count is taken as the baseline right after the watch is turned on, so only changes made
    // by the keys below are counted.
    auto heard = app.all<FlagsMessage>().size();
    for (auto key : {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTCTRL, KEY_LEFTMETA}) {
        press(key);
        tap(KEY_A);
        release(key);
    }
    EXPECT_EQ(app.all<FlagsMessage>().size(), heard) << "no Shift, Alt, Ctrl or Super";
    // Shift is already down when Fn is pressed, so the flags sent carry Fn alone.
    press(KEY_LEFTSHIFT);
    press(KEY_FN);
    ASSERT_EQ(app.all<FlagsMessage>().size(), heard + 1);
    EXPECT_EQ(app.last<FlagsMessage>()->flags, platform::eventflags::function) << "Fn alone, not the Shift held with it";
    release(KEY_FN);
    release(KEY_LEFTSHIFT);
    EXPECT_EQ(app.last<FlagsMessage>()->flags, 0u);
}

// AltGr+Q types "@" on a German layout, AltGr+A "ą" on a Polish one: an Alt hot key must not
// hear them unless the layout's Right Alt is Alt.
// AltGr types text (German "@", Polish "ą ż ó ł ć"). Whether Right Alt is Alt is the
// controller's word about the layout, so it counts only for a controller the user lets hear
// typed keys: any other hears no hot key, and no Fn change, while Right Alt is held.
TEST_F(DoorTest, RightAltIsAltToHotKeysOnlyForAControllerTheUserLetsHearTypedKeys) {
    // Alt in hot key modifiers.
    constexpr std::uint32_t kAlt = platform::hotkeymods::option;
    // Virtual keys of A, Z, O, L and C, and their Linux keys.
    const std::pair<std::uint16_t, std::uint16_t> letters[] = {{0, KEY_A}, {6, KEY_Z}, {31, KEY_O}, {37, KEY_L}, {8, KEY_C}};
    std::vector<WatchedHotkey> altLetters;
    // Ids run from 1 to 5 in the order of the letters, each letter with Alt.
    for (const auto& [virtualKey, linuxKey] : letters) altLetters.push_back({std::uint32_t(altLetters.size() + 1), virtualKey, kAlt});
    struct Case {
        const char* who;
        bool rightAltIsAlt;
        std::uint16_t alt;
        std::optional<platform::KeyRecordingConsent::Answer> consent;  // nothing: debug logging off
        // Five letters are tapped per case, and every hot key tap yields two reports, so a case
        // that hears the hot keys expects 10 and one that does not expects 0.
        std::size_t reports;
    };
    using Answer = platform::KeyRecordingConsent::Answer;
    const Case cases[] = {
        {"AltGr layout, Right Alt", false, KEY_RIGHTALT, std::nullopt, 0},
        {"AltGr layout, Left Alt", false, KEY_LEFTALT, std::nullopt, 10},
        {"says Right Alt is Alt, not asked", true, KEY_RIGHTALT, std::nullopt, 0},
        {"says Right Alt is Alt, refused", true, KEY_RIGHTALT, Answer::refused, 0},
        {"says Right Alt is Alt, Left Alt", true, KEY_LEFTALT, std::nullopt, 10},
        {"says Right Alt is Alt, allowed", true, KEY_RIGHTALT, Answer::granted, 10},
        {"AltGr layout, allowed", false, KEY_RIGHTALT, Answer::granted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Without a consent answer the standing answer is refused, and debug logging stays off so
        // consent is never asked.
        consent.standing = c.consent.value_or(Answer::refused);
        auto& app = connect(kAlice);
        startRemapping(app, /*debugLogging=*/c.consent.has_value());
        // The second field is the controller's word that the layout's Right Alt is Alt.
        send(app, HotkeysMessage{altLetters, c.rightAltIsAlt});
        send(app, WatchFlagsMessage{true});
        const auto flagsBefore = app.all<FlagsMessage>().size();
        press(c.alt);
        for (const auto& [virtualKey, linuxKey] : letters) tap(linuxKey);
        press(KEY_FN);
        release(KEY_FN);
        release(c.alt);
        // For example, "says Right Alt is Alt, refused" holds Right Alt with debug logging on but
        // consent refused, so it hears 0 reports.
        EXPECT_EQ(app.all<HotkeyMessage>().size(), c.reports);
        // Fn pressed and released while AltGr held: nothing, and nothing owed once it is up.
        EXPECT_EQ(app.all<FlagsMessage>().size() - flagsBefore, c.reports ? 2u : 0u);
        // Each case uses a connection of its own and ends it, and the clock passes the consent
        // pause before the next case connects.
        hangUp(app);
        loop.advanceBy(InputService::kConsentPause);
    }
}

TEST_F(DoorTest, AFrameThatDoesNotArriveWholeInTimeClosesItsConnection) {
    auto& app = controller(kAlice);
    auto frame = encode(RunMessage{true});
    // Every byte but the last, so the frame stays one byte short of whole.
    sendRaw(app, frame.substr(0, frame.size() - 1));
    // One millisecond short of the frame timeout the connection is still open; at exactly the
    // timeout it is closed. The run request was never whole, so the engine never ran.
    loop.advanceBy(InputService::kFrameTimeout - 1ms);
    pump();
    EXPECT_FALSE(app.closedByService);
    loop.advanceBy(1ms);
    pump();
    EXPECT_TRUE(app.closedByService);
    EXPECT_FALSE(service->engineRunning());

    // An idle connection between frames is no unfinished frame.
    auto& idle = controller(kAlice);
    // Ten frame timeouts pass with nothing unfinished, and the connection stays open.
    loop.advanceBy(10 * InputService::kFrameTimeout);
    pump();
    EXPECT_FALSE(idle.closedByService);
}

TEST_F(DoorTest, RefusalsRepeatOnlyAShortPrefixOfWhatThePeerSent) {
    auto& app = controller(kAlice);
    const std::string huge(200 * 1024, 'x');
    const std::string payloads[] = {
        R"({"type":")" + huge + R"("})",
        R"({"type":"run","run":true,")" + huge + R"(":1})",
        R"({"type":"frontmost","bundleIdentifier":")" + huge + R"("})",
        "[" + huge,
    };
    for (const auto& payload : payloads) {
        // The header is a real frame's header without its last four bytes, which this frame
        // replaces with the payload length.
        std::string frame = encode(RunMessage{true}).substr(0, kHeaderBytes - 4);
        // The length is appended low byte first. The first payload is 204811 bytes (0x3200B),
        // giving the bytes 0B 20 03 00.
        for (int i = 0; i < 4; ++i) frame.push_back(char((payload.size() >> (8 * i)) & 0xFF));
        sendRaw(app, frame + payload);
    }
    auto errors = app.all<ErrorMessage>();
    ASSERT_EQ(errors.size(), std::size(payloads));
    for (const auto& error : errors)
        EXPECT_LE(error.message.size(), std::string("refused: …").size() + kMaxErrorBytes) << error.message;
    // Refused payloads are answered with errors, not with closing the connection.
    EXPECT_FALSE(app.closedByService);
}

TEST_F(DoorTest, ConnectionLinesAreRateLimited) {
    // A thousand short connections shared among seven users, each opened and ended at once.
    for (int i = 0; i < 1000; ++i) hangUp(connect(3000 + uid_t(i % 7)));
    auto lines = log.messages();
    // However many connections come and go, the log holds at most twice the lines allowed in one
    // window.
    EXPECT_LE(lines.size(), 2 * InputService::kConnectionLinesPerWindow);
    // Once a window has passed, the next connection line comes with a summary saying how many
    // lines were left out.
    loop.advanceBy(InputService::kConnectionLineWindow);
    hangUp(connect(3000));
    lines = log.messages();
    ASSERT_FALSE(lines.empty());
    bool summarised = std::any_of(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.find("left out") != std::string::npos; });
    EXPECT_TRUE(summarised);
}

}  // namespace
}  // namespace orvane::inputservice::testing
