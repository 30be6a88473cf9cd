#pragma once

// The short symbolic text of a keyboard shortcut: the glyphs of control, option, shift and
// command (always in that order), then the key upper-cased, joined by single spaces.

#include "Platform/EventFlags.h"

#include <string>
#include <string_view>

namespace componentkit {

// Every flag but the four modifiers is ignored. The key takes part even when empty, so
// command with an empty key is the command glyph and one space. Never fails.
std::string shortcutDisplayString(std::string_view key, platform::EventFlags modifiers);

}  // namespace componentkit
