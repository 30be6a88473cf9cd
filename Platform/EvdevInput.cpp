#include "Platform/EvdevInput.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

using linuxinput::modifierRole;

// The keys whose state makes up an event's flags (Caps Lock counts by its lock instead).
constexpr std::uint16_t kFlagKeys[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT,
                                       KEY_RIGHTALT,  KEY_LEFTMETA,   KEY_RIGHTMETA, KEY_FN};

// The four modifiers a desktop reads from the keys held, with the keys that hold them.
struct Family {
    EventFlags flag;
    std::uint16_t left;
    std::uint16_t right;
    EventFlags leftBit;
    EventFlags rightBit;
};
constexpr Family kFamilies[] = {
    {eventflags::shift, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, eventflags::leftShiftDown, eventflags::rightShiftDown},
    {eventflags::control, KEY_LEFTCTRL, KEY_RIGHTCTRL, eventflags::leftControlDown, eventflags::rightControlDown},
    {eventflags::option, KEY_LEFTALT, KEY_RIGHTALT, eventflags::leftOptionDown, eventflags::rightOptionDown},
    {eventflags::command, KEY_LEFTMETA, KEY_RIGHTMETA, eventflags::leftCommandDown, eventflags::rightCommandDown},
};

bool isSet(const InputKernel::KeyBits& bits, std::uint16_t code) { return keyIsSet(bits, code); }
void setBit(InputKernel::KeyBits& bits, std::uint16_t code, bool on) {
    if (on)
        bits[code / 8] |= std::uint8_t(1u << (code % 8));
    else
        bits[code / 8] &= std::uint8_t(~(1u << (code % 8)));
}
bool anySet(const InputKernel::KeyBits& bits) {
    return std::any_of(bits.begin(), bits.end(), [](std::uint8_t byte) { return byte != 0; });
}

// Where the eight modifier keys' bits lie in a key bit set: byte and mask.
struct ModifierByte {
    std::size_t byte;
    std::uint8_t mask;
};
constexpr std::array<ModifierByte, 6> kModifierBytes = [] {
    std::array<ModifierByte, 6> bytes{};
    std::size_t count = 0;
    for (const auto& family : kFamilies) {
        for (auto key : {family.left, family.right}) {
            std::size_t at = 0;
            while (at < count && bytes[at].byte != key / 8u) ++at;
            if (at == count) bytes[count++].byte = key / 8u;
            bytes[at].mask = std::uint8_t(bytes[at].mask | (1u << (key % 8)));
        }
    }
    return bytes;
}();

// The family a modifier key belongs to; null for every other key (Caps Lock and Fn included).
const Family* familyOf(std::uint16_t code) {
    for (const auto& family : kFamilies)
        if (family.left == code || family.right == code) return &family;
    return nullptr;
}

bool isNotice(KeyEventType type) {
    return type == KeyEventType::tapDisabledByTimeout || type == KeyEventType::tapDisabledByUserInput;
}

// Whether a modifier event's flags say its key is down: the key's own device bit when the
// flags carry device bits for its pair, else the shared flag.
bool flagsSayDown(std::uint16_t linuxKey, EventFlags flags) {
    auto role = modifierRole(linuxKey);
    if (!role) return false;
    if (role->deviceBit != 0) {
        auto pair = modifierRole(role->pairedKey);
        if (flags & (role->deviceBit | pair->deviceBit)) return (flags & role->deviceBit) != 0;
    }
    return (flags & role->flag) != 0;
}

}  // namespace

// ---- The tap and the HID manager ----

class EvdevInput::Tap final : public EventTap {
public:
    Tap(EvdevInput& input, EventTapClient& client) : input_(input), client_(client) {}
    ~Tap() override {
        if (input_.tap_ != this) return;
        input_.tap_ = nullptr;
        input_.updateGrabs();
    }
    bool attach() override {
        if (!input_.start() || !input_.ensureVirtualKeyboard()) return false;
        attached_ = true;
        input_.updateGrabs();
        return true;
    }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        if (input_.tap_ == this) input_.updateGrabs();
    }
    bool isEnabled() const override { return enabled_; }

    bool sees() const { return attached_ && enabled_; }
    bool attached() const { return attached_; }
    EventTapClient& client() { return client_; }

private:
    EvdevInput& input_;
    EventTapClient& client_;
    bool attached_ = false;
    bool enabled_ = true;
};

class EvdevInput::Manager final : public HidManager {
public:
    explicit Manager(EvdevInput& input) : input_(input) {}
    ~Manager() override { close(); }
    HidStatus open(ValueHandler handler) override {
        if (!input_.start()) return kHidNotPermittedStatus;
        handler_ = std::move(handler);
        auto& managers = input_.managers_;
        if (std::find(managers.begin(), managers.end(), this) == managers.end()) managers.push_back(this);
        return kHidSuccess;
    }
    void close() override {
        auto& managers = input_.managers_;
        auto found = std::find(managers.begin(), managers.end(), this);
        if (found == managers.end()) return;
        // A handler may close a manager while values are being handed out.
        if (input_.deliveringHid_)
            *found = nullptr;
        else
            managers.erase(found);
        handler_ = nullptr;
    }
    void deliver(const HidValue& value) {
        if (handler_) handler_(value);
    }

private:
    EvdevInput& input_;
    ValueHandler handler_;
};

// ---- Life ----

EvdevInput::EvdevInput(InputKernel& kernel, MainLoop& loop, Options options)
    : kernel_(kernel), loop_(loop), options_(options) {
    // Room for the outputs of the biggest batch (a trigger tap with its modifier dance).
    output_.reserve(512);
    changes_.reserve(8);
    ensureVirtualKeyboard();
}

