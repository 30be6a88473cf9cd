#pragma once

#include "Platform/EventSession.h"
#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Status of opening an input-device manager: 0 is success.
using HidStatus = std::int32_t;
inline constexpr HidStatus kHidSuccess = 0;
// What opening returns without the permission to read input devices.
inline constexpr HidStatus kHidNotPermittedStatus = static_cast<HidStatus>(0xE00002E2u);

// Usage page of keyboard keys (Keyboard/Keypad).
inline constexpr std::uint32_t kHidKeyboardUsagePage = 0x07;

// One input value of one element of a device.
struct HidValue {
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
    std::int64_t integerValue = 0;  // non-zero while a key is pressed
    // When the keyboard reported it, on the monotonic clock; none when unknown.
    std::optional<std::int64_t> timestampNanos{};
    friend bool operator==(const HidValue&, const HidValue&) = default;
};

// A manager that watches every keyboard, those attached now and those attached later.
// Destroying it releases it; an open manager is closed first.
class HidManager {
public:
    using ValueHandler = std::function<void(const HidValue&)>;
    virtual ~HidManager() = default;
    // Starts delivering every input value of every keyboard to `handler`, each as a main-loop
    // item. Returns kHidSuccess, or the refusal status with nothing left open.
    virtual HidStatus open(ValueHandler handler) = 0;
    // Idempotent.
    virtual void close() = 0;
};

class HidService {
public:
    virtual ~HidService() = default;
    virtual std::unique_ptr<HidManager> createManager() = 0;
};

// The host is EvdevInput (Platform/EvdevInput.h).

// The simulator: several keyboards whose values reach every open manager through the loop.
class SimulatedHidService final : public HidService {
public:
    explicit SimulatedHidService(MainLoop& loop);
    ~SimulatedHidService() override;

    std::unique_ptr<HidManager> createManager() override;

    // Every later open returns `status` (the default refusal is the missing permission).
    void refuseOpen(HidStatus status = kHidNotPermittedStatus) { openStatus_ = status; }
    void allowOpen() { openStatus_ = kHidSuccess; }

    // Keyboards; each has an id. There is one from the start.
    int addDevice();
    void removeDevice(int device);
    // One value of a device's element; queued for every manager open now.
    void report(int device, HidValue value);
    void keyValue(int device, std::uint32_t usage, bool pressed) {
        report(device, HidValue{kHidKeyboardUsagePage, usage, pressed ? 1 : 0});
    }

    int managersCreated() const { return managersCreated_; }
    int openManagers() const { return int(open_.size()); }
    int opens() const { return opens_; }
    int closes() const { return closes_; }

private:
    class SimulatedManager;
    struct Pending {
        int manager = 0;
        HidValue value;
    };
    void deliverNext();
    bool isOpen(const SimulatedManager* manager) const;

    MainLoop& loop_;
    HidStatus openStatus_ = kHidSuccess;
    std::vector<int> devices_{1};
    int nextDevice_ = 2;
    std::vector<SimulatedManager*> open_;
    RingQueue<Pending> queue_;
    int managersCreated_ = 0;
    int opens_ = 0;
    int closes_ = 0;
};

// The order in which one physical key change reaches the two streams.
enum class PhysicalReportOrder { hidFirst, eventFirst };

// One physical press or release of a key: its HID value on `device` and its session event,
// queued in the chosen order. Modifier keys reach the session as flags-changed events.
void simulatePhysicalKey(SimulatedHidService& hid, SimulatedEventSession& session, int device,
                         std::uint32_t usage, bool pressed, const KeyEvent& event, PhysicalReportOrder order);

}  // namespace platform
