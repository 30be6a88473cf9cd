/*
 * Keeps every simulated device node in a map by name, each with its key bitmap, reader queue,
 * lights and repeat schedule; test calls such as report, unplug and dropEvents change that state,
 * and the InputKernel methods read it back through a descriptor looked up among the nodes. Events
 * reach a reader only through queue, which stamps, bounds and signals the loop, while key changes
 * of ungrabbed keyboards and of the virtual keyboard also pass through toDesktop, which counts
 * each key across keyboards. Kernel repeats run on loop timers and are also caught up before
 * reads, key-state and repeat calls. Each InputKernel call but virtualKeyboardFd adds one to
 * calls_.
 */
#include "Platform/SimulatedInputKernel.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace platform {

SimulatedInputKernel::SimulatedInputKernel(VirtualMainLoop& loop) : loop_(loop) {}

// The repeat timers' callbacks capture this, so each pending one is cancelled before the kernel
// goes away.
SimulatedInputKernel::~SimulatedInputKernel() {
    for (auto& [name, node] : nodes_) loop_.cancel(node.repeatTimer);
}

void SimulatedInputKernel::plug(const std::string& node, bool keyboard) {
    plug(node, keyboard ? DeviceProperties::keyboard() : mouse());
}

void SimulatedInputKernel::plug(const std::string& node, const DeviceProperties& properties) {
    auto& entry = nodes_[node];
    // Plugging a known name again replaces its entry with a fresh node (closed, ungrabbed, no keys
    // held); the old timer is cancelled first so it cannot fire into the new node.
    loop_.cancel(entry.repeatTimer);
    entry = Node{};
    entry.properties = properties;
    entry.queue.reserve(256);
    directoryChanged(node, false);
}

void SimulatedInputKernel::plugAt(const std::string& node, const std::string& sysfsPath, DeviceProperties properties) {
    // The programmed flag follows isUinputDevicePath on the given path; every other property is
    // kept as passed.
    properties.programmed = isUinputDevicePath(sysfsPath);
    plug(node, properties);
}