EvdevInput::~EvdevInput() {
    if (watchdog_.joinable()) {
        stopping_ = true;
        wakeWatchdog();
        watchdog_.join();
    }
    if (watchdogWakeFd_ >= 0) ::close(watchdogWakeFd_);
    loop_.cancel(flushToken_);
    loop_.cancel(directoryWatch_);
    loop_.cancel(lightsWatch_);
    loop_.cancel(settleToken_);
    loop_.cancel(notTappedToken_);
    loop_.cancel(retryToken_);
    tap_ = nullptr;
    // Nothing stays down at the desktop, whatever the keyboards still hold.
    releaseVirtualKeys();
    for (auto& device : devices_) {
        loop_.cancel(device->watch);
        if (device->grabbed) {
            kernel_.grab(device->fd, false);
            giveBackRepeat(*device);
        }
        kernel_.closeDevice(device->fd);
    }
}

bool EvdevInput::start() {
    if (!started_) {
        started_ = true;
        directoryFd_ = kernel_.watchDeviceDirectory();
        if (directoryFd_ >= 0) directoryWatch_ = loop_.watchReadable(directoryFd_, [this] { onDirectoryChanged(); });
        if (options_.watchdogThread) {
            watchdogWakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            watchdog_ = std::thread([this] { runWatchdog(); });
        }
    }
    // Permission may have been granted since the last try.
    if (!readable_) readable_ = scanDevices();
    return readable_;
}

bool EvdevInput::scanDevices() {
    bool denied = false;
    for (const auto& node : kernel_.deviceNodes())
        if (openNode(node) == InputKernel::OpenResult::denied) denied = true;
    return !(denied && devices_.empty());
}

InputKernel::OpenResult EvdevInput::openNode(const std::string& node) {
    for (auto& device : devices_)
        if (device->node == node) return InputKernel::OpenResult::keyboard;
    int fd = -1;
    std::string name;
    auto result = kernel_.openKeyboard(node, fd, name);
    if (result == InputKernel::OpenResult::pointer || result == InputKernel::OpenResult::programmed)
        noteLeftAlone(node, name, result);
    if (result != InputKernel::OpenResult::keyboard) return result;
    auto device = std::make_unique<Device>();
    device->fd = fd;
    device->node = node;
    device->name = kernel_.deviceName(fd);
    // A reader's buffer starts empty: nothing honest it reads is stamped much before now.
    device->emptiedAt = loop_.clock().monotonicNanos();
    Device* raw = device.get();
    device->watch = loop_.watchReadableFirst(fd, [this, raw] { drain(*raw); });
    {
        std::lock_guard lock(devicesMutex_);
        devices_.push_back(std::move(device));
    }
    if (wantsGrab()) tryGrab(*raw);
    return result;
}

void EvdevInput::removeDevice(Device& device) {
    // Whatever is still down on a keyboard that went away is let go, as if released.
    input_event release{};
    release.type = EV_KEY;
    auto now = loop_.clock().monotonicNanos();
    release.input_event_sec = decltype(release.input_event_sec)(now / 1'000'000'000);
    release.input_event_usec = decltype(release.input_event_usec)(now % 1'000'000'000 / 1'000);
    for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code) {
        if (!isSet(device.down, code)) continue;
        release.code = code;
        handleInput(device, release, Origin::live);
    }
    flush();
    bool wasRefused = device.refused;
    // Out of the watchdog's sight before its descriptor closes and may be reused.
    std::unique_ptr<Device> gone;
    {
        std::lock_guard lock(devicesMutex_);
        auto found = std::find_if(devices_.begin(), devices_.end(),
                                  [&](const std::unique_ptr<Device>& d) { return d.get() == &device; });
        gone = std::move(*found);
        devices_.erase(found);
    }
    loop_.cancel(gone->watch);
    kernel_.closeDevice(gone->fd);
    // The watchdog may be sleeping on it.
    if (gone->grabbed) wakeWatchdog();
    if (wasRefused) announceNotTapped();
}

std::size_t EvdevInput::deviceCount() const {
    std::lock_guard lock(devicesMutex_);
    return devices_.size();
}

void EvdevInput::noteLeftAlone(const std::string& node, const std::string& name, InputKernel::OpenResult why) {
    std::string shown = name.empty() ? node : name;
    std::string description =
        shown + (why == InputKernel::OpenResult::pointer ? ": has a pointer on the same device"
                                                         : ": is another program's virtual device") +
        ", so its keys are not remapped";
    auto found = std::find_if(leftAlone_.begin(), leftAlone_.end(), [&](const LeftAlone& l) { return l.node == node; });
    if (found != leftAlone_.end() && found->description == description) return;
    if (found != leftAlone_.end())
        found->description = std::move(description);
    else
        leftAlone_.push_back(LeftAlone{node, std::move(description)});
    announceNotTapped();
}

void EvdevInput::forgetLeftAlone(const std::string& node) {
    if (std::erase_if(leftAlone_, [&](const LeftAlone& l) { return l.node == node; }) > 0) announceNotTapped();
}

std::vector<std::string> EvdevInput::keyboardsLeftAlone() const {
    std::vector<std::string> descriptions;
    for (const auto& entry : leftAlone_) descriptions.push_back(entry.description);
    return descriptions;
}

