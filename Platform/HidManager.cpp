/*
 * Simulates keyboards that feed key values to any number of input managers through the main loop.
 * A manager joins the service's open list on a successful open and leaves it on close or
 * destruction. report queues one Pending entry per open manager, tagged with that manager's id,
 * and posts one deliverNext per entry. deliverNext takes one entry and hands it to the open
 * manager with that id, if one is still open. The opens_ and closes_ counters let callers check
 * how many open and close calls took effect.
 */
#include "Platform/HidManager.h"

#include <algorithm>

namespace platform {

// ---- Simulator ----

class SimulatedHidService::SimulatedManager final : public HidManager {
public:
    SimulatedManager(SimulatedHidService& service, int id) : service_(service), id_(id) {}
    int id() const { return id_; }
    ~SimulatedManager() override { close(); }

    HidStatus open(ValueHandler handler) override {
        // Counted before the status check, so refused attempts are counted too.
        ++service_.opens_;
        if (service_.openStatus_ != kHidSuccess) return service_.openStatus_;
        // Opening an already open manager adds no second entry; it only replaces the handler.
        if (!service_.isOpen(this)) service_.open_.push_back(this);
        handler_ = std::move(handler);
        return kHidSuccess;
    }
    void close() override {
        auto& open = service_.open_;
        auto found = std::find(open.begin(), open.end(), this);
        // A manager that is not open returns here without counting a close, so repeated closes and
        // the destructor's close do nothing.
        if (found == open.end()) return;
        open.erase(found);
        ++service_.closes_;
        handler_ = nullptr;
    }
    void deliver(const HidValue& value) {
        if (handler_) handler_(value);
    }

private:
    SimulatedHidService& service_;
    int id_;
    ValueHandler handler_;
};

SimulatedHidService::SimulatedHidService(MainLoop& loop) : loop_(loop) {}

SimulatedHidService::~SimulatedHidService() = default;

std::unique_ptr<HidManager> SimulatedHidService::createManager() {
    ++managersCreated_;
    // Ids come from a counter that only grows: the first manager gets 1, and an id is never given
    // twice.
    return std::make_unique<SimulatedManager>(*this, managersCreated_);
}

int SimulatedHidService::addDevice() {
    // Device 1 exists from the start, so added devices get 2, 3 and so on.
    devices_.push_back(nextDevice_);
    return nextDevice_++;
}

void SimulatedHidService::removeDevice(int device) { std::erase(devices_, device); }

void SimulatedHidService::report(int device, HidValue value) {
    // A value from an unknown or removed device is dropped without queueing anything.
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end()) return;
    for (auto* manager : open_) {
        // With two open managers, this queues two entries and posts two items, and each posted
        // item takes one entry.
        queue_.push(Pending{manager->id(), value});
        loop_.post([this] { deliverNext(); });
    }
}

bool SimulatedHidService::isOpen(const SimulatedManager* manager) const {
    return std::find(open_.begin(), open_.end(), manager) != open_.end();
}

void SimulatedHidService::deliverNext() {
    if (queue_.empty()) return;
    Pending pending = queue_.pop();
    // A manager closed since the value was queued receives nothing.
    for (auto* manager : open_) {
        if (manager->id() == pending.manager) {
            manager->deliver(pending.value);
            return;
        }
    }
}

void simulatePhysicalKey(SimulatedHidService& hid, SimulatedEventSession& session, int device,
                         std::uint32_t usage, bool pressed, const KeyEvent& event, PhysicalReportOrder order) {
    auto sendEvent = [&] {
        if (event.type == KeyEventType::flagsChanged)
            session.flagsChanged(event.keyCode, event.flags, pressed);
        else
            session.inject(event);
    };
    // hidFirst queues the HID values before the session event; eventFirst does the reverse.
    switch (order) {
        case PhysicalReportOrder::hidFirst:
            hid.keyValue(device, usage, pressed);
            sendEvent();
            return;
        case PhysicalReportOrder::eventFirst:
            sendEvent();
            hid.keyValue(device, usage, pressed);
            return;
    }
}

}  // namespace platform
