// The application model over the input service's client, as the app runs it, with the service
// in this process on the simulated kernel: permissions follow the service, the engine runs in
// the service, and the toggle shortcut is read from the keyboards.
#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "HotkeyKit/HotkeyDebugMode.h"
#include "HotkeyKit/HotkeyLogger.h"
#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/InputService/InputService.h"
#include "Orvane/InputService/InputServiceClient.h"
#include "Platform/Defaults.h"
#include "Platform/EvdevInput.h"
#include "Platform/ProcessIdentity.h"
#include "Platform/Testing/ScriptedConsent.h"
#include "Platform/LoginItems.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/SeatSessions.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/SoftwareUpdater.h"
#include "Platform/StandardOutput.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::inputservice;

namespace {

// kAlice is the user the simulated seat starts with and the user every test connection claims to
// be; kBob exists only to take the seat away from Alice.
constexpr uid_t kAlice = 1000;
constexpr uid_t kBob = 1001;
constexpr const char* kKeyboard = "event3";

// Members are built in declaration order. The kernel, input and seats therefore exist before the
// real InputService that runs over them, and the client exists before the hotkey manager built
// over it. The client reaches the in-process service only through socket pairs that connectClient
// makes.
class ModelOverServiceTest : public ::testing::Test {
protected:
    // The constructor body runs after every member, the service included, has been built, so the
    // keyboard is plugged into a service that already exists. The hotkey library's logger and
    // debug mode are shared by the whole process and are reset here so that no test's settings
    // reach the next.
    ModelOverServiceTest() {
        kernel.plug(kKeyboard);
        hotkeykit::HotkeyLogger::resetShared(
            hotkeykit::HotkeyLogger(hotkeyLog, std::make_shared<platform::VirtualClock>(), {}));
        hotkeykit::HotkeyDebugMode::shared().resetCurrent();
    }
    // The model is destroyed first and the service second, while the loop, client and simulators
    // they use still exist. After that the process-wide hotkey state is put back.
    ~ModelOverServiceTest() override {
        model.reset();
        service.reset();
        hotkeykit::HotkeyDebugMode::shared().resetCurrent();
        hotkeykit::HotkeyLogger::resetShared();
    }

