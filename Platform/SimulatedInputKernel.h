#pragma once

// The kernel as the input backend sees it, in memory: device nodes that come and go, their
// queued events stamped with the loop's monotonic time, grabs (refused with EBUSY while another
// program holds the device, and leaving what was queued before them to be read), dropped events
// with their SYN_DROPPED and the key-state catch-up that follows it, key state and a virtual
// keyboard whose writes are recorded, with the loop told when a descriptor has something to
// read. As the kernel's evdev does, a reader's buffer holds 63 events (a keyboard's 64 slots,
// one kept free): the next one drops them all, leaving SYN_DROPPED and that newest event. A held
// key is repeated by the kernel itself (250 ms, then every 33 ms, until any key is let go; the
// last key pressed), stamped when the kernel's timer fires, whether or not anyone reads.
// It also plays the desktop: what an ungrabbed keyboard does and what the virtual keyboard
// writes both reach it, and a Caps Lock press there switches its lock and makes it write the
// light to every keyboard, as a desktop does. The kernel drops a light written to a device that
// another client has grabbed.

#include "Platform/EventSession.h"
#include "Platform/InputDevices.h"
#include "Platform/InputKernel.h"
#include "Platform/VirtualMainLoop.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SimulatedInputKernel : public InputKernel {
public:
    // Far above any real descriptor, like the devices' (see nextFd_), so that a test's sockets
    // on the same loop never share a number with them.
    static constexpr int kDirectoryFd = (1 << 24) - 2;
    static constexpr int kVirtualKeyboardFd = (1 << 24) - 1;
    static constexpr std::size_t kReaderBuffer = 63;

    explicit SimulatedInputKernel(VirtualMainLoop& loop);
    ~SimulatedInputKernel() override;

    // ---- Devices ----
    // A node appears (reported to a watch of the directory): a plain keyboard, or a mouse.
    void plug(const std::string& node, bool keyboard = true);
    void plug(const std::string& node, const DeviceProperties& properties);
    // A keyboard whose real sysfs path is `sysfsPath`: under /devices/virtual/input/ another
    // program made it through uinput; under /devices/virtual/misc/uhid/ a driver in user space
    // did (a Bluetooth LE keyboard, through BlueZ).
    void plugAt(const std::string& node, const std::string& sysfsPath,
                DeviceProperties properties = DeviceProperties::keyboard());
    static DeviceProperties mouse();
    // Which devices are taken: selectDevice with this.
    DeviceSelection selection;
    // The node goes: reads fail and the directory watch hears of it.
    void unplug(const std::string& node);
    // Opening the node fails for want of permission.
    void deny(const std::string& node, bool denied = true);
    // The physical keyboard: one key event with its synchronisation report (value 2 repeats).
    void key(const std::string& node, std::uint16_t code, int value) { report(node, {{code, value}}); }
    // Several keys that changed within one USB report: their events share one synchronisation
    // report and one time, as a fast roll delivers them.
    struct KeyChange {
        std::uint16_t code;
        int value;
    };
    void report(const std::string& node, std::initializer_list<KeyChange> changes);
    void press(const std::string& node, std::uint16_t code) { key(node, code, 1); }
    void release(const std::string& node, std::uint16_t code) { key(node, code, 0); }
    void tap(const std::string& node, std::uint16_t code) { press(node, code), release(node, code); }
    // A keyboard whose clock is wrong: its events carry this time instead of the loop's; none
    // puts it right again.
    void stampAt(const std::string& node, std::optional<Nanoseconds> time) { nodes_[node].fixedTime = time; }
    // The loop's wait for input returned before this node's input came (the loop was frozen
    // right after it): the loop is not told of it until `later` is false again.
    void tellLoopLater(const std::string& node, bool later = true);
    // The reader's buffer overflowed: what waited is lost, and SYN_DROPPED is queued in its place.
    void dropEvents(const std::string& node);
    // Another program takes (or lets go of) the device: our grab is refused with EBUSY, and while
    // it holds the device, the device's keys go to it alone.
    void holdElsewhere(const std::string& node, bool held = true);
    void setName(const std::string& node, std::string name) { nodes_[node].name = std::move(name); }
    // The light a device shows.
    bool light(const std::string& node, std::uint16_t led) const;

    bool isOpen(const std::string& node) const;
    bool isGrabbed(const std::string& node) const;
    int opensOf(const std::string& node) const;

    // ---- The virtual keyboard ----
    bool refuseVirtualKeyboard = false;
    // What a desktop does when a keyboard appears: it opens it and writes its lights to it, this
    // long after the virtual keyboard is made; never when unset.
    std::optional<Nanoseconds> desktopOpensVirtualKeyboardAfter = Nanoseconds(0);
    // The node the virtual keyboard shows up as once made; it reports the letter keys.
    std::string virtualKeyboardNode = "event90";
    bool virtualKeyboardExists() const { return virtualKeyboard_; }
    // What it was made as; meaningful once it exists.
    const VirtualKeyboardDescription& virtualKeyboardMadeAs() const { return virtualDescription_; }
    // The order of the calls that made it and that grabbed: "virtual", "grab event3", ...
    const std::vector<std::string>& creationsAndGrabs() const { return creationsAndGrabs_; }
    bool virtualKeyDown(std::uint16_t code) const { return keyIsSet(virtualDown_, code); }
    bool anyVirtualKeyDown() const;
    int virtualWrites() const { return virtualWrites_; }
    // Whether every key event written was followed by its synchronisation report.
    bool everyWriteReported() const { return everyWriteReported_; }

    // ---- The desktop ----
    // Key changes as the desktop got them, "+name" or "-name" (names as the kernel's, lower
    // case, less "key_"), from ungrabbed keyboards and the virtual keyboard alike; repeats are
    // left out. The desktop counts each key over its keyboards as a seat does: a key is down
    // while any keyboard holds it; a release from a keyboard that did not press it is nothing;
    // a keyboard that goes away lets go of what it held.
    std::string desktopTrace() const;
    void clearDesktopTrace() { desktop_.clear(); }
    // The desktop's Caps Lock lock; a test may set it as a desktop without keys would.
    bool desktopCapsLock() const { return desktopCapsLock_; }
    void setDesktopCapsLock(bool on);
    bool anyDesktopKeyDown() const;
    bool desktopKeyDown(std::uint16_t code) const { return code <= KEY_MAX && desktopCount_[code] > 0; }
    // How often the key went down at the desktop since the trace was last cleared.
    int desktopPresses(std::uint16_t code) const;
    // While false nothing is recorded (benchmarks).
    bool recordDesktop = true;

    // Calls into this kernel (each stands for at least one system call of the machine's).
    std::uint64_t systemCalls() const { return calls_; }

    // ---- InputKernel ----
    std::vector<std::string> deviceNodes() override;
    using InputKernel::openKeyboard;
    OpenResult openKeyboard(const std::string& node, int& fd, std::string& name) override;
    void closeDevice(int fd) override;
    std::string deviceName(int fd) override;
    int readEvents(int fd, input_event* events, int capacity) override;
    bool hasPendingInput(int fd) override;
    GrabResult grab(int fd, bool exclusive) override;
    bool keyState(int fd, KeyBits& keys) override;
    std::optional<Repeat> repeat(int fd) override;
    bool setRepeat(int fd, Repeat repeat) override;
    // The device's repeat as set now; nothing for a node that does not repeat.
    std::optional<Repeat> repeatOf(const std::string& node) const;
    void setRepeatOf(const std::string& node, std::optional<Repeat> repeat) { nodes_[node].repeat = repeat; }
    bool writeDevice(int fd, const input_event* events, std::size_t count) override;
    bool createVirtualKeyboard(const VirtualKeyboardDescription& description) override;
    bool writeVirtual(const input_event* events, std::size_t count) override;
    int virtualKeyboardFd() override;
    int readVirtual(input_event* events, int capacity) override;
    int watchDeviceDirectory() override;
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override;

