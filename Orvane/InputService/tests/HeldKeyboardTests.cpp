// A keyboard that another program holds: the service runs on the others and names the one
// left out.
#include "ServiceHarness.h"

namespace orvane::inputservice::testing {
namespace {

TEST(HeldKeyboardTest, AKeyboardHeldByAnotherProgramIsNamedAsTheReasonWhileTheEngineRuns) {
    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel simulated{loop};
    simulated.plug(kKeyboard);
    simulated.setName(kKeyboard, "Desk Keyboard");
    simulated.holdElsewhere(kKeyboard);
    platform::EvdevInput input{simulated, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, kAlice};
    platform::CapturingUnifiedLog log;
    InputService service{InputServiceHosts{loop, input, seats, log}};
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    service.addConnection(pair[0], PeerCredentials{kAlice, 4000});
    for (const Message& message : {Message{ControlMessage{}}, Message{ConfigurationMessage{enabledConfiguration()}},
                                   Message{RunMessage{true}}}) {
        auto frame = encode(message);
        ASSERT_EQ(::write(pair[1], frame.data(), frame.size()), ssize_t(frame.size()));
        // One frame a wake-up.
        loop.signalReadable(pair[0]);
        loop.runUntilIdle();
    }

    FrameReader reader;
    char buffer[65536];
    ssize_t got = ::read(pair[1], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    reader.append(buffer, std::size_t(got));
    std::optional<StatusMessage> last;
    std::string_view payload;
    while (reader.next(payload) == FrameReader::Result::frame)
        if (auto decoded = decodePayload(payload); decoded.message)
            if (auto* status = std::get_if<StatusMessage>(&*decoded.message)) last = *status;
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->running);
    EXPECT_EQ(last->reason, StopReason::grabRefused);
    EXPECT_EQ(last->keyboardsNotRemapped, std::vector<std::string>{"Desk Keyboard"});
    EXPECT_FALSE(simulated.isGrabbed(kKeyboard));
    ::close(pair[1]);
}

}  // namespace
}  // namespace orvane::inputservice::testing
