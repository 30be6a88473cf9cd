#include "Platform/InputDevices.h"

namespace platform {

namespace {

// A, Z, Q, P and Space: a device with all of them is a keyboard (the rule the access check uses).
constexpr std::uint16_t kLetterKeys[] = {KEY_A, KEY_Z, KEY_Q, KEY_P, KEY_SPACE};

constexpr std::uint16_t kPointerButtons[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_TOUCH, BTN_TOOL_FINGER, BTN_STYLUS};
constexpr std::uint16_t kRelativeAxes[] = {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL};
constexpr std::uint16_t kAbsoluteAxes[] = {ABS_X, ABS_Y, ABS_MT_POSITION_X, ABS_MT_POSITION_Y};

void set(InputKernel::KeyBits& keys, std::uint16_t code) { keys[code / 8] |= std::uint8_t(1u << (code % 8)); }

}  // namespace

DeviceProperties DeviceProperties::keyboard(std::string name) {
    DeviceProperties device;
    device.name = std::move(name);
    device.bus = BUS_USB;
    for (std::uint16_t code = KEY_ESC; code <= KEY_KPDOT; ++code) set(device.keys, code);
    for (std::uint16_t code : {KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA, KEY_UP, KEY_DOWN, KEY_LEFT,
                               KEY_RIGHT, KEY_HOME, KEY_END, KEY_PAGEUP, KEY_PAGEDOWN, KEY_INSERT, KEY_DELETE})
        set(device.keys, code);
    return device;
}

bool hasPointerCapability(const DeviceProperties& device) {
    for (auto code : kPointerButtons)
        if (keyIsSet(device.keys, code)) return true;
    for (auto axis : kRelativeAxes)
        if (device.relativeAxes.test(axis)) return true;
    for (auto axis : kAbsoluteAxes)
        if (device.absoluteAxes.test(axis)) return true;
    return false;
}

bool isUinputDevicePath(std::string_view sysfsPath) {
    return sysfsPath.find("/devices/virtual/input/") != std::string_view::npos;
}

InputKernel::OpenResult selectDevice(const DeviceProperties& device, const DeviceSelection& selection) {
    using Result = InputKernel::OpenResult;
    if (device.name == kVirtualKeyboardName && device.vendor == kVirtualKeyboardVendor &&
        device.product == kVirtualKeyboardProduct)
        return Result::ours;
    for (auto key : kLetterKeys)
        if (!keyIsSet(device.keys, key)) return Result::notKeyboard;
    // A keyboard with a touchpad or a pointing stick on one node: grabbing it would take the
    // pointer from the desktop too.
    if (hasPointerCapability(device)) return Result::pointer;
    if (device.programmed && !selection.takeProgrammedDevices) return Result::programmed;
    return Result::keyboard;
}

bool isKeyboardKey(std::uint16_t code) {
    if (code == KEY_RESERVED || code > KEY_MAX) return false;
    // BTN_MISC .. BTN_GEAR_UP: mouse, joystick, gamepad and digitiser buttons.
    if (code >= BTN_MISC && code < KEY_OK) return false;
    if (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) return false;
    if (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40) return false;
    return true;
}

const VirtualKeyboardDescription& virtualKeyboardDescription() {
    static const VirtualKeyboardDescription description = [] {
        VirtualKeyboardDescription made;
        made.name = kVirtualKeyboardName;
        made.bus = kVirtualKeyboardBus;
        made.vendor = kVirtualKeyboardVendor;
        made.product = kVirtualKeyboardProduct;
        made.version = kVirtualKeyboardVersion;
        for (std::uint16_t code = 0; code <= KEY_MAX; ++code)
            if (isKeyboardKey(code)) set(made.keys, code);
        return made;
    }();
    return description;
}

}  // namespace platform
