#pragma once

// The short text of a keyboard shortcut as Linux desktops write it: the names of the held
// modifiers in the order Ctrl, Alt, Shift, Super, then the key upper-cased, joined by "+"
// ("Ctrl+Alt+K"). Only what is shown: stored shortcuts keep their own text form.

#include "Platform/EventFlags.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of the four modifiers held in `modifiers`, in the desktop's order; every other
// flag is ignored.
std::vector<std::string_view> modifierNames(platform::EventFlags modifiers);
// The names joined by "+": "Ctrl+Alt"; empty when none is held.
std::string modifierText(platform::EventFlags modifiers);
// Every flag but the four modifiers is ignored. The key takes part even when empty, so
// command with an empty key is "Super+". Never fails.
std::string shortcutDisplayString(std::string_view key, platform::EventFlags modifiers);

}  // namespace platform