void EvdevInput::onDirectoryChanged() {
    changes_.clear();
    kernel_.readDirectoryChanges(changes_);
    for (const auto& change : changes_) {
        if (change.removed) {
            forgetLeftAlone(change.node);
            for (auto& device : devices_) {
                if (device->node == change.node) {
                    removeDevice(*device);
                    break;
                }
            }
        } else {
            // A node may be unreadable when it appears and readable once its permissions are set.
            openNode(change.node);
        }
    }
    // The watchdog let the keyboards go and the keyboard whose input it found waiting is gone:
    // no key may come to bring the others back, so they are taken back now.
    if (timedOut_.load()) recoverFromTimeout(lastDrainNanos_.load());
}

// ---- Reading ----

void EvdevInput::drain(Device& device) {
    drains_.fetch_add(1, std::memory_order_relaxed);
    const auto previousDrain = lastDrainNanos_.exchange(loop_.clock().monotonicNanos());
    std::lock_guard reading(readMutex_);
    if (beforeKeys_) beforeKeys_();
    if (timedOut_.load()) {
        // Recovery reads this device too, and may find it gone.
        int fd = device.fd;
        recoverFromTimeout(previousDrain);
        bool present = std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d->fd == fd; });
        if (!present) return;
    }
    if (devices_.size() == 1) {
        draining_ = true;
        bool present = readAll(device, Origin::live);
        draining_ = false;
        if (!present) {
            removeDevice(device);
            return;
        }
        settleGrab(device);
    } else {
        // Keyboards ready together are read together and handed on merged by their times:
        // which one the loop serves first must not decide the order of keys typed on two
        // keyboards, or on two nodes of one.
        handleInTimeOrder(Which::readyThisTurn, &device, turnEvents_);
        for (auto& each : devices_) settleGrab(*each);
    }
    flush();
}

void EvdevInput::settleGrab(Device& device) {
    // A keyboard's keys are up: the grab it waited for can be taken, or let go.
    if (device.ungrabPending && device.roadKeysDown == 0) {
        device.ungrabPending = false;
        ungrab(device);
        releaseUnheldVirtualKeys();
    }
    if (device.grabPending && !device.refused && device.keysDown == 0 && wantsGrab()) tryGrab(device);
}

int EvdevInput::readDevice(Device& device, input_event* buffer, int capacity, bool trust) {
    const auto before = loop_.clock().monotonicNanos();
    int count = kernel_.readEvents(device.fd, buffer, capacity);
    if (count < 0) return count;
    if (trust) trustTimes(device, buffer, count);
    if (count < capacity) device.emptiedAt = before;
    return count;
}

void EvdevInput::trustTimes(Device& device, input_event* events, int count) {
    if (count <= 0) return;
    auto read = loop_.clock().monotonicNanos();
    // Anything stamped before the last read that found the keyboard empty would have been read
    // then: such a time lags. However late this read comes (a stopped or swapped-out loop),
    // what was typed meanwhile keeps its own times, and with them its holds and its order.
    const auto earliestHonest = device.emptiedAt - kStampSlack.count();
    for (int i = 0; i < count; ++i) {
        auto& event = events[i];
        auto nanos = eventNanos(event);
        bool wrong = nanos == 0 || nanos < device.lastEventNanos || nanos > read || nanos < earliestHonest;
        if (wrong) {
            nanos = read;
            event.input_event_sec = decltype(event.input_event_sec)(read / 1'000'000'000);
            event.input_event_usec = decltype(event.input_event_usec)(read % 1'000'000'000 / 1'000);
            if (!device.clockDistrusted && options_.log != nullptr)
                options_.log->write("com.plexwyn.Orvane", "Input", LogLevel::info,
                                    device.name + ": its event times are not to be trusted (zero, going back, or "
                                                  "before it could be read), so its keys are timed as they are read");
            device.clockDistrusted = true;
        }
        device.lastEventNanos = nanos;
    }
}

bool EvdevInput::readAll(Device& device, Origin origin) {
    std::lock_guard reading(readMutex_);
    for (;;) {
        int count = readDevice(device, readBuffer_.data(), int(readBuffer_.size()), true);
        if (count < 0) return false;
        for (int i = 0; i < count; ++i) handleInput(device, readBuffer_[std::size_t(i)], origin);
        if (count < int(readBuffer_.size())) return true;
    }
}

void EvdevInput::readQueued(Device& device, Origin origin) {
    // Its own buffer: grabs change while another device's events are being handled.
    std::lock_guard reading(readMutex_);
    bool wasDraining = draining_;
    draining_ = true;
    for (;;) {
        int count = readDevice(device, grabBuffer_.data(), int(grabBuffer_.size()), true);
        for (int i = 0; i < count; ++i) handleInput(device, grabBuffer_[std::size_t(i)], origin);
        if (count < int(grabBuffer_.size())) break;
    }
    draining_ = wasDraining;
}

void EvdevInput::handleQueuedInTimeOrder(bool grabbedOnly) {
    handleInTimeOrder(grabbedOnly ? Which::grabbed : Which::all, nullptr, stallEvents_);
}

void EvdevInput::handleInTimeOrder(Which which, Device* ready, std::vector<StallEvent>& events) {
    // Read one keyboard after another, what waited would be handed on in the order of reading;
    // merged by the events' own times, keys typed on two keyboards keep their order.
    std::lock_guard reading(readMutex_);
    events.clear();
    // Keyboards found gone: let go of once the others' keys of this turn are handed on.
    Device* gone[8];
    std::size_t goneCount = 0;
    // A loop that comes to a keyboard late (it was frozen after its wait said which were ready)
    // reads the others that have input too: what they got meanwhile is as old as this.
    bool late = false;
    auto merge = [&](Device& device) {
        device.merged = true;
        // What the watchdog read as it let go comes first: it waited in front of the rest.
        if (device.stashed.load()) {
            for (const auto& event : device.stash) events.push_back({&device, event, Origin::stalled});
            device.stash.clear();
        }
        int count;
        do {
            // What waited through a stall keeps the keyboard's own times: they say which keys
            // were ours alone before the watchdog let go, and it is read late on purpose.
            count = readDevice(device, readBuffer_.data(), int(readBuffer_.size()), !timedOutRecovery_);
            for (int k = 0; k < count; ++k) events.push_back({&device, readBuffer_[std::size_t(k)], Origin::live});
            if (count > 0 && loop_.clock().monotonicNanos() - eventNanos(readBuffer_[0]) > kLateRead.count()) late = true;
        } while (count == int(readBuffer_.size()));
        // A change of the grabs may come in the middle of reading a keyboard, which must stay:
        // there, its own read finds it gone later.
        if (count < 0 && which != Which::grabbed && goneCount < std::size(gone)) gone[goneCount++] = &device;
    };
    for (auto& each : devices_) {
        each->merged = false;
        bool wanted = which == Which::all || (which == Which::grabbed && each->grabbed) ||
                      (which == Which::readyThisTurn && (each.get() == ready || loop_.takeReadableThisTurn(each->fd)));
        if (wanted) merge(*each);
    }
    if (late && which == Which::readyThisTurn)
        for (auto& each : devices_)
            if (!each->merged && kernel_.hasPendingInput(each->fd)) merge(*each);
    std::stable_sort(events.begin(), events.end(), [](const StallEvent& a, const StallEvent& b) {
        return eventNanos(a.event) < eventNanos(b.event);
    });
    bool wasDraining = draining_;
    draining_ = true;
    // By index over a buffer of this call's own: handing a key on may change the grabs, which
    // reads and hands on (in the other buffer) what the taken keyboards hold after these.
    for (std::size_t k = 0; k < events.size(); ++k) handleInput(*events[k].device, events[k].event, events[k].origin);
    draining_ = wasDraining;
    events.clear();
    // A keyboard unplugged (or a Bluetooth one that dropped) lets go of its keys after the keys
    // typed on the others in the same turn: what it held still counted when they were typed.
    for (std::size_t k = 0; k < goneCount; ++k) {
        auto present = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == gone[k]; });
        if (present != devices_.end()) removeDevice(*gone[k]);
    }
}

