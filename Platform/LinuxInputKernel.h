#pragma once

// The input kernel of this machine: event device nodes under /dev/input read through libevdev,
// one uinput virtual keyboard, and inotify on the device directory.

#include "Platform/InputDevices.h"
#include "Platform/InputKernel.h"

#include <map>
#include <string>

struct libevdev;
struct libevdev_uinput;

namespace platform {

class LinuxInputKernel final : public InputKernel {
public:
    explicit LinuxInputKernel(std::string inputDirectory = "/dev/input", std::string sysfsDirectory = "/sys/class/input",
                              DeviceSelection selection = {});
    ~LinuxInputKernel() override;
    LinuxInputKernel(const LinuxInputKernel&) = delete;
    LinuxInputKernel& operator=(const LinuxInputKernel&) = delete;

    std::vector<std::string> deviceNodes() override;
    OpenResult openKeyboard(const std::string& node, int& fd) override;
    void closeDevice(int fd) override;
    int readEvents(int fd, input_event* events, int capacity) override;
    bool hasPendingInput(int fd) override;
    bool grab(int fd, bool exclusive) override;
    bool keyState(int fd, KeyBits& keys) override;
    bool writeDevice(int fd, const input_event* events, std::size_t count) override;
    bool createVirtualKeyboard(const VirtualKeyboardDescription& description) override;
    bool writeVirtual(const input_event* events, std::size_t count) override;
    int virtualKeyboardFd() override;
    int readVirtual(input_event* events, int capacity) override;
    int watchDeviceDirectory() override;
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override;

private:
    struct Open {
        libevdev* device = nullptr;
        bool syncing = false;  // catching up after the kernel dropped events
    };

    std::string inputDirectory_;
    std::string sysfsDirectory_;
    DeviceSelection selection_;
    std::map<int, Open> open_;
    libevdev_uinput* virtualKeyboard_ = nullptr;
    int uinputFd_ = -1;
    std::string virtualNode_;
    int inotifyFd_ = -1;
};

}  // namespace platform
