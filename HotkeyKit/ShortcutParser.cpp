/*
 * Turns shortcut text into a tap hotkey, and parse picks one of three routes. Text with a plus
 * sign is split into modifier words and a key. A text that is one key by itself is taken bare. Any
 * other text has its modifier glyphs stripped out, and the rest is looked up as a key. Key lookup
 * tries the key-name table, then a fixed alias table, then a glyph table built from every key
 * code; the tables are built on first use and only read afterwards.
 */
#include "HotkeyKit/ShortcutParser.h"

#include "Platform/Text.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hotkeykit {

namespace {

struct Tables {
    std::unordered_map<std::string_view, ModifierSet> modifierWords;
    std::unordered_map<std::string_view, KeyCode> aliases;
    // Lower-cased glyph to the first key in declaration order that shows it.
    std::unordered_map<std::string, KeyCode> glyphs;
};

// Built once (thread-safe static initialisation) and read-only afterwards.
const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        t.modifierWords = {
            {"command", ModifierSet::command}, {"cmd", ModifierSet::command}, {"alt", ModifierSet::option},
            {"option", ModifierSet::option},   {"opt", ModifierSet::option},  {"shift", ModifierSet::shift},
            {"control", ModifierSet::control}, {"ctrl", ModifierSet::control},
        };
        t.aliases = {
            {"\u21A9", KeyCode::returnKey},     {"\u21B5", KeyCode::returnKey},    {"enter", KeyCode::returnKey},
            {"\u238B", KeyCode::escape},        {"esc", KeyCode::escape},          {"\u232B", KeyCode::deleteKey},
            {"backspace", KeyCode::deleteKey},  {"\u2326", KeyCode::forwardDelete}, {"del", KeyCode::forwardDelete},
            {"\u2423", KeyCode::space},         {"\u21E5", KeyCode::tab},          {"\u2190", KeyCode::leftArrow},
            {"\u2192", KeyCode::rightArrow},    {"\u2191", KeyCode::upArrow},      {"\u2193", KeyCode::downArrow},
            {"\u21EA", KeyCode::capsLock},      {"caps", KeyCode::capsLock},       {"capslock", KeyCode::capsLock},
            {"globe", KeyCode::function},       {"func", KeyCode::function},
        };
        // Glyphs are lower-cased here because key() looks them up with lower-cased text.
        for (auto key : allKeyCodes()) t.glyphs.emplace(platform::text::lowercased(glyph(key)), key);
        return t;
    }();
    return built;
}

// No glyph for the function modifier: the parser never yields the function bit.
constexpr std::array<std::pair<std::string_view, ModifierSet>, 4> kModifierGlyphs{{
    {"\u2318", ModifierSet::command},
    {"\u2325", ModifierSet::option},
    {"\u21E7", ModifierSet::shift},
    {"\u2303", ModifierSet::control},
}};

std::optional<Hotkey> tapHotkey(std::optional<KeyCode> key, ModifierSet modifiers) {
    if (!key) return std::nullopt;
    return Hotkey(*key, modifiers, HotkeyBehavior::tap());
}

std::optional<Hotkey> parsePlusForm(std::string_view text) {
    const auto& modifierWords = tables().modifierWords;
    auto lowered = platform::text::lowercased(text);
    ModifierSet modifiers;
    std::optional<std::string> keyText;
    std::size_t start = 0;
    // The bound is <= so that the piece after the last plus is read: "shift+cmd+k" gives the
    // pieces "shift", "cmd" and "k", hence shift and command with key k; after the last piece
    // start becomes size + 1 and the loop ends.
    while (start <= lowered.size()) {
        auto end = lowered.find('+', start);
        if (end == std::string::npos) end = lowered.size();
        // Empty pieces, between adjacent plus signs or at either end, are skipped, so "cmd++" has
        // no key piece and yields nothing.
        if (end > start) {
            auto piece = platform::text::trimmingWhitespace(std::string_view(lowered).substr(start, end - start));
            // Matching uses the trimmed piece, so " cmd " counts, and a modifier word given twice
            // sets its bit once.
            auto word = modifierWords.find(piece);
            if (word != modifierWords.end()) modifiers.insert(word->second);
            else keyText = std::move(piece);  // the last non-modifier piece wins, even a blank one
        }
        start = end + 1;
    }
    // Text made only of modifier words yields nothing.
    if (!keyText) return std::nullopt;
    return tapHotkey(HotkeyParser::key(*keyText), modifiers);
}

// Linear in the text, so that a long run of glyphs costs no more than its length.
void removeAll(std::string& text, std::string_view part) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t from = 0;
    // part must be non-empty: an empty part would be found at from each time and the loop would
    // never advance.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        kept.append(text, from, at - from);
        from = at + part.size();
    }
    kept.append(text, from, std::string::npos);
    text = std::move(kept);
}

std::optional<Hotkey> parseGlyphForm(std::string_view text) {
    std::string rest(text);
    ModifierSet modifiers;
    // Glyphs are removed wherever they stand and however often they occur, so "⇧⌘ K" loses ⌘, then
    // ⇧, leaving " K", which trims to "K"; their order in the text does not matter.
    for (const auto& [modifierGlyph, modifier] : kModifierGlyphs) {
        if (rest.find(modifierGlyph) == std::string::npos) continue;
        modifiers.insert(modifier);
        removeAll(rest, modifierGlyph);
    }
    rest = platform::text::trimmingWhitespaceAndNewlines(rest);
    // A text of modifier glyphs alone yields nothing.
    if (rest.empty()) return std::nullopt;
    return tapHotkey(HotkeyParser::key(rest), modifiers);
}

}  // namespace

namespace HotkeyParser {

std::optional<KeyCode> key(std::string_view text) {
    auto lowered = platform::text::lowercased(text);
    // A key name wins over an alias or glyph that spells the same text.
    if (auto byName = keyCodeFromName(lowered)) return byName;
    const auto& t = tables();
    if (auto alias = t.aliases.find(lowered); alias != t.aliases.end()) return alias->second;
    if (auto byGlyph = t.glyphs.find(lowered); byGlyph != t.glyphs.end()) return byGlyph->second;
    return std::nullopt;
}

std::optional<Hotkey> parse(std::string_view text) {
    auto trimmed = platform::text::trimmingWhitespaceAndNewlines(text);
    // Any plus sign sends the whole text to the word form, even a glyph form that contains one.
    if (trimmed.find('+') != std::string::npos) return parsePlusForm(trimmed);
    auto single = key(trimmed);
    // One key that passes mayStandAlone is taken with no modifiers; other text goes on to the
    // glyph form.
    if (single && mayStandAlone(*single)) return Hotkey(*single, ModifierSet::empty, HotkeyBehavior::tap());
    return parseGlyphForm(trimmed);
}

std::optional<Hotkey> parseShortcut(std::string_view text) { return parse(text); }

// A raw code that names no key yields nothing.
std::optional<std::string> glyph(std::uint16_t code) {
    auto found = keyCodeFromRaw(code);
    if (!found) return std::nullopt;
    return std::string(hotkeykit::glyph(*found));
}

std::optional<std::uint16_t> keyCode(std::string_view text) {
    auto found = key(text);
    if (!found) return std::nullopt;
    return rawValue(*found);
}

}  // namespace HotkeyParser

std::optional<Hotkey> Hotkey::fromText(std::string_view text) {
    auto parsed = HotkeyParser::parse(text);
    if (!parsed) return std::nullopt;
    return Hotkey(parsed->key, parsed->modifiers, HotkeyBehavior::tap());
}

}  // namespace hotkeykit
