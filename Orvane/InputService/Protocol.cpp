/*
 * Encodes and decodes the input service's wire messages. Each Message alternative becomes one JSON
 * object with a type member. That object is dumped and wrapped in a frame whose header holds two
 * marker bytes, the protocol version, a zero byte and a little-endian 32-bit payload length. On
 * the receiving side, FrameReader collects stream bytes and yields whole payloads, and
 * decodePayload turns each one into a Message. The decoder refuses unknown types, missing or extra
 * members, and text, lists or numbers beyond the protocol's limits. Decoding failures are thrown
 * as json::DecodingError and caught once in decodePayload, which turns them into an error text.
 */
#include "Orvane/InputService/Protocol.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "HotkeyKit/KeyCode.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/Json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvane::inputservice {

namespace json = platform::json;
using json::Json;

namespace {

// Indexed by StopReason value: stopReasonName and the decoder convert by position, so this order
// must match the enum's.
constexpr std::string_view kReasonNames[] = {"none",        "notRequested", "inactiveSession",
                                             "noKeyboards", "grabRefused",  "noVirtualKeyboard"};

// Indexed by KeyNames value, converted by position in both directions like kReasonNames.
constexpr std::string_view kKeyNamesNames[] = {"off", "asking", "refused", "allowed"};

// Merges several lambdas into one visitor, so std::visit picks the matching overload for each
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14, the fuzzer's).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Maps the engine's configuration onto the protocol's RemapConfiguration, sending the trigger key
// by its name, and lets that type produce the JSON.
Json encodeConfiguration(const RemapEngineConfiguration& engine) {
    RemapConfiguration configuration;
    configuration.remapperEnabled = engine.isEnabled;
    configuration.dualRoleThresholdMs = engine.dualRoleThresholdMs;
    configuration.holdMode = engine.holdMode;
    configuration.triggerKeyName = std::string(hotkeykit::name(engine.trigger.key));
    configuration.debugLoggingEnabled = engine.debugLoggingEnabled;
    configuration.includeShiftInOrvaneModifiers = engine.includeShiftInOrvaneModifiers;
    configuration.behaviors = engine.behaviors;
    return configuration.encode();
}

// Each lambda builds an object whose type member selects the matching branch in decodeObject.
Json payloadOf(const Message& message) {
    return std::visit(
        Overloaded{
            [](const ControlMessage&) { return Json{{"type", "control"}}; },
            [](const ConfigurationMessage& m) {
                return Json{{"type", "configuration"}, {"configuration", encodeConfiguration(m.configuration)}};
            },
            [](const RunMessage& m) { return Json{{"type", "run"}, {"run", m.run}}; },
            [](const FrontmostMessage& m) {
                Json object{{"type", "frontmost"}};
                // No application is written as an explicit null rather than by leaving the member
                // out.
                object["bundleIdentifier"] = m.bundleIdentifier ? Json(*m.bundleIdentifier) : Json(nullptr);
                return object;
            },
            [](const HotkeysMessage& m) {
                Json list = Json::array();
                for (const auto& h : m.hotkeys)
                    list.push_back(Json{{"id", h.id}, {"keyCode", h.keyCode}, {"modifiers", h.modifiers}});
                return Json{{"type", "hotkeys"}, {"hotkeys", std::move(list)}, {"rightAltIsAlt", m.rightAltIsAlt}};
            },
            [](const WatchFlagsMessage& m) { return Json{{"type", "watchFlags"}, {"watch", m.watch}}; },
            [](const StatusMessage& m) {
                return Json{{"type", "status"},
                            {"admitted", m.admitted},
                            {"controlling", m.controlling},
                            {"controllerPid", m.controllerPid},
                            {"controllerStartTime", m.controllerStartTime},
                            {"debugLogging", m.debugLogging},
                            {"keyNames", keyNamesName(m.keyNames)},
                            {"running", m.running},
                            {"reason", stopReasonName(m.reason)},
                            {"keyboards", m.keyboards},
                            {"capsLock", m.capsLock},
                            {"keyboardsNotRemapped", m.keyboardsNotRemapped},
                            {"keyboardsLeftAlone", m.keyboardsLeftAlone}};
            },
            [](const HotkeyMessage& m) { return Json{{"type", "hotkey"}, {"id", m.id}, {"pressed", m.pressed}}; },
            [](const FlagsMessage& m) { return Json{{"type", "flags"}, {"flags", m.flags}}; },
            [](const DebugLineMessage& m) { return Json{{"type", "debugLine"}, {"line", m.line}}; },
            [](const ErrorMessage& m) { return Json{{"type", "error"}, {"message", m.message}}; },
        },
        message);
}

// Example: a 300-byte payload (0x12C) gets the length bytes 0x2C, 0x01, 0x00, 0x00 at positions 4
// to 7, least significant first, which is how FrameReader reads them back. The 32-bit cast is
// exact because encode keeps payloads within kMaxPayloadBytes.
std::string frame(std::string_view payload) {
    std::string out(kHeaderBytes, '\0');
    out[0] = 'O';
    out[1] = 'I';
    out[2] = char(kProtocolVersion);
    out[3] = 0;
    auto size = std::uint32_t(payload.size());
    for (int i = 0; i < 4; ++i) out[std::size_t(4 + i)] = char((size >> (8 * i)) & 0xFF);
    out.append(payload);
    return out;
}

// Exactly these members, no others: a peer that sends more is speaking another protocol.
void requireOnly(const Json& object, std::initializer_list<std::string_view> keys, const json::Path& path) {
    // requireMember catches missing members; this loop catches extra ones and fails at the first
    // unexpected key, with that key's path.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            json::fail(json::DecodingError::Kind::dataCorrupted, path.key(it.key()), "Unexpected member.");
    }
}

