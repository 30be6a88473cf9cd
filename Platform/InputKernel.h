#pragma once

// The few kernel calls the input backend makes: keyboard device nodes, reading their events,
// grabbing them, their key state and lights, one virtual keyboard to write to and to hear the
// desktop's lights from, and the device directory's changes. The host makes them with evdev,
// uinput and inotify; the simulator records them.

#include "Platform/InputSystemCalls.h"

#include <linux/input.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct VirtualKeyboardDescription;

class InputKernel {
public:
    enum class OpenResult {
        keyboard,     // opened; the descriptor is the device's handle from now on
        notKeyboard,  // its keys lack the letters: not opened
        denied,       // no permission to read it
        gone,         // no such node (any more)
        ours,         // our own virtual keyboard: never read
        pointer,      // a keyboard with pointer axes or buttons on the same node: left alone
        programmed,   // another program's virtual device: left alone
    };
    enum class GrabResult {
        done,    // the grab is taken, or let go
        busy,    // another program holds the device (EBUSY)
        failed,  // anything else: the device is gone, or there was no grab to let go
    };
    struct DirectoryChange {
        std::string node;  // "event3"
        bool removed = false;
    };
    // One bit per key code, as the kernel reports the key state.
    using KeyBits = std::array<std::uint8_t, KEY_MAX / 8 + 1>;

    virtual ~InputKernel() = default;

    // Names of the event device nodes there are now ("event0", ...).
    virtual std::vector<std::string> deviceNodes() = 0;
    // Opens a node for non-blocking reading and for writing its lights when it is a keyboard the
    // backend takes (see selectDevice); `fd` is set on success, and `name` to the device's name
    // whenever it could be read (a keyboard left alone is named too).
    virtual OpenResult openKeyboard(const std::string& node, int& fd, std::string& name) = 0;
    OpenResult openKeyboard(const std::string& node, int& fd) {
        std::string name;
        return openKeyboard(node, fd, name);
    }
    virtual void closeDevice(int fd) = 0;
    // The device's own name ("AT Translated Set 2 keyboard").
    virtual std::string deviceName(int fd) = 0;
    // Fills `events` with what is waiting: the count, 0 when nothing is, -1 when the device is gone.
    // Each event carries the time the device reported it, on the monotonic clock. Events queued
    // before a grab are still read after it (they reached the other readers too). When the
    // kernel dropped events, a SYN_DROPPED report comes, followed by key events that bring the
    // reader's key state up to the device's.
    virtual int readEvents(int fd, input_event* events, int capacity) = 0;
    // Whether events wait to be read. Safe to call from another thread.
    virtual bool hasPendingInput(int fd) = 0;
    // Sleeps until one of `fds` has events to read, `wakeFd` (an eventfd, or -1) is written (it
    // is read back to zero), or `timeout` has passed (negative: no limit). Safe to call from
    // another thread. A kernel that cannot wait on its devices sleeps on `wakeFd` alone, at most
    // kIdlePoll, and then answers `input`, so that its caller looks as it would without a wait.
    virtual WaitResult waitForInput(const std::vector<int>& fds, int wakeFd, Nanoseconds timeout);
    static constexpr int kIdlePollMilliseconds = 100;
    // Exclusive access to the device's events, or its release. Safe to call from another thread.
    virtual GrabResult grab(int fd, bool exclusive) = 0;
    // The keys that are down on the device now. As the kernel's EVIOCGKEY, this drops the key
    // events still queued for this reader: read them first, or lose them.
    virtual bool keyState(int fd, KeyBits& keys) = 0;
    // The kernel's own repeat of a held key (EVIOCGREP and EVIOCSREP): the delay before the
    // first repeat and the period after it. It is the device's, for every reader; the repeated
    // events fill each reader's buffer like typed ones. Nothing when the device does not repeat.
    struct Repeat {
        int delayMs = 0;
        int periodMs = 0;
        friend bool operator==(const Repeat&, const Repeat&) = default;
    };
    // What the input core gives a keyboard that repeats in software.
    static constexpr Repeat kDefaultRepeat{250, 33};
    virtual std::optional<Repeat> repeat(int fd) = 0;
    virtual bool setRepeat(int fd, Repeat repeat) = 0;

    // Events to an open device, in one write: its lights (EV_LED), with their report.
    virtual bool writeDevice(int fd, const input_event* events, std::size_t count) = 0;

    // The virtual keyboard that output is written to, as described; true when it exists.
    virtual bool createVirtualKeyboard(const VirtualKeyboardDescription& description) = 0;
    // One write of the whole batch, synchronisation reports included. Safe to call from another
    // thread.
    virtual bool writeVirtual(const input_event* events, std::size_t count) = 0;
    // A descriptor that becomes readable when the desktop writes to the virtual keyboard (its
    // lights); -1 while there is none.
    virtual int virtualKeyboardFd() = 0;
    // What the desktop wrote to the virtual keyboard: the count, 0 when nothing waits.
    virtual int readVirtual(input_event* events, int capacity) = 0;

    // A descriptor that becomes readable when device nodes come and go; -1 when none can be made.
    virtual int watchDeviceDirectory() = 0;
    // The changes since the last call.
    virtual void readDirectoryChanges(std::vector<DirectoryChange>& changes) = 0;
};

// An event's time in nanoseconds of the monotonic clock.
inline std::int64_t eventNanos(const input_event& event) {
    return std::int64_t(event.input_event_sec) * 1'000'000'000 + std::int64_t(event.input_event_usec) * 1'000;
}

inline bool keyIsSet(const InputKernel::KeyBits& keys, std::uint16_t code) {
    return code <= KEY_MAX && (keys[code / 8] & (1u << (code % 8))) != 0;
}

}  // namespace platform
