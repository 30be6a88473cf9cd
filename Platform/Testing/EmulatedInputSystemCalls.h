#pragma once

// evdev device nodes and /dev/uinput as the kernel answers their system calls, in memory, for
// running the machine's input kernel (LinuxInputKernel) without devices: every call is counted,
// and the loop hears when a descriptor becomes readable (one wake of a real loop's wait).

#include "Platform/EventSession.h"
#include "Platform/InputDevices.h"
#include "Platform/InputSystemCalls.h"
#include "Platform/VirtualMainLoop.h"

#include <linux/uinput.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class EmulatedInputSystemCalls final : public InputSystemCalls {
public:
    explicit EmulatedInputSystemCalls(VirtualMainLoop& loop) : loop_(loop) {}

    struct Counts {
        std::uint64_t opens = 0, closes = 0, reads = 0, writes = 0, ioctls = 0, polls = 0;
        // Times a watched descriptor became readable: each costs a real loop one wait.
        std::uint64_t wakes = 0;
        std::uint64_t all() const { return opens + closes + reads + writes + ioctls + polls + wakes; }
    };
    Counts counts;

    std::string uinputPath = "/emulated/uinput";
    void addDevice(const std::string& path, const DeviceProperties& properties);
    // A key transition as a keyboard reports it: its scan code, the key and the report.
    void key(const std::string& path, std::uint16_t code, int value);
    // The key changes, but the device's queue overflows: the reader gets SYN_DROPPED instead.
    void keyLost(const std::string& path, std::uint16_t code, int value);

    bool isGrabbed(const std::string& path) const;
    bool light(const std::string& path, std::uint16_t led) const;

    // The virtual keyboard, once made.
    bool virtualKeyboardMade() const { return created_; }
    const uinput_setup& virtualSetup() const { return setup_; }
    const InputKernel::KeyBits& virtualKeys() const { return announced_; }
    // The event types the virtual keyboard was given (UI_SET_EVBIT).
    const std::bitset<EV_CNT>& virtualEventTypes() const { return eventTypes_; }
    // A device's repeat as EVIOCSREP left it: delay and period in milliseconds.
    std::pair<unsigned, unsigned> repeatOf(const std::string& path) const;
    bool virtualKeyDown(std::uint16_t code) const { return keyIsSet(virtualDown_, code); }
    // "+a -a ..." as written, repeats left out; cleared on demand. A benchmark that writes
    // for a long time switches it off, so that its growth is not counted as ours.
    std::string virtualTrace() const { return trace_; }
    bool recordTrace = true;
    void clearVirtualTrace() { trace_.clear(); }
    // The desktop's Caps Lock lock: a Caps Lock press on the virtual keyboard switches it and
    // the desktop writes the light back to it.
    bool desktopCapsLock = false;

    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    ssize_t write(int fd, const void* buffer, std::size_t size) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    bool readable(int fd) override;

private:
    struct Device {
        DeviceProperties properties;
        InputKernel::KeyBits keys{};
        std::bitset<LED_CNT> leds;
        int grabber = -1;
        unsigned repeat[2] = {250, 33};
        std::map<int, std::vector<input_event>> queues;  // one per open descriptor
    };
    void push(int fd, std::vector<input_event>& queue, const input_event& event);
    Device* deviceOf(int fd);

    VirtualMainLoop& loop_;
    std::map<std::string, Device> devices_;
    std::map<int, std::string> pathOfFd_;
    int nextFd_ = 200;
    int uinputFd_ = -1;
    bool created_ = false;
    uinput_setup setup_{};
    InputKernel::KeyBits announced_{};
    std::bitset<EV_CNT> eventTypes_;
    InputKernel::KeyBits virtualDown_{};
    std::vector<input_event> uinputQueue_;
    std::string trace_;
};

}  // namespace platform