void EvdevInput::recoverFromTimeout(std::int64_t stalledSince) {
    // The watchdog's let-go is whole before anything is read.
    { std::lock_guard waitForTheWatchdog(devicesMutex_); }
    // What the engine posted since goes out first, and comes up with everything else.
    flush();
    {
        // The watchdog let go of every key of the virtual keyboard.
        std::lock_guard lock(writeMutex_);
        timedOut_ = false;
    }
    forgetVirtualKeys();
    // What was typed while the loop stood still was ours alone: it goes through the tap now, in
    // order. What came after the watchdog let the keyboards go reached the desktop directly.
    timedOutRecovery_ = true;
    replayed_ = 0;
    handleQueuedInTimeOrder(false);
    timedOutRecovery_ = false;
    for (auto& device : devices_) {
        device->releasedAt = -1;
        device->stashed = false;
    }
    flush();
    if (options_.log != nullptr && stalledSince > 0)
        options_.log->write("com.plexwyn.Orvane", "Input", LogLevel::info,
                            "the input loop is back after " +
                                std::to_string((loop_.clock().monotonicNanos() - stalledSince) / 1'000'000) +
                                " ms: " + std::to_string(replayed_) +
                                " keys typed while it stood still went through the remapper; keys typed after the "
                                "keyboards were let go reached the desktop directly");
    if (tap_ != nullptr && tap_->attached()) {
        tap_->setEnabled(false);
        KeyEvent notice{KeyEventType::tapDisabledByTimeout, 0, 0, 0, false};
        tap_->client().handleTapEvent(notice);
    }
}

void EvdevInput::handleInput(Device& device, const input_event& event, Origin origin) {
    if (event.type == EV_LED && event.code == LED_CAPSL) {
        // With a virtual keyboard its light is the one to trust: a keyboard's own may be an
        // echo of a copy made before the last change.
        if (!virtualKeyboard_) capsLockOn_ = event.value != 0;
        return;
    }
    if (event.type != EV_KEY || event.code > linuxinput::kMaxLinuxKey) return;
    auto code = std::uint16_t(event.code);
    auto nanos = eventNanos(event);
    bool wasDown = isSet(device.down, code);
    if (event.value == 2) {
        // A repeat goes where its press went.
        if (isSet(device.road, code)) deliverKey(code, 2, nanos);
        return;
    }
    bool down = event.value != 0;
    if (down == wasDown) return;
    setBit(device.down, code, down);
    device.keysDown += down ? 1 : -1;
    if (down) {
        ++heldCount_[code];
        // Through the tap when the grab made it ours alone: the device is grabbed now, or was
        // when the key went down and the watchdog let it go since. Where the watchdog read what
        // waited, that is what was ours, whatever the keyboard's clock says.
        bool road = origin == Origin::stalled ||
                    (origin == Origin::live &&
                     (device.grabbed || (!device.stashed.load() && nanos < device.releasedAt.load())));
        if (road && timedOutRecovery_) ++replayed_;
        // A keyboard that speaks to the desktop directly drives nothing of ours while a tap
        // wants the keyboards: its keys are not the engine's to see.
        bool hid = road || !wantsGrab();
        // The key's own event first, then its value: the trigger's change is heard before the
        // next event of the same read, never after it.
        if (road) {
            setBit(device.road, code, true);
            ++device.roadKeysDown;
            if (roadCount_[code]++ == 0) deliverKey(code, 1, nanos);
        }
        if (hid) {
            setBit(device.hid, code, true);
            if (hidCount_[code]++ == 0) reportHid(code, true, nanos);
        }
        return;
    }
    if (heldCount_[code] > 0) --heldCount_[code];
    // A release goes where its press went, whatever the grab says now.
    if (isSet(device.road, code)) {
        setBit(device.road, code, false);
        --device.roadKeysDown;
        if (--roadCount_[code] == 0) deliverKey(code, 0, nanos);
    }
    if (isSet(device.hid, code)) {
        setBit(device.hid, code, false);
        if (--hidCount_[code] == 0) reportHid(code, false, nanos);
    }
}

