#pragma once

#include "Platform/EventFlags.h"
#include "Platform/MainLoop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The event kinds a keyboard tap sees. The value is the platform's event-type number; an
// event may carry a number that names no case (printed as "other(n)").
enum class KeyEventType : std::uint32_t {
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    // Notices that the session switched the tap off; a disabled tap sees nothing.
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

// One keyboard event of the session.
inline constexpr std::int64_t kNoTimestamp = std::numeric_limits<std::int64_t>::min();

struct KeyEvent {
    KeyEventType type = KeyEventType::keyDown;
    std::uint16_t keyCode = 0;  // virtual key code
    EventFlags flags = 0;
    // The source user-data field: whoever posted the event may tag it here.
    std::int64_t sourceUserData = 0;
    // Set on the key-downs that the keyboard repeats while a key stays down.
    bool autorepeat = false;
    // When the keyboard reported it, in monotonic nanoseconds; kNoTimestamp for posted events.
    std::int64_t timestampNanos = kNoTimestamp;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Keys a keyboard has beyond the named key set (0 to 126) travel with codes of their own from
// here on, so the engine handles them as ordinary keys: the trigger counts as used and held
// modifiers step aside for them, as for any key no rule maps. A key with no code of its own
// travels as `other`.
namespace unnamedkey {
inline constexpr std::uint16_t other = 128;
inline constexpr std::uint16_t isoSection = 129;  // the extra key beside the left Shift of ISO keyboards
inline constexpr std::uint16_t application = 130;  // the Menu (Compose) key beside the right Control
inline constexpr std::uint16_t menu = 131;
inline constexpr std::uint16_t printScreen = 132;
inline constexpr std::uint16_t scrollLock = 133;
inline constexpr std::uint16_t pause = 134;
inline constexpr std::uint16_t yen = 135;
inline constexpr std::uint16_t ro = 136;
inline constexpr std::uint16_t keypadJisComma = 137;
inline constexpr std::uint16_t henkan = 138;
inline constexpr std::uint16_t muhenkan = 139;
inline constexpr std::uint16_t katakanaHiragana = 140;
inline constexpr std::uint16_t zenkakuHankaku = 141;
inline constexpr std::uint16_t katakana = 142;
inline constexpr std::uint16_t hiragana = 143;
inline constexpr std::uint16_t hangul = 144;
inline constexpr std::uint16_t hanja = 145;
inline constexpr std::uint16_t limit = 146;
}  // namespace unnamedkey

inline constexpr bool isUnnamedKeyCode(std::uint16_t code) {
    return code >= unnamedkey::other && code < unnamedkey::limit;
}

// What a tap does with one event.
enum class TapAction {
    pass,     // the event goes on unchanged
    drop,     // nobody sees it
    replace,  // the tap changed the event in place and the changed event goes on
};

// Receives every event of interest, and the disable notices, on the main loop.
class EventTapClient {
public:
    virtual ~EventTapClient() = default;
    virtual TapAction handleTapEvent(KeyEvent& event) = 0;
};

// An active tap ahead of the session's other taps, for key-down, key-up and flags-changed.
// Destroying it removes it from the session for good.
class EventTap {
public:
    virtual ~EventTap() = default;
    // Connects the tap to the main loop; false when that cannot be made. Until then it sees nothing.
    virtual bool attach() = 0;
    // A disabled tap sees nothing until enabled again; events then bypass it.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// The login session's keyboard event stream.
class EventSession {
public:
    virtual ~EventSession() = default;
    // The tap calls `client` for each event; nullptr when the session refuses a tap.
    virtual std::unique_ptr<EventTap> createTap(EventTapClient& client) = 0;
    // A new keyboard event with no flags and no tag; nothing when one cannot be made.
    virtual std::optional<KeyEvent> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) = 0;
    // Posts into the session: the event re-enters the stream, taps included, as a later item.
    virtual void post(const KeyEvent& event) = 0;
    // Whether the key is physically down now, whatever the taps have seen.
    virtual bool isKeyDown(std::uint16_t keyCode) const = 0;
    // The keyboards whose keys bypass the taps although a tap wants them (another program holds
    // them), by name; and whom to tell, on the main loop, when that list changes.
    virtual std::vector<std::string> keyboardsNotTapped() const { return {}; }
    virtual void setKeyboardsNotTappedObserver(std::function<void()> observer) { (void)observer; }
};

// The host is EvdevInput (Platform/EvdevInput.h).

// A first-in, first-out queue on a ring of storage, reused once grown. The capacity is a power
// of two, so positions wrap with a mask.
template <typename T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void push(const T& value) {
        if (count_ == items_.size()) grow();
        items_[(head_ + count_) & (items_.size() - 1)] = value;
        ++count_;
    }
    T pop() {
        T value = items_[head_];
        head_ = (head_ + 1) & (items_.size() - 1);
        --count_;
        return value;
    }
    void reserve(std::size_t capacity) {
        while (items_.size() < capacity) grow();
    }

private:
    void grow() {
        std::vector<T> bigger(items_.empty() ? 16 : items_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = items_[(head_ + i) & (items_.size() - 1)];
        items_.swap(bigger);
        head_ = 0;
    }
    std::vector<T> items_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// The simulator: one ordered queue of physical and posted events, each delivered as its own
// main-loop item, first to the tap (when one is attached and enabled) and then, unless the tap
// dropped it, to the applications, which it records. It must outlive its taps and the
// running of the loop items it queued.
class SimulatedEventSession final : public EventSession {
public:
    // What reached the applications.
    struct Delivered {
        KeyEventType type = KeyEventType::keyDown;
        std::uint16_t keyCode = 0;
        EventFlags flags = 0;
        bool tagged = false;  // carried a non-zero source user-data field
        bool autorepeat = false;
        friend bool operator==(const Delivered&, const Delivered&) = default;
    };

    explicit SimulatedEventSession(MainLoop& loop);
    ~SimulatedEventSession() override;

    std::unique_ptr<EventTap> createTap(EventTapClient& client) override;
    std::optional<KeyEvent> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) override;
    void post(const KeyEvent& event) override;
    bool isKeyDown(std::uint16_t keyCode) const override;
    std::vector<std::string> keyboardsNotTapped() const override { return notTapped_; }
    void setKeyboardsNotTappedObserver(std::function<void()> observer) override { notTappedObserver_ = std::move(observer); }
    // Keyboards that another program holds from now on; the observer hears of it on the loop.
    void setKeyboardsNotTapped(std::vector<std::string> keyboards);

    // Physical input. The key's physical state changes at once; the event is queued.
    void inject(const KeyEvent& event);
    void keyDown(std::uint16_t keyCode, EventFlags flags = 0, bool autorepeat = false);
    void keyUp(std::uint16_t keyCode, EventFlags flags = 0);
    // A modifier key changing state; `down` sets the physical state.
    void flagsChanged(std::uint16_t keyCode, EventFlags flags, bool down);
    // The session switches the tap off now and queues the notice for it.
    void disableTap(KeyEventType reason = KeyEventType::tapDisabledByTimeout);

    // Failure switches.
    bool refuseTaps = false;
    bool refuseAttach = false;
    bool refuseEventCreation = false;

    // Observations.
    const std::vector<Delivered>& delivered() const { return delivered_; }
    void clearDelivered() { delivered_.clear(); }
    // While false nothing is recorded (benchmarks measure the tap, not this bookkeeping).
    bool recordDeliveries = true;
    int tapsCreated() const { return tapsCreated_; }
    int liveTaps() const { return liveTaps_; }
    int postedCount() const { return posted_; }
    // Events the tap's client was called with, notices included.
    int tapCalls() const { return tapCalls_; }
    bool tapIsActive() const;
    std::size_t queuedCount() const { return queue_.size(); }
    // Reserve room so that delivering allocates nothing in steady state.
    void reserve(std::size_t events);

private:
    class SimulatedTap;
    void enqueue(const KeyEvent& event);
    void deliverNext();
    void record(const KeyEvent& event);

    MainLoop& loop_;
    RingQueue<KeyEvent> queue_;
    std::vector<Delivered> delivered_;
    std::array<bool, 65536> physicallyDown_{};
    SimulatedTap* tap_ = nullptr;
    int tapsCreated_ = 0;
    int liveTaps_ = 0;
    int posted_ = 0;
    int tapCalls_ = 0;
    std::vector<std::string> notTapped_;
    std::function<void()> notTappedObserver_;
};

}  // namespace platform
