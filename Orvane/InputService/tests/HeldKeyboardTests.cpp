// A keyboard that another program holds: the service runs on the others and names the one
// left out.
#include "ServiceHarness.h"

namespace orvane::inputservice::testing {
namespace {

// The service is assembled by hand rather than through the harness, so that the simulated kernel
// can mark the keyboard as held elsewhere before EvdevInput is built on it.
TEST(HeldKeyboardTest, AKeyboardHeldByAnotherProgramIsNamedAsTheReasonWhileTheEngineRuns) {
    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel simulated{loop};
    simulated.plug(kKeyboard);
    simulated.setName(kKeyboard, "Desk Keyboard");
    simulated.holdElsewhere(kKeyboard);
    platform::EvdevInput input{simulated, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, kAlice};
    platform::CapturingUnifiedLog log;
    testkit::ScriptedConsent consent{loop};
    InputService service{InputServiceHosts{loop, input, seats, log, consent}};
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    service.addConnection(pair[0], PeerCredentials{kAlice, 4000});
    // The messages take control, send an enabled configuration, then ask to run. Each is written
    // and signalled on its own, so the loop reads exactly one frame per turn.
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
    // One read of up to 64 KiB gathers every reply written so far. The reader may hold several
    // frames, and the loop keeps only the last StatusMessage, which reflects the state after the
    // run request.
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
    // The engine runs even though its only keyboard could not be grabbed. The reason and the
    // listed name show why that keyboard is not remapped, and isGrabbed confirms it was never
    // taken.
    EXPECT_EQ(last->reason, StopReason::grabRefused);
    EXPECT_EQ(last->keyboardsNotRemapped, std::vector<std::string>{"Desk Keyboard"});
    EXPECT_FALSE(simulated.isGrabbed(kKeyboard));
    ::close(pair[1]);
}

}  // namespace
}  // namespace orvane::inputservice::testing

namespace orvane::inputservice::testing {
namespace {

// Keyboards the kernel makes for a driver in user space (Bluetooth LE through uhid) are taken;
// another program's uinput device and a keyboard with a pointer on its node are left alone, and
// the status names each with its reason.
TEST_F(ServiceHarness, UhidKeyboardsAreTakenAndEveryKeyboardLeftAloneIsNamedWithWhy) {
    // The sysfs path puts event5 beneath the virtual uhid device, which the expectation at 71
    // treats as a Bluetooth LE keyboard to grab.
    kernel.plugAt("event5", "/sys/devices/virtual/misc/uhid/0005:046D:B342.0001/input/input7/event5",
                  platform::DeviceProperties::keyboard("MX Keys"));
    // This node sits under /sys/devices/virtual/input with no uhid parent, so it counts as another
    // program's virtual device.
    kernel.plugAt("event6", "/sys/devices/virtual/input/input9/event6",
                  platform::DeviceProperties::keyboard("Remote Desktop"));
    auto combo = platform::DeviceProperties::keyboard("Logitech K400");
    // Adding relative X and Y axes makes the same node a pointer as well as a keyboard.
    combo.relativeAxes.set(REL_X).set(REL_Y);
    kernel.plug("event7", combo);
    auto& app = connect(kAlice);
    startRemapping(app);
    ASSERT_TRUE(service->engineRunning());
    EXPECT_TRUE(kernel.isGrabbed("event5")) << "a Bluetooth LE keyboard is remapped";
    EXPECT_FALSE(kernel.isGrabbed("event6"));
    EXPECT_FALSE(kernel.isGrabbed("event7"));
    auto status = *app.last<StatusMessage>();
    // The vectors are compared in order, so the status must list Remote Desktop before Logitech
    // K400.
    EXPECT_EQ(status.keyboardsLeftAlone,
              (std::vector<std::string>{
                  "Remote Desktop: is another program's virtual device, so its keys are not remapped",
                  "Logitech K400: has a pointer on the same device, so its keys are not remapped"}));

    // After the unplug and a pump, the next status drops the entry for event7, leaving only Remote
    // Desktop.
    kernel.unplug("event7");
    pump();
    EXPECT_EQ(app.last<StatusMessage>()->keyboardsLeftAlone.size(), 1u) << "an unplugged keyboard is no longer named";
}

}  // namespace
}  // namespace orvane::inputservice::testing
