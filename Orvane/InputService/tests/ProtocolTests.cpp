/*
 * Checks the service's wire protocol from end to end. Each message is turned into a frame by
 * encode, the bytes are fed to a FrameReader with append, and decodePayload rebuilds the message
 * from the payload that next() hands out. next() answers needMore, frame or broken, and wanted()
 * says how many bytes to read next. A broken stream stays broken, and decoding refuses fields that
 * are too long, out of range or not allowed.
 */
#include "Orvane/InputService/Protocol.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/HotkeyBinder.h"

#include <gtest/gtest.h>

namespace orvane::inputservice {
namespace {

// Feeds the frame one byte at a time. On a decode failure it returns an ErrorMessage, so the
// caller's std::get throws std::bad_variant_access, which the test reports as a failure, instead
// of dereferencing an empty optional.
Message roundTrip(const Message& message) {
    FrameReader reader;
    auto frame = encode(message);
    // Byte by byte: a frame is whole only once its last byte is in.
    std::string_view payload;
    // Stops one byte short: for an n-byte frame, each of the first n-1 appends must still leave
    // next() at needMore.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        reader.append(&frame[i], 1);
        EXPECT_EQ(reader.next(payload), FrameReader::Result::needMore) << i;
    }
    reader.append(&frame.back(), 1);
    EXPECT_EQ(reader.next(payload), FrameReader::Result::frame);
    auto decoded = decodePayload(payload);
    EXPECT_TRUE(decoded.message) << decoded.error;
    return decoded.message.value_or(Message{ErrorMessage{}});
}

TEST(ProtocolTest, EveryMessageReadsBackAsSent) {
    // debugLoggingEnabled and dualRoleThresholdMs are set by hand. The equality check below
    // compares the whole configuration, these two fields included.
    auto configuration = RemapEngineConfiguration::from(RemapConfiguration::defaultConfiguration().normalized());
    configuration.debugLoggingEnabled = true;
    configuration.dualRoleThresholdMs = 250;
    auto back = roundTrip(ConfigurationMessage{configuration});
    EXPECT_EQ(std::get<ConfigurationMessage>(back).configuration, configuration);

    EXPECT_TRUE(std::get<RunMessage>(roundTrip(RunMessage{true})).run);
    EXPECT_EQ(std::get<FrontmostMessage>(roundTrip(FrontmostMessage{"org.example.app"})).bundleIdentifier,
              "org.example.app");
    // A message with no bundle identifier reads back with none, not with an empty one.
    EXPECT_FALSE(std::get<FrontmostMessage>(roundTrip(FrontmostMessage{})).bundleIdentifier);
    std::vector<WatchedHotkey> hotkeys{{1, 40, 0x1200}, {2, 122, 0}};
    EXPECT_EQ(std::get<HotkeysMessage>(roundTrip(HotkeysMessage{hotkeys})).hotkeys, hotkeys);
    EXPECT_TRUE(std::get<HotkeysMessage>(roundTrip(HotkeysMessage{hotkeys, true})).rightAltIsAlt);
    EXPECT_TRUE(std::get<WatchFlagsMessage>(roundTrip(WatchFlagsMessage{true})).watch);
    // Every field is given a value, including a stop reason and a list of two names. The single
    // equality check therefore covers each field's encoding.
    StatusMessage status{.admitted = true,
                         .controlling = false,
                         .controllerPid = 4321,
                         .controllerStartTime = 987654321,
                         .debugLogging = true,
                         .keyNames = KeyNames::refused,
                         .running = true,
                         .reason = StopReason::grabRefused,
                         .keyboards = 3,
                         .capsLock = true,
                         .keyboardsNotRemapped = {"Desk Keyboard", "Pad"}};
    EXPECT_EQ(std::get<StatusMessage>(roundTrip(status)), status);
    EXPECT_TRUE(std::holds_alternative<ControlMessage>(roundTrip(ControlMessage{})));
    auto hotkey = std::get<HotkeyMessage>(roundTrip(HotkeyMessage{9, true}));
    EXPECT_EQ(hotkey.id, 9u);
    EXPECT_TRUE(hotkey.pressed);
    EXPECT_EQ(std::get<FlagsMessage>(roundTrip(FlagsMessage{0x800000})).flags, 0x800000u);
    EXPECT_EQ(std::get<DebugLineMessage>(roundTrip(DebugLineMessage{"keyDown h"})).line, "keyDown h");
}

TEST(ProtocolTest, TwoFramesInOneReadComeOutOneAtATime) {
    FrameReader reader;
    // Two frames arrive in one append. Each call to next() takes out only the first whole frame
    // left, and once both are taken it answers needMore.
    auto bytes = encode(RunMessage{true}) + encode(RunMessage{false});
    reader.append(bytes.data(), bytes.size());
    std::string_view payload;
    ASSERT_EQ(reader.next(payload), FrameReader::Result::frame);
    EXPECT_TRUE(std::get<RunMessage>(*decodePayload(payload).message).run);
    ASSERT_EQ(reader.next(payload), FrameReader::Result::frame);
    EXPECT_FALSE(std::get<RunMessage>(*decodePayload(payload).message).run);
    EXPECT_EQ(reader.next(payload), FrameReader::Result::needMore);
}

struct BrokenHeader {
    const char* name;
    std::string bytes;
    const char* says;
};

TEST(ProtocolTest, ABrokenHeaderBreaksTheStreamForGood) {
    // Each case gives header bytes and a fragment that error() must contain once the reader marks
    // the stream broken.
    const BrokenHeader cases[] = {
        {"garbage", "hello", "not a frame"},
        {"wrong version", std::string{'O', 'I', 9, 0}, "version 9"},
        {"reserved byte", std::string{'O', 'I', char(kProtocolVersion), 1}, "not a frame"},
        {"too long", std::string{'O', 'I', char(kProtocolVersion), 0, 0, 0, 0x10, 0}, "exceeds the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        reader.append(c.bytes.data(), c.bytes.size());
        std::string_view payload;
        EXPECT_EQ(reader.next(payload), FrameReader::Result::broken);
        EXPECT_NE(reader.error().find(c.says), std::string::npos) << reader.error();
        // After a broken header, even a valid frame is refused: append returns false and next()
        // keeps answering broken, so the stream never starts over.
        auto good = encode(RunMessage{true});
        EXPECT_FALSE(reader.append(good.data(), good.size()));
        EXPECT_EQ(reader.next(payload), FrameReader::Result::broken);
    }
}

TEST(ProtocolTest, OverlongFieldsAreRefused) {
    // One byte over kMaxBundleIdentifierBytes is enough to refuse the message, and the error names
    // the field.
    std::string longIdentifier(kMaxBundleIdentifierBytes + 1, 'a');
    auto decoded = decodePayload(R"({"type":"frontmost","bundleIdentifier":")" + longIdentifier + "\"}");
    EXPECT_FALSE(decoded.message);
    EXPECT_NE(decoded.error.find("bundleIdentifier"), std::string::npos) << decoded.error;
    decoded = decodePayload(R"({"type":"hotkeys","hotkeys":[{"id":-1,"keyCode":1,"modifiers":0}]})");
    EXPECT_FALSE(decoded.message);
    // A keyCode of 70000 is above 65535 and is refused, as the negative id above is.
    decoded = decodePayload(R"({"type":"hotkeys","hotkeys":[{"id":1,"keyCode":70000,"modifiers":0}]})");
    EXPECT_FALSE(decoded.message);

    // The encoded status, with its header stripped by substr(kHeaderBytes), must fail to decode.
    // One case has a name one byte too long, the other has kMaxNamedKeyboards + 1 names.
    StatusMessage status{.running = true, .keyboardsNotRemapped = {std::string(kMaxKeyboardNameBytes + 1, 'k')}};
    EXPECT_FALSE(decodePayload(encode(status).substr(kHeaderBytes)).message);
    status.keyboardsNotRemapped.assign(kMaxNamedKeyboards + 1, "Pad");
    EXPECT_FALSE(decodePayload(encode(status).substr(kHeaderBytes)).message);
}

// A hotkey is watchable only if it cannot type text. A plain or shifted letter and Return are
// refused. A letter with Control, Alt or Super is accepted, and so is a function key, even with
// Shift. An unknown key code is refused.
TEST(ProtocolTest, OnlyHotKeysThatCannotSpellTextAreWatched) {
    namespace mods = platform::hotkeymods;
    const struct {
        const char* what;
        std::uint16_t key;
        std::uint32_t modifiers;
        bool watchable;
    } cases[] = {
        {"a letter", 40, 0, false},
        {"a capital", 40, mods::shift, false},
        {"Return", 36, 0, false},
        {"Ctrl+K", 40, mods::control, true},
        {"Alt+Shift+K", 40, mods::option | mods::shift, true},
        {"Super+K", 40, mods::command, true},
        {"F1", 122, 0, true},
        {"Shift+F20", 90, mods::shift, true},
        {"no such key", 0xFFFF, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hotkeykit::watchableHotkey(c.key, c.modifiers), c.watchable);
        // With one hotkey in the message, decoding succeeds exactly when watchableHotkey accepts
        // it.
        auto decoded = decodePayload(R"({"type":"hotkeys","hotkeys":[{"id":1,"keyCode":)" + std::to_string(c.key) +
                                     R"(,"modifiers":)" + std::to_string(c.modifiers) + R"(}],"rightAltIsAlt":false})");
        EXPECT_EQ(decoded.message.has_value(), c.watchable) << decoded.error;
    }
}

TEST(ProtocolTest, BoundedTextCutsOnACharacterBoundary) {
    EXPECT_EQ(boundedText("short", 10), "short");
    // The default limit is kMaxErrorBytes. A cut string gets "…" added after the limit, so 500 x's
    // come back as the limit plus the ellipsis's bytes.
    EXPECT_EQ(boundedText(std::string(500, 'x')).size(), kMaxErrorBytes + std::string("…").size());
    // "é" is two bytes: a cut through it drops the whole character.
    EXPECT_EQ(boundedText("aé", 2), "a…");
}

// wanted() asks first for a whole header, then for exactly the payload's length, then for a header
// again. A caller that reads only wanted() bytes never takes bytes of the next frame.
TEST(ProtocolTest, TheReaderWantsNoByteBeyondTheFrame) {
    FrameReader reader;
    EXPECT_EQ(reader.wanted(), kHeaderBytes);
    auto frame = encode(RunMessage{true});
    reader.append(frame.data(), 3);
    EXPECT_EQ(reader.wanted(), kHeaderBytes - 3);
    reader.append(frame.data() + 3, kHeaderBytes - 3);
    std::string_view payload;
    // Even with the whole header in, next() answers needMore until the payload has arrived.
    EXPECT_EQ(reader.next(payload), FrameReader::Result::needMore);
    EXPECT_TRUE(reader.headerComplete());
    EXPECT_EQ(reader.wanted(), frame.size() - kHeaderBytes);
    reader.append(frame.data() + kHeaderBytes, frame.size() - kHeaderBytes);
    EXPECT_EQ(reader.next(payload), FrameReader::Result::frame);
    EXPECT_EQ(reader.wanted(), kHeaderBytes);
}

}  // namespace
}  // namespace orvane::inputservice
