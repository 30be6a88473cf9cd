// The machine's input kernel where no device is needed: the device directory and its changes,
// and a node that is no input device. With /dev/uinput at hand, the virtual keyboard too.
#include "Platform/LinuxInputKernel.h"
#include "Platform/Testing/EmulatedInputSystemCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::InputKernel;
using platform::LinuxInputKernel;

namespace {

// Each test gets an empty directory of its own under the temp path, emptied before and after it
// runs, so that files from an earlier run cannot show up as device nodes.
class LinuxInputKernelFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test binaries that run at once apart.
        root = fs::temp_directory_path() / ("orvane-input-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Writes one byte, so that the file is both created and written, which is the pair of changes
    // the watch test has to cope with.
    void touch(const std::string& name) { std::ofstream(root / name) << "x"; }

    fs::path root;
};

}  // namespace

TEST_F(LinuxInputKernelFolder, ListsEventNodesAndHearsThemComeAndGo) {
    touch("event0");
    touch("mouse0");
    LinuxInputKernel::Options options;
    options.inputDirectory = root.string();
    LinuxInputKernel kernel(options);
    // Only event nodes are listed, so mouse0 is left out.
    EXPECT_EQ(kernel.deviceNodes(), std::vector<std::string>{"event0"});

    int fd = -1;
    // A plain file opens but is not a keyboard; a missing node is gone, and fd stays -1 in both
    // cases.
    EXPECT_EQ(kernel.openKeyboard("event0", fd), InputKernel::OpenResult::notKeyboard);
    EXPECT_EQ(kernel.openKeyboard("event9", fd), InputKernel::OpenResult::gone);
    EXPECT_EQ(fd, -1);

    // The watch has to be in place before the changes below, or none of them are heard.
    ASSERT_GE(kernel.watchDeviceDirectory(), 0);
    touch("event5");
    touch("js0");
    fs::remove(root / "event0");
    std::vector<InputKernel::DirectoryChange> changes;
    kernel.readDirectoryChanges(changes);
    std::vector<std::pair<std::string, bool>> seen;
    for (auto& change : changes) seen.emplace_back(change.node, change.removed);
    // Creating and writing a file is a creation and, perhaps, an attribute change.
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    // js0 is not an event node and is not reported; the removal of event0 comes with removed set.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"event5", false}, {"event0", true}}));
}

// Skipped unless the machine offers a writable /dev/uinput; any real keyboard opened during the
// scan is closed again.
TEST(LinuxInputKernel, VirtualKeyboardIsNeverReadAsAKeyboard) {
    if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "no writable /dev/uinput here";
    LinuxInputKernel kernel;
    ASSERT_TRUE(kernel.createVirtualKeyboard(platform::virtualKeyboardDescription()));
    bool found = false;
    for (const auto& node : kernel.deviceNodes()) {
        int fd = -1;
        auto result = kernel.openKeyboard(node, fd);
        if (result == InputKernel::OpenResult::ours) found = true;
        if (result == InputKernel::OpenResult::keyboard) kernel.closeDevice(fd);
    }
    EXPECT_TRUE(found);
    // A Shift release followed by a report, so the write presses nothing.
    input_event batch[2]{};
    batch[0].type = EV_KEY;
    batch[0].code = KEY_LEFTSHIFT;
    batch[0].value = 0;
    batch[1].type = EV_SYN;
    batch[1].code = SYN_REPORT;
    EXPECT_TRUE(kernel.writeVirtual(batch, 2));
}

namespace {

// The kernel's own code over emulated evdev nodes and uinput.
class LinuxInputKernelOverEvdev : public ::testing::Test {
protected:
    // event3 is a plain keyboard; event4 adds relative X and Y, which makes it a pointer; the
    // kernel uses the emulated uinput path.
    LinuxInputKernelOverEvdev() {
        calls.addDevice("/dev/input/event3", platform::DeviceProperties::keyboard());
        auto combo = platform::DeviceProperties::keyboard("Keyboard with touchpad");
        combo.relativeAxes.set(REL_X).set(REL_Y);
        calls.addDevice("/dev/input/event4", combo);
        LinuxInputKernel::Options options;
        options.uinputPath = calls.uinputPath;
        kernel = std::make_unique<LinuxInputKernel>(options, &calls);
    }
    // Opens a node that is expected to be a keyboard and returns its descriptor.
    int open(const std::string& node) {
        int fd = -1;
        EXPECT_EQ(kernel->openKeyboard(node, fd), InputKernel::OpenResult::keyboard);
        return fd;
    }
    // Keeps only the key events as code and value pairs, leaving out scan codes and sync reports.
    std::vector<std::pair<int, int>> keys(const input_event* events, int count) {
        std::vector<std::pair<int, int>> result;
        for (int i = 0; i < count; ++i)
            if (events[i].type == EV_KEY) result.emplace_back(events[i].code, events[i].value);
        return result;
    }

