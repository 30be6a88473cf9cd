/*
 * Posts the host's tagged key events and writes the engine's messages. postKey creates a keyboard
 * event through the session, sets its flags, tag and repeat bit, and posts it. While debug logging
 * is on, the cold postKeyLogged does the same and adds a line about the post or its failure.
 * debugLog writes only to the private sink and announces that file once in the unified log;
 * writeAlways writes to both logs. flagsDescription and eventTypeName give the short text the
 * messages use.
 */
#include "Orvane/Engine/RemapProcessorHost.h"

#include <string>

namespace orvane {

namespace {

// Gives the literal words used after down= in the posting messages.
const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace


void RemapProcessorHost::postKey(hotkeykit::KeyCode key, bool keyDown, EventFlags flags, bool autorepeat) {
    // Without messages nothing but the flags and the repeat bit is needed after creating the
    // event, so the common path keeps few registers.
    if (debugLoggingEnabled()) return postKeyLogged(key, keyDown, flags, autorepeat);
    // A null event ends the post silently on this path; nothing reaches the session.
    auto event = services_.session.createKeyboardEvent(hotkeykit::rawValue(key), keyDown);
    if (!event) return;
    event->flags = flags;
    // The tag marks the event as one the engine posted, which the harness reports as posted rather
    // than physical.
    event->sourceUserData = kSyntheticEventTag;
    event->autorepeat = autorepeat;
    services_.session.post(*event);
}

// Repeats postKey's steps exactly, so turning logging on never changes what is posted; it only
// adds one line afterwards.
void RemapProcessorHost::postKeyLogged(hotkeykit::KeyCode key, bool keyDown, EventFlags flags, bool autorepeat) {
    auto event = services_.session.createKeyboardEvent(hotkeykit::rawValue(key), keyDown);
    if (!event) {
        logPostFailure(key, keyDown);
        return;
    }
    event->flags = flags;
    event->sourceUserData = kSyntheticEventTag;
    event->autorepeat = autorepeat;
    services_.session.post(*event);
    logPosted(key, keyDown, flags);
}

void RemapProcessorHost::logPostFailure(hotkeykit::KeyCode key, bool keyDown) {
    debugLog("failed to create synthetic event key=" + std::string(hotkeykit::name(key)) + " down=" + boolText(keyDown));
}

void RemapProcessorHost::logPosted(hotkeykit::KeyCode key, bool keyDown, EventFlags flags) {
    debugLog("posted synthetic key=" + std::string(hotkeykit::name(key)) + " down=" + boolText(keyDown) +
             " flags=" + flagsDescription(flags));
}

void RemapProcessorHost::recordReplacement(std::uint16_t keyCode, SyntheticKeyOutput output) {
    // Sets both fields of this key code's entry, so any earlier decision for the same code is
    // overwritten.
    auto& decision = decisions_[keyCode];
    decision.kind = KeyDecisionKind::replaced;
    decision.replacement = output;
}

void RemapProcessorHost::debugLog(std::string_view message) {
    if (!debugLoggingEnabled()) return;
    // The announcement waits for the first message that is actually written; debugLogAnnounced_ is
    // only ever set to true here.
    if (!debugLogAnnounced_) announceDebugLog();
    services_.debugLogSink.write(std::string(message));
}

void RemapProcessorHost::announceDebugLog() {
    debugLogAnnounced_ = true;
    // An empty path is the sink's sign that it has no file.
    const auto& path = services_.debugLogSink.filePath();
    services_.log.write(std::string(kLogSubsystem), std::string(kLogCategory), platform::LogLevel::defaultLevel,
                        path.empty() ? "debug logging is on, but no private file could be made for it; its lines are dropped"
                                     : "debug logging is on; its lines go only to " + path);
}

// Ignores the debug-logging switch and skips the announcement; the text is built once, given to
// the unified log, then moved into the sink.
void RemapProcessorHost::writeAlways(std::string_view message, platform::LogLevel level) {
    std::string text(message);
    services_.log.write(std::string(kLogSubsystem), std::string(kLogCategory), level, text);
    services_.debugLogSink.write(std::move(text));
}

std::string RemapProcessorHost::flagsDescription(EventFlags value) {
    struct Word {
        EventFlags flag;
        const char* text;
    };
    // The table, not the bit order, fixes the word order: command|shift gives "cmd+shift".
    static constexpr Word kWords[] = {{eventflags::command, "cmd"}, {eventflags::control, "ctrl"}, {eventflags::option, "opt"},
                                      {eventflags::shift, "shift"},  {eventflags::capsLock, "caps"}, {eventflags::function, "fn"}};
    std::string text;
    for (const auto& word : kWords) {
        // Bits not in the table are ignored, so flags holding only such bits read "none".
        if ((value & word.flag) == 0) continue;
        if (!text.empty()) text += '+';
        text += word.text;
    }
    return text.empty() ? "none" : text;
}

std::string RemapProcessorHost::eventTypeName(KeyEventType type) {
    switch (type) {
        case KeyEventType::keyDown: return "keyDown";
        case KeyEventType::keyUp: return "keyUp";
        case KeyEventType::flagsChanged: return "flagsChanged";
        case KeyEventType::tapDisabledByTimeout: return "tapDisabledByTimeout";
        case KeyEventType::tapDisabledByUserInput: return "tapDisabledByUserInput";
    }
    // Any value without a case above gets its raw number, for example a raw value of 7 gives
    // "other(7)".
    return "other(" + std::to_string(static_cast<std::uint32_t>(type)) + ")";
}

}  // namespace orvane
