#include "Platform/EvdevInput.h"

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
        {
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        watchdog_.join();
    }
    loop_.cancel(flushToken_);
    loop_.cancel(directoryWatch_);
    loop_.cancel(lightsWatch_);
    for (auto& device : devices_) {
        loop_.cancel(device->watch);
        if (device->grabbed) kernel_.grab(device->fd, false);
        kernel_.closeDevice(device->fd);
    }
    if (tap_ != nullptr) tap_ = nullptr;
    releaseVirtualKeys();
}

bool EvdevInput::start() {
    if (!started_) {
        started_ = true;
        directoryFd_ = kernel_.watchDeviceDirectory();
        if (directoryFd_ >= 0) directoryWatch_ = loop_.watchReadable(directoryFd_, [this] { onDirectoryChanged(); });
        if (options_.watchdogThread) {
            watchdog_ = std::thread([this] {
                std::unique_lock lock(wakeMutex_);
                while (!stopping_) {
                    wake_.wait_for(lock, kWatchdogPeriod);
                    if (stopping_) break;
                    lock.unlock();
                    checkWatchdog();
                    lock.lock();
                }
            });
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
    auto result = kernel_.openKeyboard(node, fd);
    if (result != InputKernel::OpenResult::keyboard) return result;
    auto device = std::make_unique<Device>();
    device->fd = fd;
    device->node = node;
    Device* raw = device.get();
    device->watch = loop_.watchReadable(fd, [this, raw] { drain(*raw); });
    {
        std::lock_guard lock(devicesMutex_);
        devices_.push_back(std::move(device));
    }
    if (wantsGrab()) {
        std::lock_guard lock(devicesMutex_);
        tryGrab(*raw);
    }
    return result;
}

void EvdevInput::removeDevice(Device& device) {
    // Whatever is still down on a keyboard that went away is let go, as if released.
    for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code) {
        if (!isSet(device.down, code)) continue;
        setBit(device.down, code, false);
        --device.keysDown;
        if (heldCount_[code] > 0) --heldCount_[code];
        deliverKey(device.grabbed, code, 0);
    }
    flush();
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
}

std::size_t EvdevInput::deviceCount() const {
    std::lock_guard lock(devicesMutex_);
    return devices_.size();
}

void EvdevInput::onDirectoryChanged() {
    changes_.clear();
    kernel_.readDirectoryChanges(changes_);
    for (const auto& change : changes_) {
        if (change.removed) {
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
}

// ---- Reading ----

void EvdevInput::drain(Device& device) {
    drains_.fetch_add(1, std::memory_order_relaxed);
    if (timedOut_.load()) recoverFromTimeout();
    draining_ = true;
    for (;;) {
        int count = kernel_.readEvents(device.fd, readBuffer_.data(), int(readBuffer_.size()));
        if (count < 0) {
            draining_ = false;
            removeDevice(device);
            return;
        }
        for (int i = 0; i < count; ++i) handleInput(device, readBuffer_[std::size_t(i)]);
        if (count < int(readBuffer_.size())) break;
    }
    draining_ = false;
    if (device.grabPending && device.keysDown == 0 && wantsGrab()) {
        std::lock_guard lock(devicesMutex_);
        tryGrab(device);
    }
    flush();
}

void EvdevInput::recoverFromTimeout() {
    timedOut_ = false;
    // Input that waited through the stall went to the desktop or nowhere: the HID side hears
    // it, the tap does not.
    draining_ = true;
    for (auto& device : devices_) {
        int count;
        while ((count = kernel_.readEvents(device->fd, readBuffer_.data(), int(readBuffer_.size()))) > 0)
            for (int i = 0; i < count; ++i) handleInput(*device, readBuffer_[std::size_t(i)]);
    }
    draining_ = false;
    releaseVirtualKeys();
    if (tap_ != nullptr && tap_->attached()) {
        tap_->setEnabled(false);
        KeyEvent notice{KeyEventType::tapDisabledByTimeout, 0, 0, 0, false};
        tap_->client().handleTapEvent(notice);
    }
}

void EvdevInput::handleInput(Device& device, const input_event& event) {
    if (event.type == EV_LED && event.code == LED_CAPSL) {
        // With a virtual keyboard its light is the one to trust: a keyboard's own may be an
        // echo of a copy made before the last change.
        if (!virtualKeyboard_) capsLockOn_ = event.value != 0;
        return;
    }
    if (event.type != EV_KEY || event.code > linuxinput::kMaxLinuxKey) return;
    auto code = std::uint16_t(event.code);
    bool wasDown = isSet(device.down, code);
    if (event.value == 2) {
        if (!wasDown) return;
    } else {
        bool down = event.value != 0;
        if (down == wasDown) return;
        setBit(device.down, code, down);
        device.keysDown += down ? 1 : -1;
        if (down)
            ++heldCount_[code];
        else if (heldCount_[code] > 0)
            --heldCount_[code];
    }
    deliverKey(device.grabbed, code, event.value);
}

void EvdevInput::deliverKey(bool grabbed, std::uint16_t code, int value) {
    const auto* entry = linuxinput::entryForLinux(code);
    // The HID side hears every change, grabbed or not, before the tap does.
    if (entry != nullptr && value != 2) reportHid(*entry, value != 0);
    // An ungrabbed keyboard reaches the desktop directly.
    if (!grabbed) return;
    if (tap_ == nullptr || !tap_->sees()) {
        // Keys while the tap looks away go on as they are.
        writeKey(code, value);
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
    event.flags = currentFlags();
    // Caps Lock's own event says whether the key went down, whatever the lock's light shows.
    if (code == KEY_CAPSLOCK) event.flags = value != 0 ? event.flags | eventflags::capsLock : event.flags & ~eventflags::capsLock;
    event.autorepeat = value == 2;
    switch (tap_->client().handleTapEvent(event)) {
        case TapAction::drop: return;
        case TapAction::pass:
        case TapAction::replace: writeEvent(event, code, value); return;
    }
}

void EvdevInput::reportHid(const linuxinput::KeyEntry& entry, bool pressed) {
    if (managers_.empty()) return;
    HidValue value{entry.usagePage, entry.usage, pressed ? 1 : 0};
    deliveringHid_ = true;
    for (std::size_t i = 0; i < managers_.size(); ++i)
        if (managers_[i] != nullptr) managers_[i]->deliver(value);
    deliveringHid_ = false;
    std::erase(managers_, nullptr);
}

EventFlags EvdevInput::currentFlags() const {
    EventFlags flags = capsLockOn_ ? eventflags::capsLock : 0;
    for (auto key : kFlagKeys) {
        if (heldCount_[key] == 0) continue;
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
    InputKernel::KeyBits keys{};
    for (const auto& device : devices_)
        if (kernel_.keyState(device->fd, keys) && isSet(keys, *code)) return true;
    return false;
}

// ---- The tap and its grabs ----

std::unique_ptr<EventTap> EvdevInput::createTap(EventTapClient& client) {
    if (!start() || !ensureVirtualKeyboard()) return nullptr;
    auto tap = std::make_unique<Tap>(*this, client);
    tap_ = tap.get();
    return tap;
}

std::unique_ptr<HidManager> EvdevInput::createManager() { return std::make_unique<Manager>(*this); }

bool EvdevInput::wantsGrab() const { return tap_ != nullptr && tap_->sees() && !timedOut_.load(); }

void EvdevInput::updateGrabs() {
    bool want = wantsGrab();
    bool released = false;
    {
        std::lock_guard lock(devicesMutex_);
        for (auto& device : devices_) {
            if (want && !device->grabbed) {
                tryGrab(*device);
            } else if (!want) {
                device->grabPending = false;
                if (device->grabbed) {
                    kernel_.grab(device->fd, false);
                    device->grabbed = false;
                    released = true;
                }
            }
        }
    }
    // The keyboards now speak to the desktop themselves: nothing stays down on ours.
    if (released) releaseVirtualKeys();
}

void EvdevInput::tryGrab(Device& device) {
    // Grabbing under a held key would keep its release from the desktop, which saw it go down.
    InputKernel::KeyBits keys{};
    if (device.keysDown > 0 || (kernel_.keyState(device.fd, keys) && anySet(keys))) {
        device.grabPending = true;
        return;
    }
    device.grabPending = false;
    if (kernel_.grab(device.fd, true)) {
        device.grabbed = true;
        // The desktop's light writes no longer reach it: it shows the lights it last had.
        copyLights(device, lightsKnown_);
    }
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
        writeKey(*code, value);
    else
        writeAligned(*code, value, event.flags);
}

void EvdevInput::writeAligned(std::uint16_t code, int value, EventFlags flags) {
    // The desktop reads modifiers from the keys held, not from the event: while this key
    // changes, the virtual keyboard holds exactly the event's modifiers.
    std::uint16_t pressed[8];
    std::uint16_t released[8];
    int pressedCount = 0;
    int releasedCount = 0;
    for (const auto& family : kFamilies) {
        bool want = (flags & family.flag) != 0;
        bool left = isSet(virtualDown_, family.left);
        bool right = isSet(virtualDown_, family.right);
        if (want && !left && !right) {
            bool rightOnly = (flags & family.rightBit) && !(flags & family.leftBit);
            pressed[pressedCount++] = rightOnly ? family.right : family.left;
        } else if (!want) {
            if (left) released[releasedCount++] = family.left;
            if (right) released[releasedCount++] = family.right;
        }
    }
    for (int i = 0; i < releasedCount; ++i) writeKey(released[i], 0);
    for (int i = 0; i < pressedCount; ++i) writeKey(pressed[i], 1);
    writeKey(code, value);
    for (int i = pressedCount - 1; i >= 0; --i) writeKey(pressed[i], 0);
    for (int i = releasedCount - 1; i >= 0; --i) writeKey(released[i], 1);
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

void EvdevInput::releaseVirtualKeys() {
    for (std::uint16_t code = 0; code <= linuxinput::kMaxLinuxKey; ++code)
        if (isSet(virtualDown_, code)) writeKey(code, 0);
    flush();
}

void EvdevInput::flush() {
    if (output_.empty()) return;
    kernel_.writeVirtual(output_.data(), output_.size());
    output_.clear();
}

// ---- Watchdog ----

void EvdevInput::checkWatchdog() {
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
        return;
    }
    if (waitingSince_ < 0) {
        waitingSince_ = now;
        return;
    }
    if (now - waitingSince_ < kWatchdogLimit.count()) return;
    timedOut_ = true;
    waitingSince_ = -1;
    for (auto& device : devices_) {
        if (!device->grabbed) continue;
        kernel_.grab(device->fd, false);
        device->grabbed = false;
    }
}

}  // namespace platform