// Text over the limit is refused, not truncated; the limit counts bytes, not characters.
std::string boundedString(const Json& value, const json::Path& path, std::size_t maxBytes) {
    auto text = json::readString(value, path);
    if (text.size() > maxBytes) json::fail(json::DecodingError::Kind::dataCorrupted, path, "Text too long.");
    return text;
}

// Dispatches on the type member. Each branch first rejects extra members and then reads each
// required one, so any deviation throws with a path that names the offending member.
Message decodeObject(const Json& object) {
    json::Path root;
    json::requireObject(object, root);
    auto type = json::readString(json::requireMember(object, "type", root), root.key("type"));
    auto member = [&](std::string_view key) -> const Json& { return json::requireMember(object, key, root); };
    if (type == "control") {
        requireOnly(object, {"type"}, root);
        return ControlMessage{};
    }
    if (type == "configuration") {
        requireOnly(object, {"type", "configuration"}, root);
        auto path = root.key("configuration");
        // The configuration is normalized before it becomes an engine configuration.
        auto configuration = RemapConfiguration::decode(member("configuration"), path).normalized();
        return ConfigurationMessage{RemapEngineConfiguration::from(configuration)};
    }
    if (type == "run") {
        requireOnly(object, {"type", "run"}, root);
        return RunMessage{json::readBool(member("run"), root.key("run"))};
    }
    if (type == "frontmost") {
        requireOnly(object, {"type", "bundleIdentifier"}, root);
        FrontmostMessage message;
        // An absent bundleIdentifier leaves the message with no application.
        if (const Json* value = json::optionalMember(object, "bundleIdentifier"))
            message.bundleIdentifier = boundedString(*value, root.key("bundleIdentifier"), kMaxBundleIdentifierBytes);
        return message;
    }
    if (type == "hotkeys") {
        requireOnly(object, {"type", "hotkeys", "rightAltIsAlt"}, root);
        auto path = root.key("hotkeys");
        const Json& list = json::requireArray(member("hotkeys"), path);
        // The count is checked before any entry is read, so an oversized list is refused without
        // decoding it.
        if (list.size() > kMaxWatchedHotkeys)
            json::fail(json::DecodingError::Kind::dataCorrupted, path, "Too many hot keys.");
        HotkeysMessage message;
        message.rightAltIsAlt = json::readBool(member("rightAltIsAlt"), root.key("rightAltIsAlt"));
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto at = path.index(i);
            const Json& entry = json::requireObject(list[i], at);
            requireOnly(entry, {"id", "keyCode", "modifiers"}, at);
            WatchedHotkey hotkey;
            hotkey.id = json::readInteger<std::uint32_t>(json::requireMember(entry, "id", at), at.key("id"));
            hotkey.keyCode = json::readInteger<std::uint16_t>(json::requireMember(entry, "keyCode", at), at.key("keyCode"));
            hotkey.modifiers =
                json::readInteger<std::uint32_t>(json::requireMember(entry, "modifiers", at), at.key("modifiers"));
            // The same watchable-hotkey test that bind applies on the sending side; one bad entry
            // refuses the whole list.
            if (!hotkeykit::watchableHotkey(hotkey.keyCode, hotkey.modifiers))
                json::fail(json::DecodingError::Kind::dataCorrupted, at, std::string(hotkeykit::kUnwatchableHotkeyReason));
            message.hotkeys.push_back(hotkey);
        }
        return message;
    }
    if (type == "watchFlags") {
        requireOnly(object, {"type", "watch"}, root);
        return WatchFlagsMessage{json::readBool(member("watch"), root.key("watch"))};
    }
    if (type == "status") {
        requireOnly(object,
                    {"type", "admitted", "controlling", "controllerPid", "controllerStartTime", "debugLogging",
                     "keyNames", "running", "reason", "keyboards", "capsLock", "keyboardsNotRemapped",
                     "keyboardsLeftAlone"},
                    root);
        StatusMessage message;
        message.admitted = json::readBool(member("admitted"), root.key("admitted"));
        message.controlling = json::readBool(member("controlling"), root.key("controlling"));
        message.controllerPid = json::readInteger<std::uint32_t>(member("controllerPid"), root.key("controllerPid"));
        // Read as signed and limited to 0 through INT64_MAX, so the cast to unsigned keeps the
        // value unchanged.
        message.controllerStartTime = std::uint64_t(
            json::readInt64(member("controllerStartTime"), root.key("controllerStartTime"), 0, INT64_MAX));
        message.debugLogging = json::readBool(member("debugLogging"), root.key("debugLogging"));
        auto keyNames = json::readString(member("keyNames"), root.key("keyNames"));
        auto named = std::find(std::begin(kKeyNamesNames), std::end(kKeyNamesNames), keyNames);
        if (named == std::end(kKeyNamesNames))
            json::fail(json::DecodingError::Kind::dataCorrupted, root.key("keyNames"), "Unknown key names state.");
        // The matching name's position in kKeyNamesNames becomes the enum value.
        message.keyNames = KeyNames(named - std::begin(kKeyNamesNames));
        message.running = json::readBool(member("running"), root.key("running"));
        auto reason = json::readString(member("reason"), root.key("reason"));
        auto found = std::find(std::begin(kReasonNames), std::end(kReasonNames), reason);
        if (found == std::end(kReasonNames))
            json::fail(json::DecodingError::Kind::dataCorrupted, root.key("reason"), "Unknown reason.");
        // Same positional conversion as keyNames, against kReasonNames.
        message.reason = StopReason(found - std::begin(kReasonNames));
        message.keyboards = json::readInteger<std::uint32_t>(member("keyboards"), root.key("keyboards"));
        message.capsLock = json::readBool(member("capsLock"), root.key("capsLock"));
        // Both keyboard lists share the count cap, but each has its own per-entry byte limit.
        auto keyboardList = [&](std::string_view key, std::size_t maxBytes) {
            auto path = root.key(key);
            const Json& list = json::requireArray(member(key), path);
            if (list.size() > kMaxNamedKeyboards)
                json::fail(json::DecodingError::Kind::dataCorrupted, path, "Too many keyboards.");
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < list.size(); ++i) texts.push_back(boundedString(list[i], path.index(i), maxBytes));
            return texts;
        };
        message.keyboardsNotRemapped = keyboardList("keyboardsNotRemapped", kMaxKeyboardNameBytes);
        message.keyboardsLeftAlone = keyboardList("keyboardsLeftAlone", kMaxKeyboardDescriptionBytes);
        return message;
    }
    if (type == "hotkey") {
        requireOnly(object, {"type", "id", "pressed"}, root);
        return HotkeyMessage{json::readInteger<std::uint32_t>(member("id"), root.key("id")),
                             json::readBool(member("pressed"), root.key("pressed"))};
    }
    if (type == "flags") {
        requireOnly(object, {"type", "flags"}, root);
        // Limited to 0 through 0xFFFFFFFF even though the field is 64-bit.
        return FlagsMessage{std::uint64_t(json::readInt64(member("flags"), root.key("flags"), 0, 0xFFFFFFFF))};
    }
    if (type == "debugLine") {
        requireOnly(object, {"type", "line"}, root);
        return DebugLineMessage{boundedString(member("line"), root.key("line"), kMaxDebugLineBytes)};
    }
    if (type == "error") {
        requireOnly(object, {"type", "message"}, root);
        // Error texts use the same byte limit as debug lines.
        return ErrorMessage{boundedString(member("message"), root.key("message"), kMaxDebugLineBytes)};
    }
    // Any other type is refused.
    json::fail(json::DecodingError::Kind::dataCorrupted, root.key("type"), "Unknown message type.");
}

}  // namespace

