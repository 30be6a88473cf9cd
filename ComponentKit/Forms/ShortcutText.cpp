/*
 * Builds a shortcut's symbolic text by walking a fixed table of four modifiers in order, appending
 * each set one's glyph and a space, then the upper-cased key.
 */
#include "ComponentKit/Forms/ShortcutText.h"

#include "Platform/Text.h"

#include <array>
#include <utility>

namespace componentkit {

std::string shortcutDisplayString(std::string_view key, platform::EventFlags modifiers) {
    namespace flags = platform::eventflags;
    static constexpr std::array<std::pair<platform::EventFlags, std::string_view>, 4> kGlyphs{{
        {flags::control, "⌃"},
        {flags::option, "⌥"},
        {flags::shift, "⇧"},
        {flags::command, "⌘"},
    }};
    std::string text;
    for (const auto& [flag, glyph] : kGlyphs) {
        // Only these four bits are ever tested.
        if (!(modifiers & flag)) continue;
        text += glyph;
        text += ' ';
    }
    // Full upper-casing, whatever the user's language: ß becomes SS.
    text += platform::text::uppercased(key);
    return text;
}

}  // namespace componentkit
