#pragma once

// The Linux input backend behind both the event session and the HID service: every keyboard
// device is read on the main loop, grabbed while an attached, enabled tap exists, and what the
// tap passes, replaces or posts is written to one virtual keyboard.
//
// A key that went down at the desktop comes up there exactly once. A keyboard is grabbed only
// while none of its keys is down, and let go only once the keys that went through the tap are
// up; what was queued before a grab reached the desktop already and is read as such. The seat
// counts each key over all keyboards, and the tap and the HID side hear a key change only when
// that count goes from 0 to 1 or back. A watchdog releases the virtual keyboard's keys and the
// grabs when the loop stops draining the devices, so a hung process never leaves the keyboard
// dead or a modifier stuck; what was typed meanwhile goes through the tap when the loop returns.
//
// The virtual keyboard is made with the backend, before any grab, so the desktop has opened it
// by the time the first key arrives; the lights the desktop writes to it are the desktop's Caps
// Lock state, and are copied to the grabbed keyboards, whose own lights the desktop can no
// longer reach.

#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/InputKernel.h"
#include "Platform/LinuxKeyTable.h"
#include "Platform/MainLoop.h"
#include "Platform/UnifiedLog.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class EvdevInput final : public EventSession, public HidService {
public:
    // How long grabbed input may wait undrained before the watchdog lets the keyboards go.
    static constexpr Nanoseconds kWatchdogLimit = std::chrono::seconds(1);
    // How often checkWatchdog() looks while input waits, where a test drives it.
    static constexpr Nanoseconds kWatchdogPeriod = std::chrono::milliseconds(100);

    // A taken keyboard's own repeat: a minute before the first and between the next (one that
    // repeats in hardware goes as slowly as it can). Its repeats would fill its buffer in a
    // stall and push out the keys typed behind them; desktops repeat from the virtual keyboard,
    // and the kernel repeats that one for the text console.
    static constexpr InputKernel::Repeat kTakenRepeat{60'000, 60'000};
    // How much earlier than it could have been read an honest event may be stamped (a driver
    // that stamps with the hardware's own time).
    static constexpr Nanoseconds kStampSlack = std::chrono::milliseconds(100);
    // A read whose oldest event waited longer than this comes from a late loop.
    static constexpr Nanoseconds kLateRead = std::chrono::milliseconds(10);
    // At most this many events waiting on a keyboard are kept by the watchdog when it lets go.
    static constexpr std::size_t kStashLimit = 4096;

    // How often a grab that another program refused is tried again.
    static constexpr Nanoseconds kGrabRetryPeriod = std::chrono::seconds(2);
    // No keyboard is taken before the desktop has opened the virtual keyboard, which it shows by
    // writing its lights to it, or before this much time has passed since it was made: keys
    // taken sooner would be written where nobody reads them yet.
    static constexpr Nanoseconds kVirtualKeyboardSettle = std::chrono::milliseconds(500);

    struct Options {
        // A thread that lets the keyboards go when the loop stalls: it sleeps until a grabbed
        // keyboard has input, then looks once every kWatchdogLimit while the loop drains, and
        // lets the keyboards go when the loop has drained nothing for a whole limit since
        // before input came that still waits (so within two limits of a stall). It wakes about
        // once a second while typing goes on, and never while none comes. Tests drive
        // checkWatchdog() instead, or the thread through the kernel's waits.
        bool watchdogThread = true;
        // Where a refused grab, and a desktop slow to open the virtual keyboard, are reported;
        // none when null.
        UnifiedLog* log = nullptr;
    };

    EvdevInput(InputKernel& kernel, MainLoop& loop, Options options);
    ~EvdevInput() override;
    EvdevInput(const EvdevInput&) = delete;
    EvdevInput& operator=(const EvdevInput&) = delete;

    // EventSession. A tap is refused when no keyboard can be read or no virtual keyboard made.
    std::unique_ptr<EventTap> createTap(EventTapClient& client) override;
    std::optional<KeyEvent> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) override;
    void post(const KeyEvent& event) override;
    bool isKeyDown(std::uint16_t keyCode) const override;
    std::vector<std::string> keyboardsNotTapped() const override;
    // The keyboards left alone by choice, each as "<name>: <why>, so its keys are not remapped";
    // the observer of keyboardsNotTapped hears of changes here too.
    std::vector<std::string> keyboardsLeftAlone() const;
    void setKeyboardsNotTappedObserver(std::function<void()> observer) override;

    // HidService. Opening is refused with kHidNotPermittedStatus when no keyboard can be read.
    std::unique_ptr<HidManager> createManager() override;

    // Releases every grab when grabbed devices have had input waiting for kWatchdogLimit of the
    // loop clock with no drain in between; the tap then hears tapDisabledByTimeout on the loop's
    // next drain. Touches only the devices' grabs and atomics, so any thread may call it.
    // True while input waits undrained on a grabbed keyboard, when the watchdog must look again
    // within kWatchdogPeriod; false when it may sleep until a grabbed keyboard has input.
    bool checkWatchdog();
    // Runs when the loop is about to read the keyboards, before any key read then is handed on.
    void setBeforeKeysObserver(std::function<void()> observer) { beforeKeys_ = std::move(observer); }
    // The grabbed keyboards' descriptors, for the watchdog to sleep on.
    std::vector<int> grabbedDescriptors() const;

    std::size_t deviceCount() const;

    // The desktop's Caps Lock lock, as the light it last wrote to the virtual keyboard shows.
    bool capsLockOn() const { return capsLockOn_; }
    // Switches the desktop's lock with a tap of Caps Lock on the virtual keyboard, which goes out
    // with the current batch. No system call when the lock is already so. False without a
    // virtual keyboard.
    bool setCapsLock(bool on);
    // Told when the desktop's light changes the lock as capsLockOn() reads it.
    void setCapsLockObserver(std::function<void()> observer) { capsLockObserver_ = std::move(observer); }
    bool hasVirtualKeyboard() const { return virtualKeyboard_; }

