// The machine's input kernel where no device is needed: the device directory and its changes,
// and a node that is no input device. With /dev/uinput at hand, the virtual keyboard too.
#include "Platform/LinuxInputKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::InputKernel;
using platform::LinuxInputKernel;

namespace {

class LinuxInputKernelFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("orvane-input-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void touch(const std::string& name) { std::ofstream(root / name) << "x"; }

    fs::path root;
};

}  // namespace

TEST_F(LinuxInputKernelFolder, ListsEventNodesAndHearsThemComeAndGo) {
    touch("event0");
    touch("mouse0");
    LinuxInputKernel kernel(root.string());
    EXPECT_EQ(kernel.deviceNodes(), std::vector<std::string>{"event0"});

    int fd = -1;
    EXPECT_EQ(kernel.openKeyboard("event0", fd), InputKernel::OpenResult::notKeyboard);
    EXPECT_EQ(kernel.openKeyboard("event9", fd), InputKernel::OpenResult::gone);
    EXPECT_EQ(fd, -1);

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
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"event5", false}, {"event0", true}}));
}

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
    input_event batch[2]{};
    batch[0].type = EV_KEY;
    batch[0].code = KEY_LEFTSHIFT;
    batch[0].value = 0;
    batch[1].type = EV_SYN;
    batch[1].code = SYN_REPORT;
    EXPECT_TRUE(kernel.writeVirtual(batch, 2));
}
