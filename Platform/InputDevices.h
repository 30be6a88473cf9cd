#pragma once

// Which input devices the backend takes, and what its own virtual keyboard announces. Both
// kernels, the machine's and the simulated one, decide by these rules.

#include "Platform/InputKernel.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What a device node says of itself.
struct DeviceProperties {
    std::string name;
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    InputKernel::KeyBits keys{};
    std::bitset<REL_CNT> relativeAxes;
    std::bitset<ABS_CNT> absoluteAxes;
    // Made by a program through uinput (see isUinputDevicePath). Keyboards that the kernel makes
    // for a driver in user space, such as Bluetooth LE keyboards through uhid, are not.
    bool programmed = false;

    // A plain keyboard: the letter keys and the usual modifiers, nothing else.
    static DeviceProperties keyboard(std::string name = "Keyboard");
};

struct DeviceSelection {
    // Other programs' virtual keyboards (another remapper's output, a remote desktop's) are
    // left alone unless asked for.
    bool takeProgrammedDevices = false;
};

// Whether a device's real sysfs path is that of a device a program made through uinput: its
// parent is /devices/virtual/input. A uhid keyboard lies under /devices/virtual/misc/uhid/.
bool isUinputDevicePath(std::string_view sysfsPath);

// keyboard, notKeyboard, pointer, programmed or ours; never denied or gone.
InputKernel::OpenResult selectDevice(const DeviceProperties& device, const DeviceSelection& selection);

// A pointer axis or button: a node with one reaches the desktop untouched, so its pointer
// keeps working.
bool hasPointerCapability(const DeviceProperties& device);

// The backend's virtual keyboard as the desktop sees it.
struct VirtualKeyboardDescription {
    std::string name;
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    InputKernel::KeyBits keys{};
};

inline constexpr const char* kVirtualKeyboardName = "Orvane virtual keyboard";
inline constexpr std::uint16_t kVirtualKeyboardBus = BUS_VIRTUAL;
inline constexpr std::uint16_t kVirtualKeyboardVendor = 0x4f52;
inline constexpr std::uint16_t kVirtualKeyboardProduct = 0x0001;
inline constexpr std::uint16_t kVirtualKeyboardVersion = 0x0001;

// Keyboard keys only: no button of the joystick, gamepad, mouse or digitiser ranges, so the
// kernel makes no joystick node for it and no program takes it for a gamepad or a pointer.
const VirtualKeyboardDescription& virtualKeyboardDescription();
bool isKeyboardKey(std::uint16_t code);

}  // namespace platform