    platform::VirtualMainLoop loop;
    platform::EmulatedInputSystemCalls calls{loop};
    std::unique_ptr<LinuxInputKernel> kernel;
};

}  // namespace

TEST_F(LinuxInputKernelOverEvdev, TakesKeyboardsOnlyAndMakesAVirtualKeyboardOfKeyboardKeys) {
    int fd = -1;
    // event4 is opened, found to be a pointer and closed; event9 never opens. That makes one
    // close.
    EXPECT_EQ(kernel->openKeyboard("event4", fd), InputKernel::OpenResult::pointer);
    EXPECT_EQ(kernel->openKeyboard("event9", fd), InputKernel::OpenResult::gone);
    EXPECT_EQ(calls.counts.closes, 1u);  // the refused node was closed again
    open("event3");

    const auto& description = platform::virtualKeyboardDescription();
    ASSERT_TRUE(kernel->createVirtualKeyboard(description));
    ASSERT_TRUE(calls.virtualKeyboardMade());
    // The virtual keyboard gets exactly the keys in the shared description, and its name and ids
    // come from the platform constants.
    EXPECT_EQ(calls.virtualKeys(), description.keys);
    EXPECT_STREQ(calls.virtualSetup().name, platform::kVirtualKeyboardName);
    EXPECT_EQ(calls.virtualSetup().id.bustype, BUS_VIRTUAL);
    EXPECT_EQ(calls.virtualSetup().id.vendor, platform::kVirtualKeyboardVendor);
    EXPECT_EQ(calls.virtualSetup().id.product, platform::kVirtualKeyboardProduct);
    EXPECT_GE(kernel->virtualKeyboardFd(), 0);
    // The kernel repeats what it holds, for the text console.
    EXPECT_TRUE(calls.virtualEventTypes().test(EV_REP));
}

TEST_F(LinuxInputKernelOverEvdev, AKeyboardsRepeatIsReadAndSet) {
    int fd = open("event3");
    // 250 and 33 are the repeat values the emulated device starts with; the value that is set must
    // be read back both from the device and through the kernel.
    EXPECT_EQ(kernel->repeat(fd), (InputKernel::Repeat{250, 33}));
    ASSERT_TRUE(kernel->setRepeat(fd, {60'000, 60'000}));
    EXPECT_EQ(calls.repeatOf("/dev/input/event3"), (std::pair<unsigned, unsigned>{60'000, 60'000}));
    EXPECT_EQ(kernel->repeat(fd), (InputKernel::Repeat{60'000, 60'000}));
}

TEST_F(LinuxInputKernelOverEvdev, OneReadPerBatchAndDroppedEventsComeBackAsTheDevicesState) {
    int fd = open("event3");
    input_event events[64];
    calls.key("/dev/input/event3", KEY_A, 1);
    auto reads = calls.counts.reads;
    int count = kernel->readEvents(fd, events, 64);
    EXPECT_EQ(count, 3);  // scan code, key, report
    // One read fetches the whole batch.
    EXPECT_EQ(calls.counts.reads - reads, 1u);
    EXPECT_EQ(keys(events, count), (std::vector<std::pair<int, int>>{{KEY_A, 1}}));

    // B goes down and A up while the queue overflows; C after it is stale, as the state shows it.
    calls.keyLost("/dev/input/event3", KEY_B, 1);
    calls.key("/dev/input/event3", KEY_A, 0);
    calls.key("/dev/input/event3", KEY_C, 1);
    // The lost events make the next read begin with a drop notice, followed by the device's state
    // wherever it differs from what was last read.
    count = kernel->readEvents(fd, events, 64);
    // The drop is reported, then the differences in key-code order.
    ASSERT_GT(count, 0);
    EXPECT_EQ(events[0].type, EV_SYN);
    EXPECT_EQ(events[0].code, SYN_DROPPED);
    // In key-code order: KEY_A is 30, KEY_C 46 and KEY_B 48. So A's release, C's press and B's
    // press, even though B went down first.
    EXPECT_EQ(keys(events, count), (std::vector<std::pair<int, int>>{{KEY_A, 0}, {KEY_C, 1}, {KEY_B, 1}}));
    EXPECT_EQ(events[count - 1].type, EV_SYN);
    // After the resync the queue is empty, so the next read returns nothing.
    EXPECT_EQ(kernel->readEvents(fd, events, 64), 0);

    // Differences wider than the reader's buffer come in turns.
    calls.keyLost("/dev/input/event3", KEY_B, 0);
    calls.keyLost("/dev/input/event3", KEY_C, 0);
    calls.keyLost("/dev/input/event3", KEY_D, 1);
    std::vector<std::pair<int, int>> seen;
    // A two-event buffer forces the differences over several reads; sync events take slots too, so
    // the loop ends at the first short read. D (32), C (46) and B (48) still come in code order.
    for (int turn = 0; turn < 4; ++turn) {
        count = kernel->readEvents(fd, events, 2);
        for (auto key : keys(events, count)) seen.push_back(key);
        if (count < 2) break;
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{KEY_D, 1}, {KEY_C, 0}, {KEY_B, 0}}));
}

