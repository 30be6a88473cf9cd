/*
 * Gives hotkeys their text forms, their validity rule, their JSON coding and the behaviour hash.
 * Every text form goes through joinForm, which joins a modifier string to a key string and leaves
 * out the separator when there are no modifiers. A behaviour is coded as an object with one key
 * naming its case. kBehaviorCases serves both caseName when writing and the index switch when
 * reading, so its order must follow Kind.
 */
#include "HotkeyKit/Hotkey.h"

#include "Platform/ShortcutText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace hotkeykit {

namespace json = platform::json;

namespace {

// The shortest text that reads back as the same number, with at least one digit after the
// point; very small and very large magnitudes use exponent notation ("1e-05").
std::string shortestDecimal(double value) {
    // Handled first because the ".0" step below would otherwise turn an infinity into "inf.0".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::array<char, 64> buffer{};
    double magnitude = std::fabs(value);
    // Zero and magnitudes from 1e-4 up to below 1e16 are written in fixed form, the rest with an
    // exponent: 0.25 gives "0.25", 0.00001 gives "1e-05".
    bool exponent = magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16);
    auto format = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    // With no precision given, to_chars writes the shortest text that reads back exactly; if it
    // fails, the text is empty.
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // Only whole numbers in fixed form lack a point: 2.0 is written "2" and becomes "2.0".
    if (!exponent && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// "Ctrl+Option", "K" and "+" give "Ctrl+Option+K"; empty modifier text gives just "K".
std::string joinForm(const std::string& modifierText, std::string_view keyText, std::string_view separator) {
    if (modifierText.empty()) return std::string(keyText);
    return modifierText + std::string(separator) + std::string(keyText);
}

// Index 0 decodes to tap, 1 to holdAndRelease and any other index to repeat, so reordering this
// array changes what stored behaviours decode to.
constexpr std::array<std::string_view, 3> kBehaviorCases{"tap", "holdAndRelease", "repeat"};

std::string_view caseName(HotkeyBehavior::Kind kind) {
    switch (kind) {
        case HotkeyBehavior::Kind::tap: return kBehaviorCases[0];
        case HotkeyBehavior::Kind::holdAndRelease: return kBehaviorCases[1];
        case HotkeyBehavior::Kind::repeat: return kBehaviorCases[2];
    }
    return kBehaviorCases[0];
}

}  // namespace

std::string HotkeyBehavior::displayName() const {
    switch (kind) {
        case Kind::tap: return "Tap";
        case Kind::holdAndRelease: return "Hold & Release";
        // An interval of 0.25 gives "Repeat (every 0.25s)"; an interval of 1 gives "Repeat (every
        // 1.0s)".
        case Kind::repeat: return "Repeat (every " + shortestDecimal(interval) + "s)";
    }
    return "Tap";
}

bool mayStandAlone(KeyCode key) {
    static constexpr std::array kStandAlone{
        KeyCode::deleteKey, KeyCode::escape, KeyCode::function, KeyCode::f1,  KeyCode::f2,  KeyCode::f3,
        KeyCode::f4,        KeyCode::f5,     KeyCode::f6,       KeyCode::f7,  KeyCode::f8,  KeyCode::f9,
        KeyCode::f10,       KeyCode::f11,    KeyCode::f12,      KeyCode::f13, KeyCode::f14, KeyCode::f15,
        KeyCode::f16,       KeyCode::f17,    KeyCode::f18,      KeyCode::f19, KeyCode::f20, KeyCode::volumeUp,
        KeyCode::volumeDown, KeyCode::mute,  KeyCode::forwardDelete,
    };
    // Pins the list at 27 keys, so adding or removing a key fails to compile until this count
    // changes too.
    static_assert(kStandAlone.size() == 27);
    return std::find(kStandAlone.begin(), kStandAlone.end(), key) != kStandAlone.end();
}

Hotkey Hotkey::fromModifierFlags(KeyCode key, std::uint64_t flags, HotkeyBehavior behavior) {
    return Hotkey(key, ModifierSet::fromModifierFlags(flags), behavior);
}

// Shift+A and a bare F5 are valid, a bare A is not.
bool Hotkey::isValid() const { return !modifiers.isEmpty() || mayStandAlone(key); }

std::string Hotkey::symbolString() const { return joinForm(modifiers.symbols(), glyph(key), " "); }

std::string Hotkey::displayString() const { return joinForm(modifiers.words(), displayName(key), "+"); }

std::string Hotkey::desktopString() const {
    return joinForm(platform::modifierText(modifiers.modifierFlags()), hotkeykit::displayName(key), "+");
}

std::string Hotkey::canonicalString() const {
    std::string text;
    auto append = [&](std::string_view word) {
        if (!text.empty()) text += '+';
        text += word;
    };
    // The modifiers are written in this fixed order whatever the set holds. The function modifier
    // is left out, so Fn+K and K give the same text.
    if (modifiers.contains(ModifierSet::control)) append("control");
    if (modifiers.contains(ModifierSet::option)) append("alt");
    if (modifiers.contains(ModifierSet::shift)) append("shift");
    if (modifiers.contains(ModifierSet::command)) append("command");
    append(name(key));
    return text;
}

std::string Hotkey::description() const { return modifiers.symbols() + std::string(glyph(key)); }

std::string Hotkey::debugDescription() const {
    std::string behaviorText(caseName(behavior.kind));
    if (behavior.kind == HotkeyBehavior::Kind::repeat)
        behaviorText += "(interval: " + shortestDecimal(behavior.interval) + ")";
    return "Hotkey(key: " + std::string(name(key)) + ", modifiers: " + modifiers.description() +
           ", behavior: " + behaviorText + ", description: " + description() + ")";
}

json::Json encodeHotkeyBehavior(const HotkeyBehavior& behavior) {
    json::Json payload = json::Json::object();
    // Only repeat has a payload member; the other cases write an empty object, as in {"tap":{}}.
    if (behavior.kind == HotkeyBehavior::Kind::repeat) payload["interval"] = behavior.interval;
    return json::writeSingleKeyCase(caseName(behavior.kind), std::move(payload));
}

HotkeyBehavior decodeHotkeyBehavior(const json::Json& value, const json::Path& path) {
    auto found = json::readSingleKeyCase(value, kBehaviorCases, path, "HotkeyBehavior");
    switch (found.index) {
        case 0: return HotkeyBehavior::tap();
        case 1: return HotkeyBehavior::holdAndRelease();
        default: {
            // Errors inside the payload are reported at "repeat", then at its "interval".
            auto payloadPath = path.key("repeat");
            return HotkeyBehavior::repeat(
                json::readDouble(json::requireMember(found.payload, "interval", payloadPath), payloadPath.key("interval")));
        }
    }
}

// A hotkey is its key combination's object with one more member, "behavior".
json::Json encodeHotkey(const Hotkey& hotkey) {
    json::Json object = encodeKeyCombination({hotkey.key, hotkey.modifiers});
    object["behavior"] = encodeHotkeyBehavior(hotkey.behavior);
    return object;
}

Hotkey decodeHotkey(const json::Json& value, const json::Path& path) {
    auto combination = decodeKeyCombination(value, path);
    // Key and modifiers are read first; "behavior" is required, and a missing one does not default
    // to tap.
    auto behavior = decodeHotkeyBehavior(json::requireMember(value, "behavior", path), path.key("behavior"));
    return Hotkey(combination.key, combination.modifiers, behavior);
}

json::Json encodeHotkeyIdentifier(const HotkeyIdentifier& identifier) {
    json::Json object = json::Json::object();
    object["value"] = identifier.value;
    return object;
}

HotkeyIdentifier decodeHotkeyIdentifier(const json::Json& value, const json::Path& path) {
    json::requireObject(value, path);
    return HotkeyIdentifier(json::readString(json::requireMember(value, "value", path), path.key("value")));
}

}  // namespace hotkeykit

std::size_t std::hash<hotkeykit::HotkeyBehavior>::operator()(const hotkeykit::HotkeyBehavior& behavior) const noexcept {
    // Starts from the kind alone, so tap and holdAndRelease hash by case only, as operator==
    // ignores their interval.
    std::size_t seed = std::hash<int>{}(int(behavior.kind));
    if (behavior.kind == hotkeykit::HotkeyBehavior::Kind::repeat) {
        // operator== treats both zeros as equal, so they must hash alike. The mixing below uses
        // shifts to spread nearby intervals over the seed.
        double interval = behavior.interval == 0.0 ? 0.0 : behavior.interval;  // folds -0.0
        seed ^= std::hash<double>{}(interval) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
