/*
 * Answers open, close, read, write, ioctl and poll for in-memory evdev devices and one uinput
 * node. Devices are registered by path with addDevice; each open descriptor gets its own event
 * queue, which key and keyLost fill (only the grabber's while grabbed) and read drains in whole
 * events. Writes to the created uinput node track which announced keys are down, extend the trace
 * and toggle the desktop Caps Lock, queuing its light for the uinput reader. push stamps every
 * event with the loop clock and signals the loop when a watched queue stops being empty.
 */
#include "Platform/Testing/EmulatedInputSystemCalls.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/ioctl.h>

namespace platform {

namespace {

// Builds a zeroed event with only type, code and value set; push adds the timestamp.
input_event event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event made{};
    made.type = type;
    made.code = code;
    made.value = value;
    return made;
}

// Bit code%8 of byte code/8: code 30 lands in byte 3, bit 6.
void setBit(InputKernel::KeyBits& bits, std::uint16_t code, bool on) {
    if (on)
        bits[code / 8] |= std::uint8_t(1u << (code % 8));
    else
        bits[code / 8] &= std::uint8_t(~(1u << (code % 8)));
}

// Follows the system-call convention callers expect: errno set, -1 returned.
int fail(int error) {
    errno = error;
    return -1;
}

std::string keyName(std::uint16_t code) {
    const char* name = libevdev_event_code_get_name(EV_KEY, code);
    // Drops the four-character prefix of libevdev's name, so KEY_A becomes a; a code libevdev
    // cannot name is written as its number.
    std::string text = name != nullptr ? name + 4 : std::to_string(code);
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void EmulatedInputSystemCalls::addDevice(const std::string& path, const DeviceProperties& properties) {
    // Re-adding a path replaces only its properties, keeping its queues, key state, lights and
    // grab.
    devices_[path].properties = properties;
}

void EmulatedInputSystemCalls::push(int fd, std::vector<input_event>& queue, const input_event& made) {
    // Only the step from empty to non-empty signals the loop and counts a wake, so a three-event
    // report costs one wake.
    if (queue.empty() && loop_.isWatched(fd)) {
        ++counts.wakes;
        loop_.signalReadable(fd);
    }
    // Stamped as the kernel stamps a reader set to CLOCK_MONOTONIC: when it happened.
    auto stamped = made;
    // Example: 1,500,000,000 ns splits into 1 second and 500,000 microseconds.
    auto nanos = loop_.clock().monotonicNanos();
    stamped.input_event_sec = decltype(stamped.input_event_sec)(nanos / 1'000'000'000);
    stamped.input_event_usec = decltype(stamped.input_event_usec)(nanos % 1'000'000'000 / 1'000);
    queue.push_back(stamped);
}

void EmulatedInputSystemCalls::key(const std::string& path, std::uint16_t code, int value) {
    auto& device = devices_.at(path);
    // Value 2 is an autorepeat and leaves the held-key bitmap alone; 0 clears the bit, any other
    // value sets it.
    if (value != 2) setBit(device.keys, code, value != 0);
    for (auto& [fd, queue] : device.queues) {
        // A grabbed device speaks to its grabber only.
        if (device.grabber >= 0 && device.grabber != fd) continue;
        push(fd, queue, event(EV_MSC, MSC_SCAN, 0x70000 + code));
        push(fd, queue, event(EV_KEY, code, value));
        push(fd, queue, event(EV_SYN, SYN_REPORT, 0));
    }
}

void EmulatedInputSystemCalls::keyLost(const std::string& path, std::uint16_t code, int value) {
    auto& device = devices_.at(path);
    // The key state still changes, so a reader that resynchronises with EVIOCGKEY after the drop
    // sees the new state.
    if (value != 2) setBit(device.keys, code, value != 0);
    for (auto& [fd, queue] : device.queues) {
        if (device.grabber >= 0 && device.grabber != fd) continue;
        push(fd, queue, event(EV_SYN, SYN_DROPPED, 0));
        push(fd, queue, event(EV_KEY, code, value));  // a partial packet the reader must skip
        push(fd, queue, event(EV_SYN, SYN_REPORT, 0));
    }
}

bool EmulatedInputSystemCalls::isGrabbed(const std::string& path) const {
    auto found = devices_.find(path);
    // An unknown path reads as not grabbed instead of throwing as key does.
    return found != devices_.end() && found->second.grabber >= 0;
}

bool EmulatedInputSystemCalls::light(const std::string& path, std::uint16_t led) const {
    auto found = devices_.find(path);
    return found != devices_.end() && found->second.leds.test(led);
}

// The uinput descriptor and closed or unknown descriptors give null.
EmulatedInputSystemCalls::Device* EmulatedInputSystemCalls::deviceOf(int fd) {
    auto path = pathOfFd_.find(fd);
    if (path == pathOfFd_.end()) return nullptr;
    auto found = devices_.find(path->second);
    return found == devices_.end() ? nullptr : &found->second;
}

int EmulatedInputSystemCalls::open(const std::string& path, int) {
    ++counts.opens;
    if (path == uinputPath) {
        // Only one uinput descriptor may be open at a time.
        if (uinputFd_ >= 0) return fail(EBUSY);
        uinputFd_ = nextFd_++;
        return uinputFd_;
    }
    auto found = devices_.find(path);
    if (found == devices_.end()) return fail(ENOENT);
    // Descriptors start at 200 and are never reused, uinput and device alike.
    int fd = nextFd_++;
    pathOfFd_[fd] = path;
    // Creates the descriptor's empty queue, so only events reported from now on reach it.
    found->second.queues[fd];
    return fd;
}

int EmulatedInputSystemCalls::close(int fd) {
    ++counts.closes;
    if (fd == uinputFd_) {
        uinputFd_ = -1;
        // Closing uinput also destroys the virtual keyboard, so it must be created again after
        // reopening.
        created_ = false;
        return 0;
    }
    auto* device = deviceOf(fd);
    if (device == nullptr) return fail(EBADF);
    // A closing grabber releases its grab, letting other descriptors receive events again.
    if (device->grabber == fd) device->grabber = -1;
    device->queues.erase(fd);
    pathOfFd_.erase(fd);
    return 0;
}

ssize_t EmulatedInputSystemCalls::read(int fd, void* buffer, std::size_t size) {
    ++counts.reads;
    std::vector<input_event>* queue = nullptr;
    if (fd == uinputFd_) {
        queue = &uinputQueue_;
    } else if (auto* device = deviceOf(fd)) {
        queue = &device->queues[fd];
    } else {
        return fail(EBADF);
    }
    // Only whole events are returned: with three queued and room for two, two are copied and one
    // stays; an empty queue or room for less than one event gives EAGAIN.
    std::size_t count = std::min(queue->size(), size / sizeof(input_event));
    if (count == 0) return fail(EAGAIN);
    std::memcpy(buffer, queue->data(), count * sizeof(input_event));
    queue->erase(queue->begin(), queue->begin() + std::ptrdiff_t(count));
    return ssize_t(count * sizeof(input_event));
}

ssize_t EmulatedInputSystemCalls::write(int fd, const void* buffer, std::size_t size) {
    ++counts.writes;
    const auto* events = static_cast<const input_event*>(buffer);
    // Trailing bytes short of a whole event are ignored, yet the full size is reported as written.
    std::size_t count = size / sizeof(input_event);
    if (fd == uinputFd_) {
        if (!created_) return fail(EINVAL);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& written = events[i];
            if (written.type != EV_KEY) continue;
            // uinput drops what the device does not announce.
            if (!keyIsSet(announced_, written.code)) continue;
            // Autorepeats neither change the held state nor enter the trace.
            if (written.value != 2) {
                setBit(virtualDown_, written.code, written.value != 0);
                if (recordTrace) {
                    if (!trace_.empty()) trace_ += ' ';
                    trace_ += written.value != 0 ? '+' : '-';
                    trace_.append(keyName(written.code));
                }
            }
            // Only the press toggles the lock, not release or repeat; the light and report wake
            // the loop like any event.
            if (written.code == KEY_CAPSLOCK && written.value == 1) {
                desktopCapsLock = !desktopCapsLock;
                push(uinputFd_, uinputQueue_, event(EV_LED, LED_CAPSL, desktopCapsLock ? 1 : 0));
                push(uinputFd_, uinputQueue_, event(EV_SYN, SYN_REPORT, 0));
            }
        }
        return ssize_t(size);
    }
    auto* device = deviceOf(fd);
    if (device == nullptr) return fail(EBADF);
    // Another client's light is dropped while the device is grabbed.
    if (device->grabber >= 0 && device->grabber != fd) return ssize_t(size);
    // Only LED events with codes below LED_CNT are applied.
    for (std::size_t i = 0; i < count; ++i)
        if (events[i].type == EV_LED && events[i].code < LED_CNT) device->leds.set(events[i].code, events[i].value != 0);
    return ssize_t(size);
}

std::pair<unsigned, unsigned> EmulatedInputSystemCalls::repeatOf(const std::string& path) const {
    auto found = devices_.find(path);
    // An unknown path gives 0 and 0.
    return found == devices_.end() ? std::pair<unsigned, unsigned>{} : std::pair{found->second.repeat[0], found->second.repeat[1]};
}

int EmulatedInputSystemCalls::ioctl(int fd, unsigned long request, void* argument) {
    ++counts.ioctls;
    // Integer-valued requests such as UI_SET_KEYBIT and EVIOCGRAB carry their value in the pointer
    // argument itself.
    auto number = long(reinterpret_cast<std::intptr_t>(argument));
    if (fd == uinputFd_) {
        switch (request) {
            case UI_SET_EVBIT:
                if (number < 0 || number >= EV_CNT) return fail(EINVAL);
                eventTypes_.set(std::size_t(number));
                return 0;
            // LED announcements are accepted but not recorded.
            case UI_SET_LEDBIT: return 0;
            case UI_SET_KEYBIT:
                if (number <= 0 || number > KEY_MAX) return fail(EINVAL);
                setBit(announced_, std::uint16_t(number), true);
                return 0;
            case UI_DEV_SETUP: std::memcpy(&setup_, argument, sizeof(setup_)); return 0;
            case UI_DEV_CREATE: created_ = true; return 0;
            case UI_DEV_DESTROY: created_ = false; return 0;
            default: break;
        }
        // A uinput request numbered 44 is matched by type and number because its size field
        // varies; it copies a fixed name bounded by that size.
        if (_IOC_TYPE(request) == UINPUT_IOCTL_BASE && _IOC_NR(request) == 44) {
            std::strncpy(static_cast<char*>(argument), "input90", _IOC_SIZE(request));
            return 0;
        }
        return fail(EINVAL);
    }
    auto* device = deviceOf(fd);
    if (device == nullptr) return fail(EBADF);
    if (request == EVIOCGRAB) {
        // A nonzero argument grabs; a descriptor may regrab its own grab, while another's grab
        // gives EBUSY and releasing needs the grabber.
        if (number != 0) {
            if (device->grabber >= 0 && device->grabber != fd) return fail(EBUSY);
            device->grabber = fd;
        } else {
            if (device->grabber != fd) return fail(EINVAL);
            device->grabber = -1;
        }
        return 0;
    }
    // Accepted without effect; push always stamps with the monotonic clock.
    if (request == EVIOCSCLOCKID) return 0;
    if (request == EVIOCGREP) {
        std::memcpy(argument, device->repeat, sizeof device->repeat);
        return 0;
    }
    if (request == EVIOCSREP) {
        std::memcpy(device->repeat, argument, sizeof device->repeat);
        return 0;
    }
    if (request == EVIOCGID) {
        // Only bus, vendor and product are filled; the version stays 0.
        input_id id{};
        id.bustype = device->properties.bus;
        id.vendor = device->properties.vendor;
        id.product = device->properties.product;
        std::memcpy(argument, &id, sizeof(id));
        return 0;
    }
    // The rest are variable-size evdev queries told apart by number alone.
    if (_IOC_TYPE(request) != 'E') return fail(ENOTTY);
    auto size = _IOC_SIZE(request);
    // Zeroes the caller's whole buffer, copies at most its size and returns the bytes copied: a
    // 4-byte name into a 256-byte buffer returns 4, rest zero.
    auto copy = [&](const void* from, std::size_t length) {
        std::memset(argument, 0, size);
        std::memcpy(argument, from, std::min<std::size_t>(size, length));
        return int(std::min<std::size_t>(size, length));
    };
    auto nr = _IOC_NR(request);
    if (nr == _IOC_NR(EVIOCGNAME(0))) return copy(device->properties.name.c_str(), device->properties.name.size() + 1);
    if (nr == _IOC_NR(EVIOCGKEY(0))) return copy(device->keys.data(), device->keys.size());
    if (nr == _IOC_NR(EVIOCGBIT(EV_KEY, 0))) return copy(device->properties.keys.data(), device->properties.keys.size());
    if (nr == _IOC_NR(EVIOCGBIT(EV_REL, 0)) || nr == _IOC_NR(EVIOCGBIT(EV_ABS, 0))) {
        bool relative = nr == _IOC_NR(EVIOCGBIT(EV_REL, 0));
        std::uint8_t bits[ABS_CNT / 8 + 1] = {};
        std::size_t count = relative ? REL_CNT : ABS_CNT;
        for (std::size_t axis = 0; axis < count; ++axis) {
            bool on = relative ? device->properties.relativeAxes.test(axis) : device->properties.absoluteAxes.test(axis);
            if (on) bits[axis / 8] |= std::uint8_t(1u << (axis % 8));
        }
        // count/8+1 bytes: 16 axes give 3 bytes, the last one zero.
        return copy(bits, count / 8 + 1);
    }
    return fail(EINVAL);
}

bool EmulatedInputSystemCalls::readable(int fd) {
    ++counts.polls;
    if (fd == uinputFd_) return !uinputQueue_.empty();
    auto* device = deviceOf(fd);
    // An unknown descriptor reads as not readable rather than failing.
    return device != nullptr && !device->queues[fd].empty();
}

}  // namespace platform