private:
    class Tap;
    class Manager;
    using KeyCounts = std::array<std::uint8_t, linuxinput::kMaxLinuxKey + 1>;
    struct Device {
        int fd = -1;
        std::string node;
        std::string name;
        MainLoop::Token watch;
        std::atomic<bool> grabbed{false};
        bool grabPending = false;    // wanted, but a key was down or another program holds it
        bool ungrabPending = false;  // not wanted, but keys that went through the tap are down
        bool refused = false;        // another program holds it
        // Set by the watchdog when it let the device go: what is stamped earlier was ours alone.
        std::atomic<std::int64_t> releasedAt{-1};
        // What waited on it when the watchdog let it go, read then: ours alone, whatever its
        // times say; what comes after reached the desktop. Only with `stashed` set.
        std::vector<input_event> stash;
        std::atomic<bool> stashed{false};
        // Its own repeat, given back when it is let go.
        std::optional<InputKernel::Repeat> ownRepeat;
        int keysDown = 0;
        int roadKeysDown = 0;
        // The time of its last event, as trusted; whether its clock was found wrong (said once).
        std::int64_t lastEventNanos = 0;
        // Read in the merge under way.
        bool merged = false;
        // The loop's time just before the last read that left nothing waiting: every honest
        // event of a later read is stamped after it, however late that read comes.
        std::int64_t emptiedAt = 0;
        bool clockDistrusted = false;
        InputKernel::KeyBits down{};  // as read from the device
        InputKernel::KeyBits road{};  // pressed through the tap and the virtual keyboard
        InputKernel::KeyBits hid{};   // pressed as far as the HID side knows
    };
    // Where a device's next events come from, and so where they go.
    enum class Origin {
        live,        // as the device's grab says, now or when the watchdog let it go
        beforeGrab,  // queued before the grab: the desktop has them already
        stalled,     // waited through a stall the watchdog ended: ours alone
    };

    struct LeftAlone {
        std::string node;
        std::string description;
    };

    bool start();
    bool scanDevices();
    void noteLeftAlone(const std::string& node, const std::string& name, InputKernel::OpenResult why);
    void forgetLeftAlone(const std::string& node);
    InputKernel::OpenResult openNode(const std::string& node);
    void removeDevice(Device& device);
    void drain(Device& device);
    // Reads everything waiting; false when the device is gone.
    bool readAll(Device& device, Origin origin);
    // Reads what waits when grabs change; a device found gone is left to its next drain.
    void readQueued(Device& device, Origin origin);
    // One read of a device: the count, -1 when it is gone. `trust`: each event's time judged
    // by trustTimes.
    int readDevice(Device& device, input_event* buffer, int capacity, bool trust);
    // Gives each event a time to judge it by: its own, unless that is zero, earlier than the
    // keyboard's previous event, later than the read, or more than kStampSlack before the last
    // read that left the keyboard empty (a clock that lags; a loop that comes back late is no
    // reason); then the read's. What the watchdog's recovery replays keeps its own times.
    void trustTimes(Device& device, input_event* events, int count);
    // Every keyboard's waiting events (or every taken one's), handed on merged by their times.
    // With every keyboard (the watchdog's recovery), one found gone is removed first.
    void handleQueuedInTimeOrder(bool grabbedOnly);
    struct StallEvent;
    enum class Which { all, grabbed, readyThisTurn };
    // The waiting events of the keyboards `which` names (readyThisTurn: `ready` and those the
    // loop found readable with it), merged by their times, in `events` (kept for its capacity).
    void handleInTimeOrder(Which which, Device* ready, std::vector<StallEvent>& events);
    // The grab a keyboard waited for, once its keys are up.
    void settleGrab(Device& device);
    // `stalledSince`: when the loop last drained before the stall.
    void recoverFromTimeout(std::int64_t stalledSince);
    void handleInput(Device& device, const input_event& event, Origin origin);
    void deliverKey(std::uint16_t code, int value, std::int64_t nanos);
    void reportHid(std::uint16_t code, bool pressed, std::int64_t nanos);
    void onDirectoryChanged();

    bool ensureVirtualKeyboard();
    bool wantsGrab() const;
    void updateGrabs();
    void tryGrab(Device& device);
    void ungrab(Device& device);
    void setRefused(Device& device, bool refused);
    void retryRefusedGrabs();
    void announceNotTapped();
    void runWatchdog();
    // Nothing down at the desktop, then every grab let go, with what waited on each keyboard
    // read first where the loop is not reading. Under devicesMutex_.
    void releaseGrabsForStall();
    // The taken keyboard's own repeat slowed, and given back.
    void takeRepeat(Device& device);
    void giveBackRepeat(Device& device);
    void wakeWatchdog();
    void desktopHasVirtualKeyboard(bool timedOut);
    EventFlags currentFlags(std::uint16_t ownKey = 0, bool ownDown = false) const;
    void writeEvent(const KeyEvent& event, std::uint16_t physicalKey, int physicalValue);
    std::optional<std::uint16_t> otherKey(std::uint16_t physicalKey) const;
    // `physical`: the keyboard's own key, not one the engine posted.
    void writeRaw(std::uint16_t code, int value, bool physical);
    void writeModifier(std::uint16_t code, int value, bool physical);
    void writeAligned(std::uint16_t code, int value, EventFlags flags);
    void restoreModifiers();
    // Whether the virtual keyboard holds the modifier keys the stream holds.
    bool modifiersAsBase() const;
    void writeKey(std::uint16_t code, int value);
    void releaseUnheldVirtualKeys();
    void releaseVirtualKeys();
    void forgetVirtualKeys();
    void flush();
    void scheduleFlush();
    void readLights();
    void copyLights(Device& device, std::uint16_t mask);

    InputKernel& kernel_;
    MainLoop& loop_;
    Options options_;

    bool started_ = false;
    bool readable_ = false;
    int directoryFd_ = -1;
    MainLoop::Token directoryWatch_;
    std::vector<InputKernel::DirectoryChange> changes_;
    // Written on the loop under the mutex; the watchdog reads it under the mutex.
    std::vector<std::unique_ptr<Device>> devices_;
    mutable std::mutex devicesMutex_;

    Tap* tap_ = nullptr;
    std::vector<Manager*> managers_;
    bool deliveringHid_ = false;

    std::array<input_event, 64> readBuffer_{};
    std::array<input_event, 64> grabBuffer_{};
    struct StallEvent {
        Device* device;
        input_event event;
        Origin origin;
    };
    std::vector<StallEvent> stallEvents_;
    // A loop turn's keyboards, read together.
    std::vector<StallEvent> turnEvents_;
    // The watchdog's recovery reads what waited through the stall.
    bool timedOutRecovery_ = false;
    std::function<void()> beforeKeys_;
    // Per key over all keyboards: held at all, held through the tap, held as the HID side knows.
    KeyCounts heldCount_{};
    KeyCounts roadCount_{};
    KeyCounts hidCount_{};
    bool capsLockOn_ = false;
    // The last key outside the key table that the tap saw, as unnamedkey::other.
    std::uint16_t lastOtherKey_ = 0;

    bool virtualKeyboard_ = false;
    MainLoop::Token lightsWatch_;
    // The lights the desktop last wrote to the virtual keyboard (bit per LED_*), and which of
    // them it has written at all.
    std::uint16_t lights_ = 0;
    std::function<void()> capsLockObserver_;
    std::uint16_t lightsKnown_ = 0;
    // The virtual keyboard as written so far this batch included.
    InputKernel::KeyBits virtualDown_{};
    // The modifier keys the stream holds; a key-down whose event asks for another set holds that
    // set instead until its release (`alignedKey_`) or until a later key-down asks for another.
    InputKernel::KeyBits modifierBase_{};
    std::uint16_t alignedKey_ = 0;
    EventFlags alignedFlags_ = 0;
    std::vector<input_event> output_;
    bool draining_ = false;
    MainLoop::Token flushToken_;
    // What the desktop has been sent, and the write itself: shared with the watchdog.
    std::mutex writeMutex_;
    InputKernel::KeyBits writtenDown_{};

    std::function<void()> notTappedObserver_;
    std::vector<LeftAlone> leftAlone_;
    // The desktop reads the virtual keyboard: its first light write came, or the settle time passed.
    bool desktopHasVirtualKeyboard_ = false;
    MainLoop::Token settleToken_;
    MainLoop::Token notTappedToken_;
    MainLoop::Token retryToken_;

    std::atomic<std::uint64_t> drains_{0};
    // When the loop last began a drain (monotonic nanoseconds), for the stall's length.
    std::atomic<std::int64_t> lastDrainNanos_{0};
    // Held by the loop while it reads the keyboards: the watchdog reads what waits only when it
    // can take it, so the two never read one keyboard at once.
    std::recursive_mutex readMutex_;
    // Keys the watchdog's recovery handed on through the tap.
    std::size_t replayed_ = 0;
    std::atomic<bool> timedOut_{false};
    // The watchdog's own memory, under devicesMutex_.
    std::uint64_t seenDrains_ = 0;
    std::int64_t waitingSince_ = -1;

    std::thread watchdog_;
    std::atomic<bool> stopping_{false};
    // Wakes the watchdog from its wait for input when the grabs change, or when it must stop.
    int watchdogWakeFd_ = -1;
};

}  // namespace platform