private:
    struct Node {
        std::string name;  // the device's own name, when a test gives one
        DeviceProperties properties;
        std::bitset<LED_CNT> leds;
        bool heldElsewhere = false;
        bool denied = false;
        bool present = true;
        int fd = -1;
        bool grabbed = false;
        int opens = 0;
        KeyBits keys{};
        KeyBits atDesktop{};  // what the desktop holds from this keyboard
        // The key state as the reader has read it, which a SYN_DROPPED catch-up brings up to `keys`.
        KeyBits seen{};
        RingQueue<input_event> queue;
        std::vector<input_event> catchUp;
        std::optional<Nanoseconds> fixedTime;  // a broken clock's one time
        std::optional<Repeat> repeat = kDefaultRepeat;
        bool tellLater = false;
        // The key the kernel repeats (0: none), and when it next does.
        std::uint16_t repeatKey = 0;
        std::int64_t nextRepeatNanos = 0;
        MainLoop::Token repeatTimer;
    };
    Node* nodeOfFd(int fd);
    const Node* find(const std::string& node) const;
    void queue(Node& node, input_event event);
    // The repeats the kernel's timer made up to now, queued with their own times.
    void catchUpRepeats(Node& node);
    void scheduleRepeat(const std::string& name, Node& node);
    Node* nodeOfFdCaughtUp(int fd);
    input_event stamped(std::uint16_t type, std::uint16_t code, int value) const;
    input_event stamped(const Node& node, std::uint16_t type, std::uint16_t code, int value) const;
    void toDesktop(KeyBits& source, std::uint16_t code, int value);
    void setLight(Node& node, std::uint16_t led, bool on);
    void directoryChanged(const std::string& node, bool removed);

    VirtualMainLoop& loop_;
    std::map<std::string, Node> nodes_;
    int nextFd_ = 1 << 24;
    bool watchingDirectory_ = false;
    std::vector<DirectoryChange> pendingChanges_;
    bool virtualKeyboard_ = false;
    VirtualKeyboardDescription virtualDescription_;
    RingQueue<input_event> virtualQueue_;
    bool desktopCapsLock_ = false;
    std::vector<std::string> creationsAndGrabs_;
    KeyBits virtualDown_{};
    std::array<std::uint8_t, KEY_MAX + 1> desktopCount_{};
    int virtualWrites_ = 0;
    bool everyWriteReported_ = true;
    std::vector<std::pair<std::uint16_t, bool>> desktop_;
    std::uint64_t calls_ = 0;
};

}  // namespace platform
