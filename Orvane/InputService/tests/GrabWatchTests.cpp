// A keyboard that another program holds: the service runs on the others and says why one is
// left out.
#include "Orvane/InputService/GrabWatch.h"
#include "ServiceHarness.h"

namespace orvane::inputservice::testing {
namespace {

// Another program holds every keyboard: taking one is refused as the kernel does (EBUSY).
class HeldKernel final : public platform::InputKernel {
public:
    // Passes every call through to the simulated kernel, except exclusive grabs while held is
    // true.
    explicit HeldKernel(platform::SimulatedInputKernel& inner) : inner_(inner) {}
    bool held = true;

    std::vector<std::string> deviceNodes() override { return inner_.deviceNodes(); }
    OpenResult openKeyboard(const std::string& node, int& fd) override { return inner_.openKeyboard(node, fd); }
    void closeDevice(int fd) override { inner_.closeDevice(fd); }
    int readEvents(int fd, input_event* events, int capacity) override { return inner_.readEvents(fd, events, capacity); }
    bool hasPendingInput(int fd) override { return inner_.hasPendingInput(fd); }
    // Only exclusive grabs are refused, so a non-exclusive grab still reaches the simulated
    // kernel.
    bool grab(int fd, bool exclusive) override { return exclusive && held ? false : inner_.grab(fd, exclusive); }
    bool keyState(int fd, KeyBits& keys) override { return inner_.keyState(fd, keys); }
    bool createVirtualKeyboard() override { return inner_.createVirtualKeyboard(); }
    bool writeVirtual(const input_event* events, std::size_t count) override { return inner_.writeVirtual(events, count); }
    int watchDeviceDirectory() override { return inner_.watchDeviceDirectory(); }
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override { inner_.readDirectoryChanges(changes); }

private:
    platform::SimulatedInputKernel& inner_;
};

TEST(GrabWatchTest, AKeyboardHeldByAnotherProgramIsTheReasonGivenWhileTheEngineRuns) {
    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel simulated{loop};
    simulated.plug(kKeyboard);
    HeldKernel held{simulated};
    // GrabWatch stands between the input layer and the held kernel, so it sees each refused grab
    // and can answer whether any grab was refused.
    GrabWatch kernel{held};
    platform::EvdevInput input{kernel, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, kAlice};
    platform::CapturingUnifiedLog log;
    // The last host reports whether any grab was refused; the service gives that as its status
    // reason.
    InputService service{InputServiceHosts{loop, input, input, seats, log, [&] { return input.deviceCount(); },
                                           [&] { return kernel.anyGrabRefused(); }}};
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    service.addConnection(pair[0], kAlice);
    // Both frames are written before the loop turns, so one readable signal handles the
    // configuration and then the run request.
    for (const Message& message : {Message{ConfigurationMessage{enabledConfiguration()}}, Message{RunMessage{true}}}) {
        auto frame = encode(message);
        ASSERT_EQ(::write(pair[1], frame.data(), frame.size()), ssize_t(frame.size()));
    }
    // The virtual loop learns the fd is readable only when told so here.
    loop.signalReadable(pair[0]);
    loop.runUntilIdle();

    FrameReader reader;
    char buffer[65536];
    ssize_t got = ::read(pair[1], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    reader.append(buffer, std::size_t(got));
    std::optional<StatusMessage> last;
    std::string_view payload;
    // Only the last status counts, since it reflects the state after both requests.
    while (reader.next(payload) == FrameReader::Result::frame)
        if (auto decoded = decodePayload(payload); decoded.message)
            if (auto* status = std::get_if<StatusMessage>(&*decoded.message)) last = *status;
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->running);
    // The engine runs on the keyboards it could take, and the reason given is the refused grab;
    // the held keyboard stays ungrabbed.
    EXPECT_EQ(last->reason, StopReason::grabRefused);
    EXPECT_FALSE(simulated.isGrabbed(kKeyboard));
    ::close(pair[1]);
}

}  // namespace
}  // namespace orvane::inputservice::testing