void EvdevInput::deliverKey(std::uint16_t code, int value, std::int64_t nanos) {
    const auto* entry = linuxinput::entryForLinux(code);
    if (tap_ == nullptr || !tap_->sees()) {
        // Keys while the tap looks away go on as they are.
        writeRaw(code, value, true);
        return;
    }
    auto role = modifierRole(code);
    // The session's stream does not repeat modifier keys.
    if (role && value == 2) return;
    KeyEvent event;
    event.type = role ? KeyEventType::flagsChanged : (value != 0 ? KeyEventType::keyDown : KeyEventType::keyUp);
    // A key the table lacks is still a key to the engine: "some other key".
    if (entry == nullptr) lastOtherKey_ = code;
    event.keyCode = entry != nullptr ? entry->virtualKey : unnamedkey::other;
    event.flags = currentFlags(code, value != 0);
    // Caps Lock's own event says whether the key went down, whatever the lock's light shows.
    if (code == KEY_CAPSLOCK) event.flags = value != 0 ? event.flags | eventflags::capsLock : event.flags & ~eventflags::capsLock;
    event.autorepeat = value == 2;
    event.timestampNanos = nanos;
    switch (tap_->client().handleTapEvent(event)) {
        case TapAction::drop: return;
        case TapAction::pass:
        case TapAction::replace: writeEvent(event, code, value); return;
    }
}

void EvdevInput::reportHid(std::uint16_t code, bool pressed, std::int64_t nanos) {
    if (managers_.empty()) return;
    const auto* entry = linuxinput::entryForLinux(code);
    if (entry == nullptr) return;
    HidValue value{entry->usagePage, entry->usage, pressed ? 1 : 0, nanos};
    deliveringHid_ = true;
    for (std::size_t i = 0; i < managers_.size(); ++i)
        if (managers_[i] != nullptr) managers_[i]->deliver(value);
    deliveringHid_ = false;
    std::erase(managers_, nullptr);
}

EventFlags EvdevInput::currentFlags(std::uint16_t ownKey, bool ownDown) const {
    EventFlags flags = capsLockOn_ ? eventflags::capsLock : 0;
    for (auto key : kFlagKeys) {
        // A modifier's own event says where it went, though a keyboard that speaks to the
        // desktop directly may hold the same key: its release is no business of ours.
        bool held = key == ownKey ? ownDown : heldCount_[key] > 0;
        if (!held) continue;
        auto role = modifierRole(key);
        flags |= role->flag | role->deviceBit;
    }
    return flags;
}

std::optional<std::uint16_t> EvdevInput::otherKey(std::uint16_t physicalKey) const {
    // The physical event itself names its key; what the engine posts under the shared code is
    // the last such key it saw.
    if (physicalKey != 0 && linuxinput::entryForLinux(physicalKey) == nullptr) return physicalKey;
    if (lastOtherKey_ != 0) return lastOtherKey_;
    return std::nullopt;
}

bool EvdevInput::isKeyDown(std::uint16_t keyCode) const {
    auto code = keyCode == unnamedkey::other ? otherKey(0) : linuxinput::linuxKeyForVirtual(keyCode);
    if (!code) return false;
    // From what was read of every keyboard: asking the kernel would drop what is still queued.
    return heldCount_[*code] > 0;
}

// ---- The tap and its grabs ----

std::unique_ptr<EventTap> EvdevInput::createTap(EventTapClient& client) {
    if (!start() || !ensureVirtualKeyboard()) return nullptr;
    auto tap = std::make_unique<Tap>(*this, client);
    tap_ = tap.get();
    return tap;
}

std::unique_ptr<HidManager> EvdevInput::createManager() { return std::make_unique<Manager>(*this); }

bool EvdevInput::wantsGrab() const {
    return tap_ != nullptr && tap_->sees() && !timedOut_.load() && desktopHasVirtualKeyboard_;
}

void EvdevInput::updateGrabs() {
    bool want = wantsGrab();
    // What waits on the taken keyboards was typed while the grabs held: it is ours to pass on,
    // before any let-go, in the keyboards' own order.
    if (!want) handleQueuedInTimeOrder(true);
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        auto& device = *devices_[i];
        if (want) {
            device.ungrabPending = false;
            if (!device.grabbed && !device.refused) tryGrab(device);
            continue;
        }
        device.grabPending = false;
        setRefused(device, false);
        if (!device.grabbed) continue;
        // Keys that went down through the virtual keyboard must come up there: the keyboard is
        // let go once they are up.
        if (device.roadKeysDown > 0)
            device.ungrabPending = true;
        else
            ungrab(device);
    }
    if (!want) releaseUnheldVirtualKeys();
}