    // The model's engine control is a RemapEngineControlReference over the same client. The client
    // connects only after the model is built, and settle then runs the exchange until nothing is
    // left to read, so the returned model already shows the service's answers.
    OrvaneAppModel& launch() {
        model = std::make_unique<OrvaneAppModel>(OrvaneAppServices{
            defaults, client, loginItems, workspace, loop, environment, output,
            [this]() -> hotkeykit::HotkeyManager& { return hotkeys; }, updates,
            [this] { return std::make_unique<RemapEngineControlReference>(client); }});
        client.connect();
        settle();
        return *model;
    }
    // The client's connector. It returns -1 when the service has been reset or socketpair fails.
    // The service keeps pair[0] with credentials for kAlice and this process, using start time 0
    // when that cannot be read. Both ends go into ends so that settle polls them.
    int connectClient() {
        int pair[2];
        if (!service || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
        service->addConnection(pair[0], inputservice::PeerCredentials{kAlice, ::getpid(),
                                                                  platform::processStartTime(::getpid()).value_or(0)});
        ends.push_back(pair[0]);
        ends.push_back(pair[1]);
        return pair[1];
    }
    // What poll() would do: every watched end with something to read is served until none has.
    void settle() {
        // Pending loop work runs first. Each round signals every watched end that poll reports as
        // readable and then runs the loop again. Settling stops at the first round with nothing
        // readable, or after 1000 rounds so that an endless exchange cannot hang the test.
        loop.runUntilIdle();
        for (int round = 0; round < 1000; ++round) {
            bool any = false;
            for (int fd : ends) {
                pollfd entry{fd, POLLIN, 0};
                // An end the loop no longer watches is skipped even if data waits on it.
                if (!loop.isWatched(fd) || ::poll(&entry, 1, 0) <= 0) continue;
                loop.signalReadable(fd);
                any = true;
            }
            if (!any) break;
            loop.runUntilIdle();
        }
    }
    // The kernel takes 1 for press and 0 for release. settle runs afterwards so the service reads
    // the event, and any reply reaches the model, before the next key is pressed.
    void key(std::uint16_t code, bool down) {
        kernel.key(kKeyboard, code, down ? 1 : 0);
        settle();
    }

    std::shared_ptr<platform::CapturingUnifiedLog> hotkeyLog = std::make_shared<platform::CapturingUnifiedLog>();
    testkit::TemporaryFolder stateHome;
    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel kernel{loop};
    platform::EvdevInput input{kernel, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, kAlice};
    platform::CapturingUnifiedLog log;
    testkit::ScriptedConsent consent{loop};
    // Tests may reset this service and build a new one over the same hosts to simulate the service
    // going away and coming back.
    std::unique_ptr<InputService> service = std::make_unique<InputService>(
        InputServiceHosts{loop, input, seats, log, consent});
    std::vector<int> ends;

    platform::MemoryDefaults defaults;
    platform::SimulatedLoginItems loginItems;
    platform::SimulatedWorkspace workspace;
    platform::SimulatedProcessEnvironment environment{{{"XDG_STATE_HOME", stateHome.path()}}};
    platform::CapturingStandardOutput output;
    platform::SimulatedSoftwareUpdater updater;
    OrvaneUpdateManager updates{updater, loop};
    // The connector lambda is called for each connection attempt, so after the service is replaced
    // a new attempt reaches the new service.
    InputServiceClient client{loop, [this] { return connectClient(); }, workspace, log, nullptr,
                              InputServiceClient::Options{}};
    hotkeykit::HotkeyManager hotkeys{loop, client, hotkeykit::HotkeyDebugMode::shared()};
    std::unique_ptr<OrvaneAppModel> model;
};

// On the seat's user, both permissions and the running engine come from the service. A Caps Lock
// tap is traced to an Escape tap on the desktop. Moving the seat to kBob withdraws the permission
// and stops the engine, and moving it back to kAlice restores both.
TEST_F(ModelOverServiceTest, ThePermissionsFollowTheServiceAndTheEngineRunsThere) {
    auto& m = launch();
    EXPECT_TRUE(m.permissionManager().hasAccessibility().get());
    EXPECT_TRUE(m.permissionManager().hasInputMonitoring().get());
    ASSERT_TRUE(service->engineRunning());
    EXPECT_TRUE(m.engineRunning().get());
    // The trace is cleared so that only the tap's output is checked; ends_with still tolerates
    // anything emitted before it.
    kernel.clearDesktopTrace();
    key(KEY_CAPSLOCK, true);
    key(KEY_CAPSLOCK, false);
    EXPECT_TRUE(kernel.desktopTrace().ends_with("+esc -esc")) << kernel.desktopTrace();

    seats.activate(kBob);
    settle();
    EXPECT_FALSE(m.permissionManager().hasAccessibility().get()) << "another user holds the seat";
    EXPECT_FALSE(m.engineRunning().get());
    EXPECT_FALSE(service->engineRunning());

    seats.activate(kAlice);
    settle();
    EXPECT_TRUE(m.permissionManager().hasAccessibility().get());
    EXPECT_TRUE(service->engineRunning());
}

// setToggleHotkey returns no error when it accepts Ctrl+Alt+K. Pressing and releasing that chord
// through the simulated kernel turns the remapper switch off, and the service's engine stops with
// it.
TEST_F(ModelOverServiceTest, TheToggleShortcutIsReadFromTheKeyboardsByTheService) {
    auto& m = launch();
    ASSERT_FALSE(m.setToggleHotkey(hotkeykit::Hotkey{
        hotkeykit::KeyCode::k, hotkeykit::ModifierSet{hotkeykit::ModifierSet::control, hotkeykit::ModifierSet::option}}));
    settle();
    ASSERT_TRUE(m.remapConfiguration().remapperEnabled);
    key(KEY_LEFTCTRL, true);
    key(KEY_LEFTALT, true);
    key(KEY_K, true);
    key(KEY_K, false);
    key(KEY_LEFTALT, false);
    key(KEY_LEFTCTRL, false);
    EXPECT_FALSE(m.remapConfiguration().remapperEnabled);
    EXPECT_FALSE(service->engineRunning());
}

// With the service gone, both the permission and the engine state read false. A new service is
// built, and the client is expected to connect to it once five virtual seconds have passed.
TEST_F(ModelOverServiceTest, AServiceThatIsGoneTakesThePermissionsAwayUntilItReturns) {
    auto& m = launch();
    service.reset();
    settle();
    EXPECT_FALSE(m.permissionManager().hasAccessibility().get());
    EXPECT_FALSE(m.engineRunning().get());
    service = std::make_unique<InputService>(
        InputServiceHosts{loop, input, seats, log, consent});
    loop.advanceBy(std::chrono::seconds(5));
    settle();
    EXPECT_TRUE(m.permissionManager().hasAccessibility().get());
    EXPECT_TRUE(service->engineRunning());
}

// Another program of the same user took control first: the app says which and leaves the
// engine alone, then takes control as soon as that program is gone.
TEST_F(ModelOverServiceTest, WhileAnotherProgramControlsTheServiceThePanelSaysWhichAndTheAppWaits) {
    // Before the app launches, a second connection from this same process sends a ControlMessage
    // and is settled, so it already holds control when the app's client connects.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // This very process stands for the other program, so that its name can be read.
    service->addConnection(pair[0], inputservice::PeerCredentials{kAlice, ::getpid(),
                                                                  platform::processStartTime(::getpid()).value_or(0)});
    auto control = inputservice::encode(inputservice::ControlMessage{});
    ASSERT_EQ(::write(pair[1], control.data(), control.size()), ssize_t(control.size()));
    ends.push_back(pair[0]);
    settle();

    // Because the other connection is this very process, the expected name is this executable's
    // path read from /proc/self/exe.
    auto& m = launch();
    const auto& words = m.engineControlledElsewhere().get();
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, "Another program (" + std::filesystem::read_symlink("/proc/self/exe").string() +
                          ") controls Orvane's input service")
        << "named by its executable";
    EXPECT_FALSE(m.engineRunning().get());
    EXPECT_FALSE(service->engineRunning()) << "nothing the app sets reaches the engine";

