#pragma once

// What the app and the input service say to each other over their stream socket. Every
// message is one frame: an 8-byte header ('O', 'I', the protocol version, 0, and the payload's
// length as 32 bits little-endian) and a JSON object of at most kMaxPayloadBytes. A frame
// whose header is wrong cannot be resynchronised from, so the reader stops there; a frame
// whose payload is wrong is refused on its own and changes nothing.

#include "Orvane/Engine/RemapEngineConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::inputservice {

inline constexpr std::uint8_t kProtocolVersion = 3;
inline constexpr std::size_t kHeaderBytes = 8;
inline constexpr std::size_t kMaxPayloadBytes = 256 * 1024;
inline constexpr std::size_t kMaxWatchedHotkeys = 64;
inline constexpr std::size_t kMaxBundleIdentifierBytes = 1024;
inline constexpr std::size_t kMaxDebugLineBytes = 4096;
inline constexpr std::size_t kMaxNamedKeyboards = 32;
inline constexpr std::size_t kMaxKeyboardNameBytes = 256;
inline constexpr std::size_t kMaxKeyboardDescriptionBytes = 512;
// A refusal repeats at most this much of anything, what the peer sent included.
inline constexpr std::size_t kMaxErrorBytes = 160;

// ---- App to service ----

// Asks to control the service. Of the seat user's connections the first to ask controls it
// until it closes; only the controller may send what follows, and only it hears keys.
struct ControlMessage {
    friend bool operator==(const ControlMessage&, const ControlMessage&) = default;
};

// The whole remap configuration, debug logging included.
struct ConfigurationMessage {
    RemapEngineConfiguration configuration;
};
// Whether the app wants the engine running.
struct RunMessage {
    bool run = false;
};
struct FrontmostMessage {
    std::optional<std::string> bundleIdentifier;
};
struct WatchedHotkey {
    std::uint32_t id = 0;
    std::uint16_t keyCode = 0;     // virtual key code
    std::uint32_t modifiers = 0;  // hotkeymods bits
    friend bool operator==(const WatchedHotkey&, const WatchedHotkey&) = default;
};
// The whole set of hot keys to report, replacing the last one. Every one must be watchable.
struct HotkeysMessage {
    std::vector<WatchedHotkey> hotkeys;
    // The current layout's Right Alt is Alt (US English), not AltGr. Otherwise Right Alt is
    // never Alt to a hot key: with it held no hot key fires, since AltGr+Q may type "@".
    bool rightAltIsAlt = false;
};
// Whether the Fn key's changes are reported. Only Fn: where Shift or AltGr went down says
// where a password's capitals are.
struct WatchFlagsMessage {
    bool watch = false;
};

// ---- Service to app ----

// Why the engine is not running, or not on every keyboard.
enum class StopReason : std::uint8_t {
    none,             // it runs
    notRequested,     // the app has not asked it to run
    inactiveSession,  // the peer is not the user of the seat's active session
    noKeyboards,      // no keyboard can be read
    grabRefused,      // it runs, but a keyboard could not be taken: another program (another
                      // remapper) holds it
    noVirtualKeyboard,
};
std::string_view stopReasonName(StopReason reason);

// Whether the controller's debug lines may name the keys typed. The user says so to the
// desktop's authority (polkit), never through a connection; until then debug logging is off.
enum class KeyNames : std::uint8_t {
    off,      // debug logging is not wanted
    asking,   // wanted; the user has been asked
    refused,  // wanted, and the user said no (or could not be asked): debug logging stays off
    allowed,  // debug lines are on
};
std::string_view keyNamesName(KeyNames keyNames);

struct StatusMessage {
    bool admitted = false;     // this peer's user holds the seat's active session
    bool controlling = false;  // this connection controls the service
    std::uint32_t controllerPid = 0;  // the controlling connection's process; 0 when none
    // When that process started (clock ticks after boot, as /proc/<pid>/stat says), so that its
    // id is not taken for a later process's; 0 when unknown.
    std::uint64_t controllerStartTime = 0;
    bool debugLogging = false;        // the controller's debug lines are on
    KeyNames keyNames = KeyNames::off;  // told to the controller only
    bool running = false;
    StopReason reason = StopReason::notRequested;
    std::uint32_t keyboards = 0;  // keyboards the service can read
    bool capsLock = false;  // told to the controller only
    // While it runs: the keyboards another program holds, by device name (the first
    // kMaxNamedKeyboards, each cut to kMaxKeyboardNameBytes).
    std::vector<std::string> keyboardsNotRemapped;
    // While it runs: the keyboards left alone by choice, each with why ("<name>: has a pointer
    // on the same device, so its keys are not remapped"); as many and as long as above, twice.
    std::vector<std::string> keyboardsLeftAlone;
    friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};
struct HotkeyMessage {
    std::uint32_t id = 0;
    bool pressed = false;
};
struct FlagsMessage {
    std::uint64_t flags = 0;
};
struct DebugLineMessage {
    std::string line;
};
// A refusal of what the peer sent, in words for a log.
struct ErrorMessage {
    std::string message;
};

using Message = std::variant<ControlMessage, ConfigurationMessage, RunMessage, FrontmostMessage, HotkeysMessage, WatchFlagsMessage,
                             StatusMessage, HotkeyMessage, FlagsMessage, DebugLineMessage, ErrorMessage>;

// The frame for one message; the payload is cut to fit nowhere: a message that would exceed
// the limit is a programming error and encodes as an error message instead.
std::string encode(const Message& message);

// A payload read back: the message, or why it was refused.
struct Decoded {
    std::optional<Message> message;
    std::string error;
};
Decoded decodePayload(std::string_view payload);

// `text` cut to at most `maxBytes` on a UTF-8 character boundary.
std::string boundedText(std::string_view text, std::size_t maxBytes = kMaxErrorBytes);

// Splits a byte stream into frame payloads. Holds at most one frame.
class FrameReader {
public:
    enum class Result { frame, needMore, broken };

    FrameReader();
    // Appends received bytes. Returns false when the stream is already broken.
    bool append(const char* data, std::size_t size);
    // The next whole frame's payload (valid until the next call), or needMore, or broken with
    // error() saying why. Once broken it stays so.
    Result next(std::string_view& payload);
    const std::string& error() const { return error_; }
    // Bytes of an unfinished frame.
    std::size_t pending() const { return buffer_.size() - consumed_; }
    // Whether the unfinished frame's header is in and sound.
    bool headerComplete() const { return error_.empty() && pending() >= kHeaderBytes; }
    // How many bytes would finish the unfinished frame's header, or else its payload; reading
    // no more than this keeps a second frame in the socket, not here.
    std::size_t wanted() const;

private:
    std::string buffer_;
    std::size_t consumed_ = 0;
    std::string error_;
};

}  // namespace orvane::inputservice