void EvdevInput::tryGrab(Device& device) {
    // What waits reached the desktop already; it is read before the key state is asked, which
    // would drop it, and a release among it would then never be seen.
    readQueued(device, Origin::beforeGrab);
    // Grabbing under a held key would keep its release from the desktop, which saw it go down.
    InputKernel::KeyBits keys{};
    if (device.keysDown > 0 || (kernel_.keyState(device.fd, keys) && anySet(keys))) {
        device.grabPending = true;
        return;
    }
    InputKernel::GrabResult result;
    {
        std::lock_guard lock(devicesMutex_);
        result = kernel_.grab(device.fd, true);
        if (result == InputKernel::GrabResult::done) {
            device.grabbed = true;
            takeRepeat(device);
        }
    }
    if (result == InputKernel::GrabResult::done) wakeWatchdog();
    if (result == InputKernel::GrabResult::busy) {
        device.grabPending = true;
        setRefused(device, true);
        return;
    }
    device.grabPending = false;
    setRefused(device, false);
    if (result != InputKernel::GrabResult::done) return;
    // The desktop's light writes no longer reach it: it shows the lights it last had.
    copyLights(device, lightsKnown_);
    // What waited before the grab reached the desktop too: read as such, it is typed once.
    readQueued(device, Origin::beforeGrab);
    if (device.keysDown > 0) {
        // A key went down just before the grab: its release belongs to the desktop.
        ungrab(device);
        device.grabPending = true;
    }
}

void EvdevInput::ungrab(Device& device) {
    std::lock_guard lock(devicesMutex_);
    if (!device.grabbed) return;
    kernel_.grab(device.fd, false);
    device.grabbed = false;
    giveBackRepeat(device);
    wakeWatchdog();
}

void EvdevInput::takeRepeat(Device& device) {
    device.ownRepeat = kernel_.repeat(device.fd);
    if (!device.ownRepeat) return;
    // Found slowed already, by an instance that ended without giving it back: the kernel's
    // defaults are what is given back.
    if (*device.ownRepeat == kTakenRepeat) device.ownRepeat = InputKernel::kDefaultRepeat;
    if (!kernel_.setRepeat(device.fd, kTakenRepeat)) device.ownRepeat.reset();
}

void EvdevInput::giveBackRepeat(Device& device) {
    if (!device.ownRepeat) return;
    kernel_.setRepeat(device.fd, *device.ownRepeat);
    device.ownRepeat.reset();
}

void EvdevInput::wakeWatchdog() {
    if (watchdogWakeFd_ < 0) return;
    std::uint64_t one = 1;
    (void)!::write(watchdogWakeFd_, &one, sizeof one);
}

std::vector<int> EvdevInput::grabbedDescriptors() const {
    std::lock_guard lock(devicesMutex_);
    std::vector<int> descriptors;
    for (const auto& device : devices_)
        if (device->grabbed) descriptors.push_back(device->fd);
    return descriptors;
}

void EvdevInput::setRefused(Device& device, bool refused) {
    if (device.refused == refused) return;
    device.refused = refused;
    if (refused) {
        if (options_.log != nullptr)
            options_.log->write("com.plexwyn.Orvane", "Input", LogLevel::error,
                                "keyboard \"" + device.name + "\" (" + device.node +
                                    ") is held by another program; its keys are not remapped");
        if (!retryToken_) retryToken_ = loop_.postRepeating(kGrabRetryPeriod, [this] { retryRefusedGrabs(); });
    }
    announceNotTapped();
}

void EvdevInput::retryRefusedGrabs() {
    bool anyRefused = false;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        auto& device = *devices_[i];
        if (!device.refused) continue;
        // Still refused, it stays quiet: that was said once.
        if (wantsGrab() && device.keysDown == 0) tryGrab(device);
        if (device.refused) anyRefused = true;
    }
    if (!anyRefused) {
        loop_.cancel(retryToken_);
        retryToken_ = {};
    }
}

std::vector<std::string> EvdevInput::keyboardsNotTapped() const {
    std::vector<std::string> names;
    for (const auto& device : devices_)
        if (device->refused) names.push_back(device->name.empty() ? device->node : device->name);
    return names;
}

void EvdevInput::setKeyboardsNotTappedObserver(std::function<void()> observer) {
    notTappedObserver_ = std::move(observer);
}

void EvdevInput::announceNotTapped() {
    if (!notTappedObserver_ || notTappedToken_) return;
    notTappedToken_ = loop_.postAfter(Nanoseconds(0), [this] {
        notTappedToken_ = {};
        if (notTappedObserver_) notTappedObserver_();
    });
}

// ---- Writing ----

std::optional<KeyEvent> EvdevInput::createKeyboardEvent(std::uint16_t keyCode, bool keyDown) {
    KeyEvent event;
    event.type = keyDown ? KeyEventType::keyDown : KeyEventType::keyUp;
    event.keyCode = keyCode;
    return event;
}

void EvdevInput::post(const KeyEvent& event) {
    if (!ensureVirtualKeyboard()) return;
    writeEvent(event, 0, -1);
    scheduleFlush();
}

void EvdevInput::scheduleFlush() {
    // Outside a drain, what is written in one turn goes out together on the next.
    if (!draining_ && !flushToken_) {
        flushToken_ = loop_.postAfter(Nanoseconds(0), [this] {
            flushToken_ = {};
            flush();
        });
    }
}

