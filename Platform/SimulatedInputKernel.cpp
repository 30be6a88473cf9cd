#include "Platform/SimulatedInputKernel.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cctype>

namespace platform {

SimulatedInputKernel::SimulatedInputKernel(VirtualMainLoop& loop) : loop_(loop) {}

void SimulatedInputKernel::plug(const std::string& node, bool keyboard) {
    plug(node, keyboard ? DeviceProperties::keyboard() : mouse());
}

void SimulatedInputKernel::plug(const std::string& node, const DeviceProperties& properties) {
    auto& entry = nodes_[node];
    entry = Node{};
    entry.properties = properties;
    entry.queue.reserve(256);
    directoryChanged(node, false);
}

DeviceProperties SimulatedInputKernel::mouse() {
    DeviceProperties device;
    device.name = "Mouse";
    for (std::uint16_t button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        device.keys[button / 8] |= std::uint8_t(1u << (button % 8));
    device.relativeAxes.set(REL_X).set(REL_Y).set(REL_WHEEL);
    return device;
}

void SimulatedInputKernel::unplug(const std::string& node) {
    auto found = nodes_.find(node);
    if (found == nodes_.end()) return;
    found->second.present = false;
    if (found->second.fd >= 0) loop_.signalReadable(found->second.fd);
    directoryChanged(node, true);
}

void SimulatedInputKernel::deny(const std::string& node, bool denied) {
    nodes_[node].denied = denied;
    // As a permission change does: the directory watch hears of the node again.
    if (!denied) directoryChanged(node, false);
}

void SimulatedInputKernel::directoryChanged(const std::string& node, bool removed) {
    if (!watchingDirectory_) return;
    bool wasEmpty = pendingChanges_.empty();
    pendingChanges_.push_back({node, removed});
    if (wasEmpty) loop_.signalReadable(kDirectoryFd);
}

void SimulatedInputKernel::key(const std::string& name, std::uint16_t code, int value) {
    auto& node = nodes_.at(name);
    if (value != 2) {
        if (value)
            node.keys[code / 8] |= std::uint8_t(1u << (code % 8));
        else
            node.keys[code / 8] &= std::uint8_t(~(1u << (code % 8)));
    }
    if (!node.grabbed) toDesktop(code, value);
    if (node.fd < 0) return;
    input_event event{};
    event.type = EV_KEY;
    event.code = code;
    event.value = value;
    queue(node, event);
    input_event report{};
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    queue(node, report);
}

void SimulatedInputKernel::queue(Node& node, const input_event& event) {
    bool wasEmpty = node.queue.empty();
    node.queue.push(event);
    if (wasEmpty) loop_.signalReadable(node.fd);
}

void SimulatedInputKernel::toDesktop(std::uint16_t code, int value) {
    if (recordDesktop && value != 2) desktop_.emplace_back(code, value != 0);
    if (code == KEY_CAPSLOCK && value == 1) setDesktopCapsLock(!desktopCapsLock_);
}

void SimulatedInputKernel::setDesktopCapsLock(bool on) {
    if (on == desktopCapsLock_) return;
    desktopCapsLock_ = on;
    // The desktop writes the light to every keyboard it has: ours hears it on its descriptor;
    // a grabbed device takes no light from anyone but its grabber.
    if (virtualKeyboard_) {
        input_event led{};
        led.type = EV_LED;
        led.code = LED_CAPSL;
        led.value = on ? 1 : 0;
        input_event report{};
        report.type = EV_SYN;
        report.code = SYN_REPORT;
        bool wasEmpty = virtualQueue_.empty();
        virtualQueue_.push(led);
        virtualQueue_.push(report);
        if (wasEmpty) loop_.signalReadable(kVirtualKeyboardFd);
    }
    for (auto& [name, node] : nodes_) {
        if (!node.present || node.grabbed || (virtualKeyboard_ && name == virtualKeyboardNode)) continue;
        setLight(node, LED_CAPSL, on);
    }
}

void SimulatedInputKernel::setLight(Node& node, std::uint16_t led, bool on) {
    if (node.leds.test(led) == on) return;
    node.leds.set(led, on);
    // Every reader of the device hears the change.
    if (node.fd < 0) return;
    input_event event{};
    event.type = EV_LED;
    event.code = led;
    event.value = on ? 1 : 0;
    queue(node, event);
}

bool SimulatedInputKernel::light(const std::string& node, std::uint16_t led) const {
    const auto* entry = find(node);
    return entry != nullptr && entry->leds.test(led);
}

bool SimulatedInputKernel::isOpen(const std::string& node) const {
    const auto* entry = find(node);
    return entry != nullptr && entry->fd >= 0;
}

bool SimulatedInputKernel::isGrabbed(const std::string& node) const {
    const auto* entry = find(node);
    return entry != nullptr && entry->grabbed;
}

int SimulatedInputKernel::opensOf(const std::string& node) const {
    const auto* entry = find(node);
    return entry != nullptr ? entry->opens : 0;
}

bool SimulatedInputKernel::anyVirtualKeyDown() const {
    return std::any_of(virtualDown_.begin(), virtualDown_.end(), [](std::uint8_t byte) { return byte != 0; });
}

std::string SimulatedInputKernel::desktopTrace() const {
    std::string trace;
    for (auto [code, down] : desktop_) {
        if (!trace.empty()) trace += ' ';
        trace += down ? '+' : '-';
        const char* name = libevdev_event_code_get_name(EV_KEY, code);
        std::string text = name != nullptr ? name + 4 : std::to_string(code);
        for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        trace += text;
    }
    return trace;
}

const SimulatedInputKernel::Node* SimulatedInputKernel::find(const std::string& node) const {
    auto found = nodes_.find(node);
    return found == nodes_.end() ? nullptr : &found->second;
}

SimulatedInputKernel::Node* SimulatedInputKernel::nodeOfFd(int fd) {
    for (auto& [name, node] : nodes_)
        if (node.fd == fd) return &node;
    return nullptr;
}

// ---- InputKernel ----

std::vector<std::string> SimulatedInputKernel::deviceNodes() {
    ++calls_;
    std::vector<std::string> names;
    for (auto& [name, node] : nodes_)
        if (node.present) names.push_back(name);
    return names;
}

InputKernel::OpenResult SimulatedInputKernel::openKeyboard(const std::string& name, int& fd) {
    ++calls_;
    auto found = nodes_.find(name);
    if (found == nodes_.end() || !found->second.present) return OpenResult::gone;
    auto& node = found->second;
    if (node.denied) return OpenResult::denied;
    auto selected = selectDevice(node.properties, selection);
    if (selected != OpenResult::keyboard) return selected;
    ++node.opens;
    node.fd = fd = nextFd_++;
    return OpenResult::keyboard;
}

void SimulatedInputKernel::closeDevice(int fd) {
    ++calls_;
    if (auto* node = nodeOfFd(fd)) {
        node->fd = -1;
        node->grabbed = false;
        while (!node->queue.empty()) node->queue.pop();
    }
}

int SimulatedInputKernel::readEvents(int fd, input_event* events, int capacity) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr || !node->present) return -1;
    int count = 0;
    while (count < capacity && !node->queue.empty()) events[count++] = node->queue.pop();
    return count;
}

