#pragma once

// The library's published defaults: small configuration records with ready-made presets, so
// that a client can state its choices in one place. Nothing in the library consults them.

#include "HotkeyKit/HotkeyLogger.h"

#include <cstdint>
#include <optional>

namespace hotkeykit {

struct HotkeyConfig {
    bool checkConflicts = true;
    bool validateHotkeys = true;
    bool autoRecover = true;
    // Seconds between runs of a repeat hotkey when none is given.
    double defaultRepeatInterval = 0.1;
    bool enableDebugLogging = false;
    HotkeyLoggingConfiguration logging;
    bool showPermissionDialogs = true;

    // Without `logging`: enabled at debug when debug logging is on, off otherwise.
    HotkeyConfig(bool checkConflicts, bool validateHotkeys, bool autoRecover, double defaultRepeatInterval,
                 bool enableDebugLogging, std::optional<HotkeyLoggingConfiguration> logging,
                 bool showPermissionDialogs);

    static const HotkeyConfig& standard();
    static const HotkeyConfig& minimal();
    static const HotkeyConfig& debugging();

    friend bool operator==(const HotkeyConfig&, const HotkeyConfig&) = default;
};

struct ValidationConfig {
    bool requireModifiers = true;
    bool checkSystemConflicts = true;
    bool checkApplicationConflicts = true;
    bool allowModifierKeys = false;

    static constexpr ValidationConfig standard() { return {true, true, true, false}; }
    static constexpr ValidationConfig permissive() { return {false, true, true, true}; }
    // The same values as standard.
    static constexpr ValidationConfig strict() { return {true, true, true, false}; }

    friend bool operator==(const ValidationConfig&, const ValidationConfig&) = default;
};

struct ConflictConfig {
    bool systemConflictsBlocking = true;
    bool applicationConflictsBlocking = false;
    bool showWarnings = true;
    bool suggestAlternatives = true;

    static constexpr ConflictConfig standard() { return {true, false, true, true}; }
    static constexpr ConflictConfig permissive() { return {false, false, false, true}; }
    static constexpr ConflictConfig strict() { return {true, true, true, true}; }

    friend bool operator==(const ConflictConfig&, const ConflictConfig&) = default;
};

struct TimerConfig {
    double eventTapRecoveryCheckInterval = 0.5;  // seconds
    double recordingAutoCancelTimeout = 30.0;    // seconds

    static constexpr TimerConfig standard() { return {0.5, 30.0}; }

    friend bool operator==(const TimerConfig&, const TimerConfig&) = default;
};

struct UIConfig {
    // Lengths in points.
    struct RecorderButtonPadding {
        double horizontal = 12;
        double vertical = 8;
        static constexpr RecorderButtonPadding standard() { return {12, 8}; }
        friend bool operator==(const RecorderButtonPadding&, const RecorderButtonPadding&) = default;
    };
    // Opacities from 0 to 1.
    struct OpacityConfig {
        double hover = 0.8;
        double secondary = 0.6;
        double disabled = 0.3;
        static constexpr OpacityConfig standard() { return {0.8, 0.6, 0.3}; }
        friend bool operator==(const OpacityConfig&, const OpacityConfig&) = default;
    };
    struct LineWidthConfig {
        double active = 2;
        double inactive = 1;
        static constexpr LineWidthConfig standard() { return {2, 1}; }
        friend bool operator==(const LineWidthConfig&, const LineWidthConfig&) = default;
    };

    RecorderButtonPadding recorderButtonPadding;
    OpacityConfig opacity;
    LineWidthConfig lineWidth;
    double animationDuration = 0.25;  // seconds
    double cornerRadius = 6;          // points

    static const UIConfig& standard();

    friend bool operator==(const UIConfig&, const UIConfig&) = default;
};

// The timestamp and window number of mock keyboard events.
struct EventConfig {
    double mockTimestamp = 0.0;
    std::int64_t mockWindowNumber = 0;

    static constexpr EventConfig standard() { return {0.0, 0}; }

    friend bool operator==(const EventConfig&, const EventConfig&) = default;
};

}  // namespace hotkeykit