    ::close(pair[1]);
    // Closing the other program's end lets the service see it leave. After settle the notice is
    // cleared and the app's engine settings take effect.
    settle();
    EXPECT_EQ(m.engineControlledElsewhere().get(), std::nullopt);
    EXPECT_TRUE(m.engineRunning().get());
    EXPECT_TRUE(service->engineRunning());
}

// F5 alone is accepted with no registration error. Shift+K is refused by setToggleHotkey itself
// with the full reason, and F5 stays stored. Fn alone is then accepted.
TEST_F(ModelOverServiceTest, AToggleShortcutThatCouldSpellTextIsRefusedBeforeItIsSaved) {
    auto& m = launch();
    ASSERT_FALSE(m.setToggleHotkey(hotkeykit::Hotkey{hotkeykit::KeyCode::f5, hotkeykit::ModifierSet{}}));
    settle();
    EXPECT_EQ(m.toggleHotkeyRegistrationError().get(), std::nullopt) << "a function key may stand alone";

    const hotkeykit::Hotkey shiftK{hotkeykit::KeyCode::k, hotkeykit::ModifierSet::shift};
    auto refused = m.setToggleHotkey(shiftK);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->localizedDescription,
              "The shortcut " + shiftK.displayString() +
                  " cannot be the toggle shortcut: a hot key without Ctrl, Alt or Super could spell text; only a "
                  "function key may stand alone.");
    settle();
    EXPECT_EQ(m.storedToggleHotkey(), std::optional(hotkeykit::Hotkey{hotkeykit::KeyCode::f5, hotkeykit::ModifierSet{}}))
        << "the stored shortcut is kept";
    EXPECT_EQ(m.toggleHotkeyRegistrationError().get(), std::nullopt);
    EXPECT_FALSE(m.setToggleHotkey(hotkeykit::Hotkey{hotkeykit::KeyCode::function, hotkeykit::ModifierSet{}}))
        << "Fn alone is heard through the modifier watch";
}

// A Shift+K shortcut already stored in defaults bypasses setToggleHotkey's check. It is refused
// when registered through the service, and the registration error contains
// kUnwatchableHotkeyReason.
TEST_F(ModelOverServiceTest, AStoredToggleShortcutThatCouldSpellTextIsRefusedByTheServiceAndSaysWhy) {
    defaults.set(OrvaneAppModel::kToggleHotkeyKey,
                 hotkeykit::Hotkey{hotkeykit::KeyCode::k, hotkeykit::ModifierSet::shift}.displayString());
    auto& m = launch();
    settle();
    const auto& error = m.toggleHotkeyRegistrationError().get();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(std::string(hotkeykit::kUnwatchableHotkeyReason)), std::string::npos) << *error;
}

}  // namespace