bool SimulatedInputKernel::hasPendingInput(int fd) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    return node != nullptr && !node->queue.empty();
}

bool SimulatedInputKernel::grab(int fd, bool exclusive) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr || !node->present) return false;
    node->grabbed = exclusive;
    if (exclusive)
        for (auto& [name, entry] : nodes_)
            if (&entry == node) creationsAndGrabs_.push_back("grab " + name);
    return true;
}

bool SimulatedInputKernel::keyState(int fd, KeyBits& keys) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr || !node->present) return false;
    keys = node->keys;
    return true;
}

bool SimulatedInputKernel::writeDevice(int fd, const input_event* events, std::size_t count) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr || !node->present) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (events[i].type == EV_LED && events[i].code < LED_CNT) setLight(*node, events[i].code, events[i].value != 0);
    return true;
}

bool SimulatedInputKernel::createVirtualKeyboard(const VirtualKeyboardDescription& description) {
    ++calls_;
    if (refuseVirtualKeyboard) return false;
    virtualKeyboard_ = true;
    virtualDescription_ = description;
    virtualQueue_.reserve(64);
    creationsAndGrabs_.push_back("virtual");
    DeviceProperties properties;
    properties.name = description.name;
    properties.bus = description.bus;
    properties.vendor = description.vendor;
    properties.product = description.product;
    properties.keys = description.keys;
    properties.programmed = true;
    plug(virtualKeyboardNode, properties);
    return true;
}

int SimulatedInputKernel::virtualKeyboardFd() { return virtualKeyboard_ ? kVirtualKeyboardFd : -1; }

int SimulatedInputKernel::readVirtual(input_event* events, int capacity) {
    ++calls_;
    int count = 0;
    while (count < capacity && !virtualQueue_.empty()) events[count++] = virtualQueue_.pop();
    return count;
}

bool SimulatedInputKernel::writeVirtual(const input_event* events, std::size_t count) {
    ++calls_;
    if (!virtualKeyboard_) return false;
    ++virtualWrites_;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& event = events[i];
        if (event.type != EV_KEY) continue;
        bool reported = i + 1 < count && events[i + 1].type == EV_SYN && events[i + 1].code == SYN_REPORT;
        if (!reported) everyWriteReported_ = false;
        if (event.value != 2) {
            if (event.value)
                virtualDown_[event.code / 8] |= std::uint8_t(1u << (event.code % 8));
            else
                virtualDown_[event.code / 8] &= std::uint8_t(~(1u << (event.code % 8)));
        }
        toDesktop(event.code, event.value);
    }
    return true;
}

int SimulatedInputKernel::watchDeviceDirectory() {
    ++calls_;
    watchingDirectory_ = true;
    return kDirectoryFd;
}

void SimulatedInputKernel::readDirectoryChanges(std::vector<DirectoryChange>& changes) {
    ++calls_;
    for (auto& change : pendingChanges_) changes.push_back(change);
    pendingChanges_.clear();
}

}  // namespace platform
