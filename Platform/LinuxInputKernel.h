#pragma once

// The input kernel of this machine: event device nodes under /dev/input read through libevdev,
// one uinput virtual keyboard, and inotify on the device directory.

#include "Platform/InputKernel.h"

#include <map>
#include <string>

struct libevdev;
struct libevdev_uinput;

namespace platform {

class LinuxInputKernel final : public InputKernel {
public:
    // The name the virtual keyboard shows to the desktop; a device of this name is never read.
    static constexpr const char* kVirtualKeyboardName = "Orvane virtual keyboard";

    explicit LinuxInputKernel(std::string inputDirectory = "/dev/input");
    ~LinuxInputKernel() override;
    LinuxInputKernel(const LinuxInputKernel&) = delete;
    LinuxInputKernel& operator=(const LinuxInputKernel&) = delete;

    std::vector<std::string> deviceNodes() override;
    OpenResult openKeyboard(const std::string& node, int& fd) override;
    void closeDevice(int fd) override;
    std::string deviceName(int fd) override;
    int readEvents(int fd, input_event* events, int capacity) override;
    bool hasPendingInput(int fd) override;
    GrabResult grab(int fd, bool exclusive) override;
    bool keyState(int fd, KeyBits& keys) override;
    bool createVirtualKeyboard() override;
    bool writeVirtual(const input_event* events, std::size_t count) override;
    int watchDeviceDirectory() override;
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override;

private:
    struct Open {
        libevdev* device = nullptr;
        bool syncing = false;  // catching up after the kernel dropped events
    };

    std::string inputDirectory_;
    std::map<int, Open> open_;
    libevdev_uinput* virtualKeyboard_ = nullptr;
    std::string virtualNode_;
    int inotifyFd_ = -1;
};

}  // namespace platform
