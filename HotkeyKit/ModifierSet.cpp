/*
 * Converts a ModifierSet to and from platform event flags and text through one five-row table kept
 * in display order, and encodes sets and key combinations as JSON. The text forms walk the table
 * in that order, so the order of the rows decides how a shortcut reads.
 */
#include "HotkeyKit/ModifierSet.h"

#include "Platform/EventFlags.h"

#include <array>
#include <limits>
#include <string_view>

namespace hotkeykit {

namespace json = platform::json;

namespace {

// One modifier: its ModifierSet bit, the matching platform event flag, its keycap glyph and its
// word.
struct ModifierInfo {
    ModifierSet bit;
    std::uint64_t flag;
    std::string_view glyph;
    std::string_view word;
};

// Text order: control, option, shift, command, function (not the bit order).
constexpr std::array<ModifierInfo, 5> kModifiers{{
    {ModifierSet::control, platform::eventflags::control, "\u2303", "Ctrl"},
    {ModifierSet::option, platform::eventflags::option, "\u2325", "Option"},
    {ModifierSet::shift, platform::eventflags::shift, "\u21E7", "Shift"},
    {ModifierSet::command, platform::eventflags::command, "\u2318", "Cmd"},
    {ModifierSet::function, platform::eventflags::function, "fn", "Fn"},
}};

// Appends the chosen text of each modifier in the set, with separator only between entries; an
// empty set gives "". Example: command and shift give "Shift+Cmd" for words and "⇧⌘" for symbols.
std::string joined(ModifierSet set, std::string_view ModifierInfo::*text, std::string_view separator) {
    std::string result;
    for (const auto& modifier : kModifiers) {
        if (!set.contains(modifier.bit)) continue;
        if (!result.empty()) result += separator;
        result += modifier.*text;
    }
    return result;
}

}  // namespace

// Only the five table flags are read; any other bit in flags is dropped.
ModifierSet ModifierSet::fromModifierFlags(std::uint64_t flags) {
    ModifierSet set;
    for (const auto& modifier : kModifiers)
        if (flags & modifier.flag) set.insert(modifier.bit);
    return set;
}

std::uint64_t ModifierSet::modifierFlags() const {
    std::uint64_t flags = 0;
    for (const auto& modifier : kModifiers)
        if (contains(modifier.bit)) flags |= modifier.flag;
    return flags;
}

std::string ModifierSet::symbols() const { return joined(*this, &ModifierInfo::glyph, ""); }
std::string ModifierSet::words() const { return joined(*this, &ModifierInfo::word, "+"); }

std::string ModifierSet::description() const {
    auto text = symbols();
    return text.empty() ? "No modifiers" : text;
}

std::string ModifierSet::debugDescription() const {
    auto text = words();
    return "ModifierSet(" + (text.empty() ? std::string("none") : text) + ")";
}

json::Json encodeModifierSet(ModifierSet set) { return json::Json(set.rawValue); }

ModifierSet decodeModifierSet(const json::Json& value, const json::Path& path) {
    return ModifierSet(decodeModifierFlags(value, path));
}

json::Json encodeModifierFlags(std::uint64_t flags) { return json::Json(flags); }

std::uint64_t decodeModifierFlags(const json::Json& value, const json::Path& path) {
    // The full unsigned range: readInteger stops at the signed maximum.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // A negative number is rejected by readInt64's lower bound of 0.
    return std::uint64_t(json::readInt64(value, path, 0, std::numeric_limits<std::int64_t>::max()));
}

// Example: command and shift with key A give "⇧⌘A".
std::string KeyCombination::description() const { return modifiers.symbols() + std::string(glyph(key)); }

std::string KeyCombination::debugDescription() const {
    return "KeyCombination(" + std::string(name(key)) + ", " + modifiers.debugDescription() + ")";
}

json::Json encodeKeyCombination(const KeyCombination& combination) {
    json::Json object = json::Json::object();
    object["key"] = encodeKeyCode(combination.key);
    object["modifiers"] = encodeModifierSet(combination.modifiers);
    return object;
}

// The member paths are extended with "key" and "modifiers", so a bad member is reported at its own
// path; the names match those written by encodeKeyCombination.
KeyCombination decodeKeyCombination(const json::Json& value, const json::Path& path) {
    json::requireObject(value, path);
    auto key = decodeKeyCode(json::requireMember(value, "key", path), path.key("key"));
    auto modifiers = decodeModifierSet(json::requireMember(value, "modifiers", path), path.key("modifiers"));
    return {key, modifiers};
}

// Mixes the modifier bits into the key's hash in the common hash-combine form, so both the key and
// the modifiers affect the result.
std::size_t hashKeyAndModifiers(KeyCode key, ModifierSet modifiers) {
    std::size_t seed = std::hash<std::uint16_t>{}(rawValue(key));
    seed ^= std::hash<std::uint64_t>{}(modifiers.rawValue) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

}  // namespace hotkeykit