TEST_F(LinuxInputKernelOverEvdev, GrabsWritesLightsAndHearsTheDesktopsLights) {
    int fd = open("event3");
    ASSERT_TRUE(kernel->createVirtualKeyboard(platform::virtualKeyboardDescription()));
    EXPECT_EQ(kernel->grab(fd, true), InputKernel::GrabResult::done);
    EXPECT_TRUE(calls.isGrabbed("/dev/input/event3"));
    input_event light[2]{};
    light[0].type = EV_LED;
    light[0].code = LED_CAPSL;
    light[0].value = 1;
    light[1].type = EV_SYN;
    // Written to the grabbed keyboard itself, the lock light comes on there.
    EXPECT_TRUE(kernel->writeDevice(fd, light, 2));
    EXPECT_TRUE(calls.light("/dev/input/event3", LED_CAPSL));

    // Zero-filled events are EV_SYN with code SYN_REPORT, so these four are press, report, release
    // and report.
    input_event tap[4]{};
    tap[0].type = tap[2].type = EV_KEY;
    tap[0].code = tap[2].code = KEY_CAPSLOCK;
    tap[0].value = 1;
    EXPECT_TRUE(kernel->writeVirtual(tap, 4));
    EXPECT_EQ(calls.virtualTrace(), "+capslock -capslock");
    input_event read[8];
    // The emulated desktop answers the caps lock tap with its light: an LED event and its report,
    // and nothing more after that.
    int count = kernel->readVirtual(read, 8);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(read[0].type, EV_LED);
    EXPECT_EQ(read[0].value, 1);
    EXPECT_EQ(kernel->readVirtual(read, 8), 0);
    // Releasing the grab hands the keyboard back.
    EXPECT_EQ(kernel->grab(fd, false), InputKernel::GrabResult::done);
    EXPECT_FALSE(calls.isGrabbed("/dev/input/event3"));
}

namespace {

// What made a device is read from its real sysfs path: a uinput device's parent is
// /devices/virtual/input, a uhid keyboard's (Bluetooth LE, through BlueZ) is not.
TEST(LinuxInputKernelSysfs, OnlyDevicesMadeThroughUinputCountAsAnotherProgramsDevice) {
    // A sysfs tree made for this process, in which each class/input entry is a symlink to a device
    // path, so that the kernel judges each node by where its link leads.
    auto root = fs::temp_directory_path() / ("orvane-sysfs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const struct {
        const char* node;
        const char* device;
        InputKernel::OpenResult expected;
    } cases[] = {
        {"event5", "devices/virtual/misc/uhid/0005:046D:B342.0001/input/input7/event5", InputKernel::OpenResult::keyboard},
        {"event6", "devices/virtual/input/input9/event6", InputKernel::OpenResult::programmed},
        {"event7", "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/input/input3/event7",
         InputKernel::OpenResult::keyboard},
    };
    platform::VirtualMainLoop loop;
    platform::EmulatedInputSystemCalls calls{loop};
    fs::create_directories(root / "class/input");
    for (const auto& c : cases) {
        fs::create_directories(root / c.device);
        fs::create_symlink(root / c.device, root / "class/input" / c.node);
        calls.addDevice(std::string("/dev/input/") + c.node, platform::DeviceProperties::keyboard(c.node));
    }
    LinuxInputKernel::Options options;
    options.uinputPath = calls.uinputPath;
    options.sysfsDirectory = (root / "class/input").string();
    LinuxInputKernel kernel(options, &calls);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        int fd = -1;
        std::string name;
        // Each node's name is filled in, whatever the result: the uhid and PCI paths are
        // keyboards, and only the devices/virtual/input path is another program's device.
        EXPECT_EQ(kernel.openKeyboard(c.node, fd, name), c.expected);
        EXPECT_EQ(name, c.node) << "named whether taken or left alone";
    }
    fs::remove_all(root);
}

}  // namespace
