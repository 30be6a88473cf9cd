#pragma once

// The input kernel of this machine: event device nodes under /dev/input read with evdev's own
// calls, one uinput virtual keyboard, and inotify on the device directory. Every read, write
// and ioctl on a device or on the virtual keyboard goes through InputSystemCalls.

#include "Platform/InputDevices.h"
#include "Platform/InputKernel.h"
#include "Platform/InputSystemCalls.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct LinuxInputKernelOptions {
    std::string inputDirectory = "/dev/input";
    std::string sysfsDirectory = "/sys/class/input";
    std::string uinputPath = "/dev/uinput";
    DeviceSelection selection;
};

class LinuxInputKernel final : public InputKernel {
public:
    using Options = LinuxInputKernelOptions;

    // With `calls` null, the host's own system calls.
    explicit LinuxInputKernel(Options options = Options(), InputSystemCalls* calls = nullptr);
    ~LinuxInputKernel() override;
    LinuxInputKernel(const LinuxInputKernel&) = delete;
    LinuxInputKernel& operator=(const LinuxInputKernel&) = delete;

    std::vector<std::string> deviceNodes() override;
    using InputKernel::openKeyboard;
    OpenResult openKeyboard(const std::string& node, int& fd, std::string& name) override;
    void closeDevice(int fd) override;
    std::string deviceName(int fd) override;
    int readEvents(int fd, input_event* events, int capacity) override;
    bool hasPendingInput(int fd) override;
    WaitResult waitForInput(const std::vector<int>& fds, int wakeFd, Nanoseconds timeout) override {
        return calls_.waitReadable(fds, wakeFd, pollMilliseconds(timeout));
    }
    GrabResult grab(int fd, bool exclusive) override;
    bool keyState(int fd, KeyBits& keys) override;
    std::optional<Repeat> repeat(int fd) override;
    bool setRepeat(int fd, Repeat repeat) override;
    bool writeDevice(int fd, const input_event* events, std::size_t count) override;
    bool createVirtualKeyboard(const VirtualKeyboardDescription& description) override;
    bool writeVirtual(const input_event* events, std::size_t count) override;
    int virtualKeyboardFd() override;
    int readVirtual(input_event* events, int capacity) override;
    int watchDeviceDirectory() override;
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override;

private:
    struct Open {
        std::string name;
        KeyBits keys{};  // as the events read so far leave them
        std::vector<input_event> differences;  // made after a drop, handed out first
        std::size_t handedOut = 0;
    };
    bool readProperties(int fd, const std::string& node, DeviceProperties& properties);
    void resynchronise(int fd, Open& open, const input_event& drop);
    int takeDifferences(Open& open, input_event* events, int capacity);

    Options options_;
    std::unique_ptr<InputSystemCalls> ownCalls_;
    InputSystemCalls& calls_;
    std::map<int, Open> open_;
    int uinputFd_ = -1;
    std::string virtualNode_;
    int inotifyFd_ = -1;
};

}  // namespace platform