void EvdevInput::writeEvent(const KeyEvent& event, std::uint16_t physicalKey, int physicalValue) {
    if (isNotice(event.type)) return;
    auto code = event.keyCode == unnamedkey::other ? otherKey(physicalKey) : linuxinput::linuxKeyForVirtual(event.keyCode);
    if (!code) return;
    int value = 0;
    switch (event.type) {
        case KeyEventType::keyDown: value = event.autorepeat ? 2 : 1; break;
        case KeyEventType::keyUp: value = 0; break;
        case KeyEventType::flagsChanged:
            value = *code == physicalKey && physicalValue >= 0 ? physicalValue : flagsSayDown(*code, event.flags);
            break;
        case KeyEventType::tapDisabledByTimeout:
        case KeyEventType::tapDisabledByUserInput: return;
    }
    // Desktops make their own repeats and drop the kernel's, so a repeat needs no modifiers.
    if (modifierRole(*code) || value == 2)
        writeRaw(*code, value, *code == physicalKey);
    else
        writeAligned(*code, value, event.flags);
}

void EvdevInput::writeRaw(std::uint16_t code, int value, bool physical) {
    if (familyOf(code) != nullptr) {
        writeModifier(code, value, physical);
        return;
    }
    // A key of its own goes down under the modifiers the stream holds.
    if (value == 1 && alignedKey_ != 0) restoreModifiers();
    writeKey(code, value);
    if (value == 0 && code == alignedKey_) restoreModifiers();
}

void EvdevInput::writeModifier(std::uint16_t code, int value, bool physical) {
    if (value == 2) {
        writeKey(code, 2);
        return;
    }
    setBit(modifierBase_, code, value != 0);
    // A key held under a set of its own keeps that set's modifier until the key's release, when
    // the engine lets go of it; a modifier the user lets go of comes up at once.
    if (value == 0 && !physical && alignedKey_ != 0 && (alignedFlags_ & familyOf(code)->flag) != 0) return;
    writeKey(code, value);
}

void EvdevInput::writeAligned(std::uint16_t code, int value, EventFlags flags) {
    if (value == 0) {
        writeKey(code, 0);
        if (code == alignedKey_) restoreModifiers();
        return;
    }
    // The desktop reads modifiers from the keys held, not from the event, and repeats a held
    // key with the modifiers held then: while this key is down, the virtual keyboard holds
    // exactly the event's modifiers.
    for (const auto& family : kFamilies) {
        if ((flags & family.flag) != 0) continue;
        if (isSet(virtualDown_, family.left)) writeKey(family.left, 0);
        if (isSet(virtualDown_, family.right)) writeKey(family.right, 0);
    }
    for (const auto& family : kFamilies) {
        if ((flags & family.flag) == 0) continue;
        if (isSet(virtualDown_, family.left) || isSet(virtualDown_, family.right)) continue;
        // A keyboard that speaks to the desktop directly holds it there already.
        if (heldCount_[family.left] > roadCount_[family.left] || heldCount_[family.right] > roadCount_[family.right])
            continue;
        bool rightOnly = (flags & family.rightBit) && !(flags & family.leftBit);
        writeKey(rightOnly ? family.right : family.left, 1);
    }
    writeKey(code, value);
    bool asBase = modifiersAsBase();
    alignedKey_ = asBase ? 0 : code;
    alignedFlags_ = asBase ? 0 : flags;
}

bool EvdevInput::modifiersAsBase() const {
    for (auto [byte, mask] : kModifierBytes)
        if (((virtualDown_[byte] ^ modifierBase_[byte]) & mask) != 0) return false;
    return true;
}

void EvdevInput::restoreModifiers() {
    alignedKey_ = 0;
    alignedFlags_ = 0;
    // Releases first, then presses in the opposite order, as a hand would put them back.
    for (const auto& family : kFamilies)
        for (auto key : {family.left, family.right})
            if (!isSet(modifierBase_, key)) writeKey(key, 0);
    for (auto family = std::rbegin(kFamilies); family != std::rend(kFamilies); ++family)
        for (auto key : {family->left, family->right})
            if (isSet(modifierBase_, key)) writeKey(key, 1);
}

void EvdevInput::writeKey(std::uint16_t code, int value) {
    bool down = isSet(virtualDown_, code);
    // A change the virtual keyboard already shows is no change.
    if ((value == 1 && down) || (value != 1 && !down)) return;
    if (value != 2) setBit(virtualDown_, code, value == 1);
    input_event key{};
    key.type = EV_KEY;
    key.code = code;
    key.value = value;
    input_event report{};
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    output_.push_back(key);
    output_.push_back(report);
}

void EvdevInput::releaseUnheldVirtualKeys() {
    // Nobody sees the keyboards now: the virtual keyboard keeps only what a keyboard still holds
    // through it, whose release is on its way; everything else the engine made comes up.
    alignedKey_ = 0;
    alignedFlags_ = 0;
    for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code) {
        bool held = roadCount_[code] > 0;
        if (familyOf(code) != nullptr) {
            held = held && isSet(modifierBase_, code);
            setBit(modifierBase_, code, held);
            if (held && !isSet(virtualDown_, code)) writeKey(code, 1);
        }
        if (!held && isSet(virtualDown_, code)) writeKey(code, 0);
    }
    flush();
}

void EvdevInput::releaseVirtualKeys() {
    for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code)
        if (isSet(virtualDown_, code)) writeKey(code, 0);
    flush();
    modifierBase_ = {};
    alignedKey_ = 0;
    alignedFlags_ = 0;
}

void EvdevInput::forgetVirtualKeys() {
    output_.clear();
    virtualDown_ = {};
    modifierBase_ = {};
    alignedKey_ = 0;
    alignedFlags_ = 0;
}

void EvdevInput::flush() {
    if (output_.empty()) return;
    std::lock_guard lock(writeMutex_);
    if (timedOut_.load()) {
        // The watchdog has let the keyboards go: nothing written now may stay down.
        for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code)
            if (isSet(virtualDown_, code)) writeKey(code, 0);
    }
    kernel_.writeVirtual(output_.data(), output_.size());
    for (const auto& event : output_)
        if (event.type == EV_KEY && event.value != 2) setBit(writtenDown_, event.code, event.value != 0);
    output_.clear();
}

