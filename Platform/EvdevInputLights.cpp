// The backend's virtual keyboard as the desktop's keyboard of record: made with the backend,
// it hears the lights the desktop writes (the Caps Lock state among them), passes them on to the
// keyboards the backend has grabbed, and switches the lock with a tap of its own Caps Lock key.

#include "Platform/EvdevInput.h"

#include "Platform/InputDevices.h"

namespace platform {

bool EvdevInput::ensureVirtualKeyboard() {
    if (virtualKeyboard_) return true;
    virtualKeyboard_ = kernel_.createVirtualKeyboard(virtualKeyboardDescription());
    if (virtualKeyboard_) {
        int fd = kernel_.virtualKeyboardFd();
        if (fd >= 0) lightsWatch_ = loop_.watchReadable(fd, [this] { readLights(); });
        settleToken_ = loop_.postAfter(kVirtualKeyboardSettle, [this] {
            settleToken_ = {};
            desktopHasVirtualKeyboard(true);
        });
    }
    return virtualKeyboard_;
}

void EvdevInput::desktopHasVirtualKeyboard(bool timedOut) {
    if (desktopHasVirtualKeyboard_) return;
    desktopHasVirtualKeyboard_ = true;
    loop_.cancel(settleToken_);
    settleToken_ = {};
    if (timedOut && options_.log != nullptr)
        options_.log->write("com.plexwyn.Orvane", "Input", LogLevel::info,
                            "the desktop wrote no light to the virtual keyboard within 500 ms; taking the keyboards now");
    updateGrabs();
}

void EvdevInput::readLights() {
    bool wasOn = capsLockOn_;
    std::uint16_t changed = 0;
    std::array<input_event, 16> buffer;
    for (;;) {
        int count = kernel_.readVirtual(buffer.data(), int(buffer.size()));
        for (int i = 0; i < count; ++i) {
            const auto& event = buffer[std::size_t(i)];
            if (event.type != EV_LED || event.code > LED_MAX) continue;
            auto bit = std::uint16_t(1u << event.code);
            lightsKnown_ |= bit;
            changed |= bit;
            lights_ = event.value != 0 ? lights_ | bit : lights_ & ~bit;
            if (event.code == LED_CAPSL) capsLockOn_ = event.value != 0;
        }
        if (count < int(buffer.size())) break;
    }
    if (changed == 0) return;
    // The desktop writes a new keyboard's lights when it opens it: it reads ours now.
    if (!desktopHasVirtualKeyboard_) desktopHasVirtualKeyboard(false);
    {
        std::lock_guard lock(devicesMutex_);
        for (auto& device : devices_)
            if (device->grabbed) copyLights(*device, changed);
    }
    if (capsLockOn_ != wasOn && capsLockObserver_) capsLockObserver_();
}

void EvdevInput::copyLights(Device& device, std::uint16_t mask) {
    std::array<input_event, LED_CNT + 1> batch{};
    std::size_t count = 0;
    for (std::uint16_t led = 0; led <= LED_MAX; ++led) {
        if ((mask & (1u << led)) == 0) continue;
        batch[count].type = EV_LED;
        batch[count].code = led;
        batch[count].value = (lights_ >> led) & 1u;
        ++count;
    }
    if (count == 0) return;
    batch[count].type = EV_SYN;
    batch[count].code = SYN_REPORT;
    kernel_.writeDevice(device.fd, batch.data(), count + 1);
}

bool EvdevInput::setCapsLock(bool on) {
    if (!virtualKeyboard_) return false;
    if (capsLockOn_ == on) return true;
    // A desktop switches its lock on each press of Caps Lock; its light confirms the change.
    writeRaw(KEY_CAPSLOCK, 1, false);
    writeRaw(KEY_CAPSLOCK, 0, false);
    capsLockOn_ = on;
    scheduleFlush();
    return true;
}

}  // namespace platform
