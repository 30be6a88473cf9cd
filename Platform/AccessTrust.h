#pragma once

#include <functional>
#include <string>

namespace platform {

// The two input permissions: posting synthetic input ("Accessibility") and reading keyboard
// devices ("Input Monitoring").
class AccessTrust {
public:
    virtual ~AccessTrust() = default;
    // Whether this process may post synthetic input events.
    virtual bool isTrustedToPostEvents() const = 0;
    // Whether a keyboard input device can be opened for reading; whatever the probe opens is
    // closed again before it returns.
    virtual bool canReadKeyboardDevices() const = 0;
    // Asks the system to show its own request for posting trust when the process lacks it.
    virtual void promptForPostingTrust() = 0;
    // `onChange` runs on the main loop when either answer may have changed by itself (a
    // service that grants them came or went). Most hosts never call it. One observer.
    virtual void setChangeObserver(std::function<void()> onChange) { (void)onChange; }
};

class SimulatedAccessTrust final : public AccessTrust {
public:
    bool isTrustedToPostEvents() const override {
        ++postingReads;
        return postingTrusted;
    }
    bool canReadKeyboardDevices() const override {
        ++keyboardProbes;
        return keyboardReadable;
    }
    void promptForPostingTrust() override { ++prompts; }

    bool postingTrusted = false;
    bool keyboardReadable = false;
    mutable int postingReads = 0;
    mutable int keyboardProbes = 0;
    int prompts = 0;
};

// Linux: posting means write access to /dev/uinput; reading means an /dev/input/event* device
// that reports the letter keys can be opened for reading. There is no system prompt: a user
// gains both through their group memberships or a udev rule.
class HostAccessTrust final : public AccessTrust {
public:
    explicit HostAccessTrust(std::string uinputPath = "/dev/uinput", std::string inputDirectory = "/dev/input",
                             std::string sysInputDirectory = "/sys/class/input");

    bool isTrustedToPostEvents() const override;
    bool canReadKeyboardDevices() const override;
    void promptForPostingTrust() override {}

private:
    bool isKeyboard(const std::string& eventName) const;

    std::string uinputPath_;
    std::string inputDirectory_;
    std::string sysInputDirectory_;
};

// Whether the kernel's key capability bitmap (the hex words of
// /sys/class/input/eventN/device/capabilities/key, most significant first) holds the letter keys.
bool keyCapabilitiesDescribeKeyboard(const std::string& bitmapText);

}  // namespace platform
