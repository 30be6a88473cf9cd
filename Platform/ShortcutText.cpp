/*
 * Builds the displayed text of a shortcut: modifierNames takes the held modifiers from a fixed
 * table in that table's order, modifierText joins them with "+", and shortcutDisplayString adds
 * the upper-cased key after them.
 */
#include "Platform/ShortcutText.h"

#include "Platform/Text.h"

#include <array>
#include <utility>

namespace platform {

std::vector<std::string_view> modifierNames(platform::EventFlags modifiers) {
    namespace flags = platform::eventflags;
    static constexpr std::array<std::pair<platform::EventFlags, std::string_view>, 4> kNames{{
        {flags::control, "Ctrl"},
        {flags::option, "Alt"},
        {flags::shift, "Shift"},
        {flags::command, "Super"},
    }};
    std::vector<std::string_view> names;
    for (const auto& [flag, name] : kNames) {
        if (modifiers & flag) names.push_back(name);
    }
    return names;
}

std::string modifierText(platform::EventFlags modifiers) {
    std::string text;
    for (std::string_view name : modifierNames(modifiers)) {
        if (!text.empty()) text += '+';
        text += name;
    }
    return text;
}

std::string shortcutDisplayString(std::string_view key, platform::EventFlags modifiers) {
    std::string text = modifierText(modifiers);
    // The joining "+" is added only after a non-empty modifier text, so a key alone, such as "k",
    // shows as "K" with no leading separator.
    if (!text.empty()) text += '+';
    // Full upper-casing, whatever the user's language: ß becomes SS.
    text += platform::text::uppercased(key);
    return text;
}

}  // namespace platform