std::string_view stopReasonName(StopReason reason) {
    auto index = std::size_t(reason);
    // An out-of-range value is written as the table's first name instead of reading past the
    // table.
    return index < std::size(kReasonNames) ? kReasonNames[index] : "none";
}

std::string_view keyNamesName(KeyNames keyNames) {
    auto index = std::size_t(keyNames);
    return index < std::size(kKeyNamesNames) ? kKeyNamesNames[index] : "off";
}

// Cuts text to at most maxBytes without splitting a UTF-8 character; the ellipsis comes on top of
// those bytes. Example: "aé" is 0x61, 0xC3, 0xA9. With maxBytes 2, text[2] is 0xA9, a continuation
// byte, so end backs up to 1 and the result is "a…".
std::string boundedText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = maxBytes;
    // Back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (std::uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

std::string encode(const Message& message) {
    auto text = json::dump(payloadOf(message));
    // An oversized payload is replaced by an error message, so the peer's FrameReader never sees a
    // length it would refuse; the peer logs the error instead.
    if (text.size() > kMaxPayloadBytes)
        text = json::dump(payloadOf(ErrorMessage{"message too long to send"}));
    return frame(text);
}

Decoded decodePayload(std::string_view payload) {
    Decoded result;
    try {
        result.message = decodeObject(json::parse(payload));
    } catch (const json::DecodingError& error) {
        // A decoding error yields no message and a text prefixed by the member path when there is
        // one. Other standard exceptions, such as JSON parse failures, give their what() text.
        result.error = error.path().empty() ? error.debugDescription() : error.path() + ": " + error.debugDescription();
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

FrameReader::FrameReader() { buffer_.reserve(4096); }

bool FrameReader::append(const char* data, std::size_t size) {
    // Once the stream is broken, more bytes are refused; next keeps reporting broken.
    if (!error_.empty()) return false;
    // Consumed frames are dropped before more arrive, so the buffer holds one frame at most
    // plus what came with it.
    if (consumed_ > 0) {
        // Compacting happens here rather than in next, so the payload view next returned stays
        // valid until more data is appended.
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(data, size);
    return true;
}

// Bytes still needed to finish the current frame: first the rest of the header, then the rest of
// the payload. The announced length is capped at kMaxPayloadBytes, so an oversized length never
// asks for more than that. Returns 0 when a frame is complete or the stream is broken. Example:
// with 5 bytes pending it answers kHeaderBytes minus 5.
std::size_t FrameReader::wanted() const {
    if (!error_.empty()) return 0;
    std::size_t available = pending();
    if (available < kHeaderBytes) return kHeaderBytes - available;
    const char* at = buffer_.data() + consumed_;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint32_t(std::uint8_t(at[4 + i])) << (8 * i);
    std::size_t whole = kHeaderBytes + std::min<std::size_t>(size, kMaxPayloadBytes);
    return whole > available ? whole - available : 0;
}

// Yields the next complete payload as a view into the buffer and moves consumed_ past it. The view
// is valid only until the next append.
FrameReader::Result FrameReader::next(std::string_view& payload) {
    if (!error_.empty()) return Result::broken;
    std::size_t available = buffer_.size() - consumed_;
    const char* at = buffer_.data() + consumed_;
    // The header is judged as soon as each byte of it is there, so garbage is refused at once.
    if (available >= 1 && at[0] != 'O') error_ = "not a frame of this protocol";
    else if (available >= 2 && at[1] != 'I') error_ = "not a frame of this protocol";
    else if (available >= 3 && std::uint8_t(at[2]) != kProtocolVersion)
        error_ = "protocol version " + std::to_string(std::uint8_t(at[2])) + " is not supported (this is version " +
                 std::to_string(kProtocolVersion) + ")";
    else if (available >= 4 && at[3] != 0) error_ = "not a frame of this protocol";
    if (!error_.empty()) return Result::broken;
    // A partial header that has passed the checks so far waits for more bytes.
    if (available < kHeaderBytes) return Result::needMore;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint32_t(std::uint8_t(at[4 + i])) << (8 * i);
    // An oversized length breaks the stream for good: error_ stays set, so every later append and
    // next refuses.
    if (size > kMaxPayloadBytes) {
        error_ = "message of " + std::to_string(size) + " bytes exceeds the limit of " +
                 std::to_string(kMaxPayloadBytes);
        return Result::broken;
    }
    // Example: a header announcing 300 bytes with only 200 payload bytes buffered returns needMore
    // and consumes nothing.
    if (available < kHeaderBytes + size) return Result::needMore;
    payload = std::string_view(at + kHeaderBytes, size);
    consumed_ += kHeaderBytes + size;
    return Result::frame;
}

}  // namespace orvane::inputservice
