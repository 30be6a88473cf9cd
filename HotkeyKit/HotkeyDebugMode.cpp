/*
 * Drives the process-wide debug mode. enable and disable change the mode's configuration and push
 * its on switch, level and sink into the logger. log filters each record through passes before
 * installing the mode's sink and writing. Categories are named by index into a fixed name table.
 */
#include "HotkeyKit/HotkeyDebugMode.h"

#include <array>

namespace hotkeykit {

namespace {

// The order must match HotkeyDebugCategory's enumerators, because rawValue indexes this array by
// the enum's value.
constexpr std::array<std::string_view, 6> kDebugCategoryNames{"General", "KeyEvent", "Registration",
                                                              "Conflict", "System",   "Error"};

bool isVerbose(HotkeyLogLevel level) { return level == HotkeyLogLevel::debug || level == HotkeyLogLevel::trace; }

}  // namespace

std::string_view rawValue(HotkeyDebugCategory category) { return kDebugCategoryNames[std::size_t(category)]; }

std::optional<HotkeyDebugCategory> hotkeyDebugCategoryFromRaw(std::string_view raw) {
    // The match is exact and case-sensitive: "KeyEvent" gives keyEvent, while "keyevent" gives
    // nullopt.
    for (std::size_t i = 0; i < kDebugCategoryNames.size(); ++i)
        if (kDebugCategoryNames[i] == raw) return HotkeyDebugCategory(i);
    return std::nullopt;
}

HotkeyDebugMode& HotkeyDebugMode::shared() {
    static HotkeyDebugMode mode(HotkeyLogger::shared());
    return mode;
}

void HotkeyDebugMode::enable(std::optional<HotkeyDebugConfiguration> configuration) {
    current_ = configuration ? std::move(*configuration) : HotkeyDebugConfiguration::verbose();
    // The mode is forced on even when the given configuration says disabled, so it always ends up
    // enabled.
    current_.isEnabled = true;
    logger_.updateConfiguration({current_.isEnabled, current_.minimumLevel});
    logger_.setSink(current_.logger);
    if (current_.isEnabled && isVerbose(current_.minimumLevel)) {
        logger_.setSink(current_.logger);
        logger_.log(HotkeyLogLevel::debug, HotkeyLogCategory::general, "Debug mode enabled");
    }
}

void HotkeyDebugMode::disable() {
    // The closing record is written before the mode and logger are switched off, so it can still
    // reach the sink.
    if (current_.isEnabled && isVerbose(current_.minimumLevel)) {
        logger_.setSink(current_.logger);
        logger_.log(HotkeyLogLevel::debug, HotkeyLogCategory::general, "Debug mode disabled");
    }
    current_.isEnabled = false;
    logger_.updateConfiguration({false, current_.minimumLevel});
    logger_.setSink(current_.logger);
}

void HotkeyDebugMode::configureLogging(HotkeyLoggingConfiguration configuration) {
    logger_.updateConfiguration(configuration);
}

bool HotkeyDebugMode::passes(HotkeyLogLevel level, DebugRecordKind kind) const {
    // A record whose level ordinal is above the ceiling's ordinal is dropped. Lifecycle records
    // need no further switch after that.
    if (!current_.isEnabled || ordinal(level) > ordinal(current_.minimumLevel)) return false;
    switch (kind) {
        case DebugRecordKind::registration: return current_.logRegistrationEvents;
        case DebugRecordKind::keyEvent: return current_.logAllKeyEvents;
        case DebugRecordKind::lifecycle: return true;
    }
    return false;
}

void HotkeyDebugMode::log(HotkeyLogLevel level, HotkeyLogCategory category, DebugRecordKind kind,
                          std::string_view message, const LogMetadata& metadata) {
    if (!passes(level, kind)) return;
    // The sink is reinstalled on every write, so changes made through current() reach the logger.
    logger_.setSink(current_.logger);
    logger_.log(level, category, message, metadata);
}

}  // namespace hotkeykit