DeviceProperties SimulatedInputKernel::mouse() {
    DeviceProperties device;
    device.name = "Mouse";
    // Each code sets bit code % 8 of byte code / 8; BTN_LEFT (272) lands in byte 34, bit 0.
    for (std::uint16_t button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        device.keys[button / 8] |= std::uint8_t(1u << (button % 8));
    device.relativeAxes.set(REL_X).set(REL_Y).set(REL_WHEEL);
    return device;
}

void SimulatedInputKernel::unplug(const std::string& node) {
    auto found = nodes_.find(node);
    if (found == nodes_.end()) return;
    // The entry stays in the map, so its name and descriptor stay known; present going false is
    // what makes reads, key state and writes fail from now on.
    found->second.present = false;
    found->second.repeatKey = 0;
    // Releases through toDesktop change only codes set in this node's atDesktop, so a key another
    // keyboard still holds stays down at the desktop.
    for (std::uint16_t code = 0; code <= KEY_MAX; ++code) toDesktop(found->second.atDesktop, code, 0);
    // The open reader is woken so its next read meets the failure.
    if (found->second.fd >= 0) loop_.signalReadable(found->second.fd);
    directoryChanged(node, true);
}

void SimulatedInputKernel::deny(const std::string& node, bool denied) {
    nodes_[node].denied = denied;
    // As a permission change does: the directory watch hears of the node again.
    if (!denied) directoryChanged(node, false);
}

void SimulatedInputKernel::directoryChanged(const std::string& node, bool removed) {
    // Changes before watchDeviceDirectory are not recorded at all.
    if (!watchingDirectory_) return;
    bool wasEmpty = pendingChanges_.empty();
    pendingChanges_.push_back({node, removed});
    // Only the first change of a batch signals the directory descriptor; readDirectoryChanges
    // takes the whole batch at once.
    if (wasEmpty) loop_.signalReadable(kDirectoryFd);
}

void SimulatedInputKernel::report(const std::string& name, std::initializer_list<KeyChange> changes) {
    // at throws for a node never plugged.
    auto& node = nodes_.at(name);
    // Repeats already due are queued first, so their earlier times stay ahead of this report's
    // events.
    catchUpRepeats(node);
    for (auto [code, value] : changes) {
        // A repeat value changes neither the key state nor which key repeats.
        if (value == 2) continue;
        if (value)
            node.keys[code / 8] |= std::uint8_t(1u << (code % 8));
        else
            node.keys[code / 8] &= std::uint8_t(~(1u << (code % 8)));
        // As the input core: a press starts repeating that key, any release stops repeating.
        node.repeatKey = value && node.repeat && node.repeat->delayMs > 0 && node.repeat->periodMs > 0 ? code : 0;
        // Example: with a 250 ms delay, a press at 1 s sets the next repeat to 1,250,000,000 ns;
        // pressing another key later restarts the delay for that key.
        if (node.repeatKey)
            node.nextRepeatNanos = loop_.clock().monotonicNanos() + std::int64_t(node.repeat->delayMs) * 1'000'000;
    }
    // Scheduled once after all changes, for the key left repeating, or cancelled when none is.
    scheduleRepeat(name, node);
    // A device another program holds speaks to that program alone.
    if (node.heldElsewhere) return;
    for (auto [code, value] : changes)
        if (!node.grabbed) toDesktop(node.atDesktop, code, value);
    // An unopened node buffers nothing: what happened before openKeyboard is known to the reader
    // only as key state, through seen copied at open.
    if (node.fd < 0) return;
    for (auto [code, value] : changes) queue(node, stamped(node, EV_KEY, code, value));
    // All changes share one SYN_REPORT, as a single hardware report would.
    queue(node, stamped(node, EV_SYN, SYN_REPORT, 0));
}

void SimulatedInputKernel::catchUpRepeats(Node& node) {
    auto now = loop_.clock().monotonicNanos();
    // The step is at least 1 ms, so the loop always ends; an unplugged node stops repeating.
    while (node.repeatKey != 0 && node.present && node.nextRepeatNanos <= now) {
        // The event time is when the kernel's timer would have fired, not when this catch-up runs.
        auto at = node.nextRepeatNanos;
        // Example: delay 250 ms, period 33 ms, a press at 0 and a catch-up at 320 ms queue repeats
        // stamped 250, 283 and 316 ms, leaving the next at 349 ms.
        node.nextRepeatNanos += std::int64_t(node.repeat ? std::max(node.repeat->periodMs, 1) : 1) * 1'000'000;
        // The schedule advances even with no reader or while another program holds the device, so
        // repeats skipped then are never delivered later.
        if (node.heldElsewhere || node.fd < 0) continue;
        for (auto [type, code, value] : {std::tuple<std::uint16_t, std::uint16_t, int>{EV_KEY, node.repeatKey, 2},
                                         {EV_SYN, SYN_REPORT, 0}}) {
            auto event = stamped(node, type, code, value);
            // A node with a fixed clock keeps that time on repeats too.
            if (!node.fixedTime) {
                event.input_event_sec = decltype(event.input_event_sec)(at / 1'000'000'000);
                event.input_event_usec = decltype(event.input_event_usec)(at % 1'000'000'000 / 1'000);
            }
            queue(node, event);
        }
    }
}

void SimulatedInputKernel::scheduleRepeat(const std::string& name, Node& node) {
    // Any earlier timer is cancelled first, so each node has at most one pending.
    loop_.cancel(node.repeatTimer);
    node.repeatTimer = {};
    if (node.repeatKey == 0) return;
    // A repeat already due waits zero, running on the loop's next turn.
    auto wait = std::max<std::int64_t>(0, node.nextRepeatNanos - loop_.clock().monotonicNanos());
    // The callback captures the name rather than the Node and looks it up again when it runs; it
    // then catches up and schedules the next, chaining one timer per repeat.
    node.repeatTimer = loop_.postAfter(Nanoseconds(wait), [this, name] {
        auto found = nodes_.find(name);
        if (found == nodes_.end()) return;
        found->second.repeatTimer = {};
        catchUpRepeats(found->second);
        scheduleRepeat(name, found->second);
    });
}

SimulatedInputKernel::Node* SimulatedInputKernel::nodeOfFdCaughtUp(int fd) {
    auto* node = nodeOfFd(fd);
    // A read therefore returns every repeat already due, even one whose timer has not yet run.
    if (node != nullptr) catchUpRepeats(*node);
    return node;
}

std::optional<InputKernel::Repeat> SimulatedInputKernel::repeatOf(const std::string& name) const {
    // A test query: it neither catches up nor counts in calls_.
    const auto* node = find(name);
    return node != nullptr ? node->repeat : std::nullopt;
}

std::optional<InputKernel::Repeat> SimulatedInputKernel::repeat(int fd) {
    ++calls_;
    auto* node = nodeOfFdCaughtUp(fd);
    // An unplugged node answers like an unknown descriptor; a node without repeat gives nothing as
    // well.
    if (node == nullptr || !node->present) return std::nullopt;
    return node->repeat;
}

bool SimulatedInputKernel::setRepeat(int fd, Repeat repeat) {
    ++calls_;
    auto* node = nodeOfFdCaughtUp(fd);
    // A device that does not repeat cannot be given a repeat.
    if (node == nullptr || !node->present || !node->repeat) return false;
    // As the input core: the repeat under way fires once more as scheduled, then keeps the new
    // period.
    node->repeat = repeat;
    // Turning repeat off clears repeatKey, so the pending timer finds nothing to queue and
    // schedules nothing more; otherwise nextRepeatNanos is untouched and catchUpRepeats reads the
    // new period only when stepping past it.
    if (repeat.delayMs <= 0 || repeat.periodMs <= 0) node->repeatKey = 0;
    return true;
}

void SimulatedInputKernel::dropEvents(const std::string& name) {
    auto& node = nodes_.at(name);
    // Nothing happens to an unopened node.
    if (node.fd < 0) return;
    while (!node.queue.empty()) node.queue.pop();
    // The SYN_DROPPED carries the loop's time even on a fixed-clock node; the queue being empty,
    // queue signals the reader unless it is told later.
    queue(node, stamped(EV_SYN, SYN_DROPPED, 0));
}

void SimulatedInputKernel::holdElsewhere(const std::string& name, bool held) { nodes_.at(name).heldElsewhere = held; }

input_event SimulatedInputKernel::stamped(const Node& node, std::uint16_t type, std::uint16_t code, int value) const {
    auto event = stamped(type, code, value);
    // fixedTime overrides the loop's clock for every event of this node.
    if (node.fixedTime) {
        auto nanos = node.fixedTime->count();
        event.input_event_sec = decltype(event.input_event_sec)(nanos / 1'000'000'000);
        event.input_event_usec = decltype(event.input_event_usec)(nanos % 1'000'000'000 / 1'000);
    }
    return event;
}

input_event SimulatedInputKernel::stamped(std::uint16_t type, std::uint16_t code, int value) const {
    input_event event{};
    auto nanos = loop_.clock().monotonicNanos();
    // Example: 1,234,567,890 ns becomes 1 s and 234,567 µs; the part below a microsecond is
    // dropped.
    event.input_event_sec = decltype(event.input_event_sec)(nanos / 1'000'000'000);
    event.input_event_usec = decltype(event.input_event_usec)(nanos % 1'000'000'000 / 1'000);
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

void SimulatedInputKernel::queue(Node& node, input_event event) {
    bool wasEmpty = node.queue.empty();
    // Example: with 63 events waiting, a 64th empties the queue and leaves SYN_DROPPED followed by
    // that event, both with the new event's time.
    if (node.queue.size() >= kReaderBuffer) {
        // The reader fell behind: everything it had not read goes, SYN_DROPPED says so.
        while (!node.queue.empty()) node.queue.pop();
        auto dropped = event;
        dropped.type = EV_SYN;
        dropped.code = SYN_DROPPED;
        dropped.value = 0;
        node.queue.push(dropped);
    }
    node.queue.push(event);
    // Only the step from empty to not empty signals, so one readable notice covers everything
    // queued until the reader drains it.
    if (wasEmpty && !node.tellLater) loop_.signalReadable(node.fd);
}

void SimulatedInputKernel::tellLoopLater(const std::string& name, bool later) {
    auto& node = nodes_.at(name);
    node.tellLater = later;
    // Input queued while the notice was held back is announced now, since queue signals only for
    // an empty queue.
    if (!later && node.fd >= 0 && !node.queue.empty()) loop_.signalReadable(node.fd);
}

void SimulatedInputKernel::toDesktop(KeyBits& source, std::uint16_t code, int value) {
    // source is one keyboard's view of what it holds at the desktop (a node's atDesktop or
    // virtualDown_); repeats and codes beyond KEY_MAX are ignored.
    if (value == 2 || code > KEY_MAX) return;
    bool down = value != 0;
    // A press of a key this keyboard already holds, or a release of one it does not, changes
    // nothing.
    if (keyIsSet(source, code) == down) return;
    if (down)
        source[code / 8] |= std::uint8_t(1u << (code % 8));
    else
        source[code / 8] &= std::uint8_t(~(1u << (code % 8)));
    // desktopCount_ counts the keyboards holding each code; only zero to one and one to zero are
    // desktop changes. Example: keyboards A and B press K, giving "+k" once; A's release leaves K
    // down, B's release records "-k".
    bool changed = down ? desktopCount_[code]++ == 0 : --desktopCount_[code] == 0;
    if (changed && recordDesktop) desktop_.emplace_back(code, down);
    // Caps Lock flips only on a desktop-level press, so a second keyboard pressing it while it is
    // held flips nothing.
    if (changed && down && code == KEY_CAPSLOCK) setDesktopCapsLock(!desktopCapsLock_);
}

void SimulatedInputKernel::setDesktopCapsLock(bool on) {
    // Setting the state it already has writes no light anywhere.
    if (on == desktopCapsLock_) return;
    desktopCapsLock_ = on;
    // The desktop writes the light to every keyboard it has: ours hears it on its descriptor;
    // a grabbed device takes no light from anyone but its grabber.
    if (virtualKeyboard_) {
        // The virtual keyboard's light travels on its own queue, signalled only when that queue
        // was empty.
        bool wasEmpty = virtualQueue_.empty();
        virtualQueue_.push(stamped(EV_LED, LED_CAPSL, on ? 1 : 0));
        virtualQueue_.push(stamped(EV_SYN, SYN_REPORT, 0));
        if (wasEmpty) loop_.signalReadable(kVirtualKeyboardFd);
    }
    for (auto& [name, node] : nodes_) {
        // The virtual keyboard's node is skipped: it took the light through virtualQueue_ above.
        if (!node.present || node.grabbed || node.heldElsewhere || (virtualKeyboard_ && name == virtualKeyboardNode))
            continue;
        setLight(node, LED_CAPSL, on);
    }
}

void SimulatedInputKernel::setLight(Node& node, std::uint16_t led, bool on) {
    // Only a change of the light is stored and queued, and only an open reader hears it.
    if (node.leds.test(led) == on) return;
    node.leds.set(led, on);
    // Every reader of the device hears the change.
    if (node.fd >= 0) queue(node, stamped(EV_LED, led, on ? 1 : 0));
}

bool SimulatedInputKernel::light(const std::string& node, std::uint16_t led) const {
    const auto* entry = find(node);
    return entry != nullptr && entry->leds.test(led);
}

bool SimulatedInputKernel::anyDesktopKeyDown() const {
    return std::any_of(desktopCount_.begin(), desktopCount_.end(), [](std::uint8_t count) { return count != 0; });
}

int SimulatedInputKernel::desktopPresses(std::uint16_t code) const {
    // Counts recorded presses only: none while recordDesktop is false, and only since
    // clearDesktopTrace.
    return int(std::count(desktop_.begin(), desktop_.end(), std::pair<std::uint16_t, bool>(code, true)));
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
    // One byte per eight codes; any non-zero byte means some key the virtual keyboard wrote is
    // still down.
    return std::any_of(virtualDown_.begin(), virtualDown_.end(), [](std::uint8_t byte) { return byte != 0; });
}

std::string SimulatedInputKernel::desktopTrace() const {
    std::string trace;
    for (auto [code, down] : desktop_) {
        if (!trace.empty()) trace += ' ';
        trace += down ? '+' : '-';
        const char* name = libevdev_event_code_get_name(EV_KEY, code);
        // The first four characters of the kernel's name ("KEY_" or "BTN_") are skipped and the
        // rest lower-cased, so KEY_LEFTCTRL gives "leftctrl"; a code without a name is written as
        // its number.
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
    // Linear search; a closed node's fd is -1, so its old descriptor matches nothing.
    for (auto& [name, node] : nodes_)
        if (node.fd == fd) return &node;
    return nullptr;
}

// ---- InputKernel ----

std::vector<std::string> SimulatedInputKernel::deviceNodes() {
    ++calls_;
    std::vector<std::string> names;
    // The map orders names as strings, so "event10" comes before "event3".
    for (auto& [name, node] : nodes_)
        if (node.present) names.push_back(name);
    return names;
}

InputKernel::OpenResult SimulatedInputKernel::openKeyboard(const std::string& nodeName, int& fd, std::string& name) {
    ++calls_;
    auto found = nodes_.find(nodeName);
    if (found == nodes_.end() || !found->second.present) return OpenResult::gone;
    auto& node = found->second;
    if (node.denied) return OpenResult::denied;
    // The name is filled in before the selection is checked, so a rejected device still reports
    // it.
    name = node.name.empty() ? node.properties.name : node.name;
    auto selected = selectDevice(node.properties, selection);
    // Anything selectDevice gives but keyboard is returned as is, and nothing is opened.
    if (selected != OpenResult::keyboard) return selected;
    ++node.opens;
    // The counter only rises, so a reopened node gets a new number and an old descriptor never
    // reaches it.
    node.fd = fd = nextFd_++;
    // The reader starts in step with the key state, so a later SYN_DROPPED catch-up reports only
    // changes made after the open.
    node.seen = node.keys;
    return OpenResult::keyboard;
}

void SimulatedInputKernel::closeDevice(int fd) {
    ++calls_;
    if (auto* node = nodeOfFd(fd)) {
        // Closing drops the grab and everything unread; keys the desktop holds from this node are
        // left as they are.
        node->fd = -1;
        node->grabbed = false;
        while (!node->queue.empty()) node->queue.pop();
        node->catchUp.clear();
    }
}

std::string SimulatedInputKernel::deviceName(int fd) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr) return {};
    if (!node->name.empty()) return node->name;
    for (auto& [name, entry] : nodes_)
        if (&entry == node) return "Keyboard " + name;
    return {};
}

int SimulatedInputKernel::readEvents(int fd, input_event* events, int capacity) {
    ++calls_;
    auto* node = nodeOfFdCaughtUp(fd);
    // An unplugged node's reads fail even with events still queued.
    if (node == nullptr || !node->present) return -1;
    int count = 0;
    while (count < capacity) {
        input_event event{};
        // Catch-up events are handed out before anything still queued.
        if (!node->catchUp.empty()) {
            event = node->catchUp.front();
            node->catchUp.erase(node->catchUp.begin());
        } else if (!node->queue.empty()) {
            event = node->queue.pop();
        } else {
            break;
        }
        // seen follows every press and release the reader takes, catch-up events included; repeats
        // leave it alone.
        if (event.type == EV_KEY && event.value != 2) {
            if (event.value)
                node->seen[event.code / 8] |= std::uint8_t(1u << (event.code % 8));
            else
                node->seen[event.code / 8] &= std::uint8_t(~(1u << (event.code % 8)));
        }
        if (event.type == EV_SYN && event.code == SYN_DROPPED) {
            // As libevdev does: what waits behind the drop is read and thrown away, and the keys
            // whose state changed unseen come as events of the drop's time.
            while (!node->queue.empty()) node->queue.pop();
            // Every code is compared in rising order. Example: the reader saw A down, and in the
            // lost span A was released and B pressed: after SYN_DROPPED come A 0, B 1 and
            // SYN_REPORT, all with the drop's time.
            for (std::uint16_t code = 0; code <= KEY_MAX; ++code) {
                bool down = keyIsSet(node->keys, code);
                if (down == keyIsSet(node->seen, code)) continue;
                auto change = event;
                change.type = EV_KEY;
                change.code = code;
                change.value = down ? 1 : 0;
                node->catchUp.push_back(change);
            }
            // With no difference no report is added and the reader gets the SYN_DROPPED alone.
            if (!node->catchUp.empty()) {
                auto report = event;
                report.code = SYN_REPORT;
                node->catchUp.push_back(report);
            }
        }
        // The SYN_DROPPED itself is returned before its catch-up, which may fill the rest of this
        // read or wait for the next.
        events[count++] = event;
    }
    return count;
}

bool SimulatedInputKernel::hasPendingInput(int fd) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    // Counts what is queued or waiting in the catch-up; repeats due but not yet caught up are not
    // counted here.
    return node != nullptr && (!node->queue.empty() || !node->catchUp.empty());
}

InputKernel::GrabResult SimulatedInputKernel::grab(int fd, bool exclusive) {
    ++calls_;
    auto* node = nodeOfFd(fd);
    if (node == nullptr || !node->present) return GrabResult::failed;
    // As the kernel: a second grab is refused even to the reader that holds the first.
    if (exclusive && (node->grabbed || node->heldElsewhere)) return GrabResult::busy;
    // exclusive false releases; releasing a device that is not grabbed fails.
    if (!exclusive && !node->grabbed) return GrabResult::failed;
    // The queue is untouched, so events queued before the grab can still be read.
    node->grabbed = exclusive;
    if (exclusive)
        for (auto& [name, entry] : nodes_)
            if (&entry == node) creationsAndGrabs_.push_back("grab " + name);
    return GrabResult::done;
}

bool SimulatedInputKernel::keyState(int fd, KeyBits& keys) {
    ++calls_;
    auto* node = nodeOfFdCaughtUp(fd);
    if (node == nullptr || !node->present) return false;
    keys = node->keys;
    // As the kernel's EVIOCGKEY does: the key events this reader has not read yet are dropped
    // from its queue, the state it was just given standing for them.
    std::vector<input_event> kept;
    // Every EV_KEY waiting, repeats included, is removed; other events keep their order.
    while (!node->queue.empty()) {
        auto event = node->queue.pop();
        if (event.type != EV_KEY) kept.push_back(event);
    }
    for (const auto& event : kept) node->queue.push(event);
    // The pending catch-up goes too and seen matches the returned state, so no stale catch-up
    // follows.
    node->catchUp.clear();
    node->seen = node->keys;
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
    // A refused creation changes nothing.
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
    // The virtual keyboard also appears as a node, reported to a directory watch like any plugged
    // keyboard.
    plug(virtualKeyboardNode, properties);
    if (desktopOpensVirtualKeyboardAfter) {
        // The lock state is read when the timer runs, so a Caps Lock change before then is what
        // the keyboard gets.
        loop_.postAfter(*desktopOpensVirtualKeyboardAfter, [this] {
            if (!virtualKeyboard_) return;
            bool wasEmpty = virtualQueue_.empty();
            virtualQueue_.push(stamped(EV_LED, LED_CAPSL, desktopCapsLock_ ? 1 : 0));
            virtualQueue_.push(stamped(EV_SYN, SYN_REPORT, 0));
            if (wasEmpty) loop_.signalReadable(kVirtualKeyboardFd);
        });
    }
    return true;
}

// -1 until createVirtualKeyboard succeeds.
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
    // Counted once per call, whatever its size.
    ++virtualWrites_;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& event = events[i];
        if (event.type != EV_KEY) continue;
        // A key event must be followed directly by SYN_REPORT in the same write: {LEFTSHIFT 1, A
        // 1, SYN} clears everyWriteReported_ for good, shift lacking its own.
        bool reported = i + 1 < count && events[i + 1].type == EV_SYN && events[i + 1].code == SYN_REPORT;
        if (!reported) everyWriteReported_ = false;
        // Written keys reach the desktop through virtualDown_, counted like any keyboard's.
        toDesktop(virtualDown_, event.code, event.value);
    }
    return true;
}

int SimulatedInputKernel::watchDeviceDirectory() {
    ++calls_;
    // Only changes after this call are recorded; nodes plugged earlier are not reported.
    watchingDirectory_ = true;
    return kDirectoryFd;
}

void SimulatedInputKernel::readDirectoryChanges(std::vector<DirectoryChange>& changes) {
    ++calls_;
    // Appends to what the caller holds and empties the batch, so the next change signals the
    // directory descriptor again.
    for (auto& change : pendingChanges_) changes.push_back(change);
    pendingChanges_.clear();
}

}  // namespace platform
