#pragma once

// English display names of virtual key codes, as the settings keybinding recorder shows them:
// letters upper-case, digits and punctuation as their character, other keys by name.

#include <cstdint>
#include <string>

namespace settingskitui {

struct KeyCodeMapping {
    KeyCodeMapping() = delete;

    // The empty string for a code without a name (code 10, the gaps of the keypad, and every
    // code above 126).
    static std::string displayName(std::uint16_t keyCode);
};

}  // namespace settingskitui