// ---- Watchdog ----

void EvdevInput::runWatchdog() {
    // No wake-up for each key: the loop's drain count says whether it is at work. Asleep on the
    // keyboards until one has input, then looking once every kWatchdogLimit while typing goes
    // on (whether the loop drained, and whether input waits), the watchdog pays two system
    // calls for a burst of typing and two a second while typing goes on. A stall is found at
    // the second look after it began: within two limits.
    while (!stopping_) {
        auto mark = drains_.load();
        if (kernel_.waitForInput(grabbedDescriptors(), watchdogWakeFd_, Nanoseconds(-1)) != WaitResult::input) continue;
        auto seen = mark;
        // Input waited at the start of the limit under way: the input that woke the watchdog,
        // then whatever a look found waiting.
        bool waitedAtLastLook = true;
        bool stalled = false;
        WaitResult slept;
        while ((slept = kernel_.waitForInput({}, watchdogWakeFd_, kWatchdogLimit)) == WaitResult::timedOut) {
            auto drains = drains_.load();
            // One look at every keyboard we hold, in one call.
            auto look = kernel_.waitForInput(grabbedDescriptors(), watchdogWakeFd_, Nanoseconds(0));
            if (look == WaitResult::woken) {
                slept = look;
                break;
            }
            bool waiting = look == WaitResult::input;
            if (drains == seen) {
                // Nothing drained for a whole limit: a stall when input waited through it.
                // Otherwise the loop was idle, or the input came during the limit: the next
                // round, whose wait ends at once if input waits, finds out a limit later.
                stalled = waiting && waitedAtLastLook;
                break;
            }
            seen = drains;
            waitedAtLastLook = waiting;
        }
        // Woken: the grabs changed, or the backend stops.
        if (slept != WaitResult::timedOut || !stalled) continue;
        std::lock_guard lock(devicesMutex_);
        if (drains_.load() == seen) releaseGrabsForStall();
    }
}

bool EvdevInput::checkWatchdog() {
    std::lock_guard lock(devicesMutex_);
    bool grabbed = false;
    bool waiting = false;
    for (auto& device : devices_) {
        if (!device->grabbed) continue;
        grabbed = true;
        if (kernel_.hasPendingInput(device->fd)) waiting = true;
    }
    auto drains = drains_.load();
    auto now = loop_.clock().monotonicNanos();
    if (!grabbed || !waiting || drains != seenDrains_) {
        seenDrains_ = drains;
        waitingSince_ = grabbed && waiting ? now : -1;
        return grabbed && waiting;
    }
    if (waitingSince_ < 0) {
        waitingSince_ = now;
        return true;
    }
    if (now - waitingSince_ < kWatchdogLimit.count()) return true;
    waitingSince_ = -1;
    releaseGrabsForStall();
    return false;
}

void EvdevInput::releaseGrabsForStall() {
    std::size_t heldAtDesktop = 0;
    {
        // First nothing down at the desktop, then the keyboards speak to it directly: in the
        // other order a key typed in between would meet a modifier still held.
        std::lock_guard writing(writeMutex_);
        std::array<input_event, 2 * (linuxinput::kMaxLinuxKey + 1)> releases{};
        std::size_t count = 0;
        for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code) {
            if (!isSet(writtenDown_, code)) continue;
            releases[count].type = EV_KEY;
            releases[count].code = code;
            releases[count++].value = 0;
            releases[count].type = EV_SYN;
            releases[count++].code = SYN_REPORT;
        }
        heldAtDesktop = count / 2;
        if (count > 0) kernel_.writeVirtual(releases.data(), count);
        writtenDown_ = {};
        timedOut_ = true;
    }
    // What waits on a keyboard was typed under its grab: ours alone. Read now, just before the
    // grab goes, it is typed once when the loop comes back, whatever the keyboard's clock says,
    // and nothing read after it went through the grab. Not while the loop is in the middle of
    // reading: then the keyboards' own times tell.
    std::unique_lock reading(readMutex_, std::try_to_lock);
    const auto now = loop_.clock().monotonicNanos();
    std::size_t waited = 0;
    for (auto& device : devices_) {
        if (!device->grabbed) continue;
        if (reading.owns_lock()) {
            device->stash.clear();
            std::array<input_event, 64> chunk{};
            int count = 0;
            while (device->stash.size() < kStashLimit &&
                   (count = kernel_.readEvents(device->fd, chunk.data(), int(chunk.size()))) > 0) {
                device->stash.insert(device->stash.end(), chunk.begin(), chunk.begin() + count);
                if (count < int(chunk.size())) break;
            }
            device->stashed = true;
            waited += device->stash.size();
        }
        device->releasedAt = now;
        kernel_.grab(device->fd, false);
        device->grabbed = false;
        giveBackRepeat(*device);
    }
    if (options_.log != nullptr) {
        auto stalled = (now - lastDrainNanos_.load()) / 1'000'000;
        options_.log->write("com.plexwyn.Orvane", "Input", LogLevel::error,
                            "the input loop has read no keyboard for " + std::to_string(stalled) +
                                " ms: the keyboards are let go to the desktop, with " + std::to_string(heldAtDesktop) +
                                " keys let up there; " +
                                (reading.owns_lock() ? std::to_string(waited) + " events that waited are kept for it"
                                                     : std::string("what waited is judged by its times")));
    }
}

}  // namespace platform
