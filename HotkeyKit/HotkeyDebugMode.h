#pragma once

// The switchable debug mode: whether the hotkey manager writes its own diagnostic records,
// how verbose they are and which sink receives them. Used on the main thread only.

#include "HotkeyKit/HotkeyLogger.h"

#include <optional>
#include <string>
#include <string_view>

namespace hotkeykit {

struct HotkeyDebugConfiguration {
    bool isEnabled = false;
    // Installed as the shared logger's sink before each gated record; empty for none.
    LogSink logger;
    // A ceiling on the verbosity of the manager's records.
    HotkeyLogLevel minimumLevel = HotkeyLogLevel::debug;
    bool logAllKeyEvents = false;
    bool logRegistrationEvents = true;
    // Kept and copied; no record consults it.
    bool logConflicts = true;

    static HotkeyDebugConfiguration verbose() { return {true, {}, HotkeyLogLevel::trace, true, true, true}; }
};

// Not used by any record; kept for callers that label their own output.
enum class HotkeyDebugCategory { general, keyEvent, registration, conflict, system, error };

std::string_view rawValue(HotkeyDebugCategory category);  // "General", "KeyEvent", ...
std::optional<HotkeyDebugCategory> hotkeyDebugCategoryFromRaw(std::string_view raw);

// Which switch of the configuration a record passes besides the master switch and level.
enum class DebugRecordKind {
    registration,  // registration and unregistration: logRegistrationEvents
    keyEvent,      // hotkey and Fn events, simulated triggers: logAllKeyEvents
    lifecycle,     // monitoring started or stopped, debug mode switched: no switch
};

class HotkeyDebugMode {
public:
    // Keeps a reference to the logger: it must outlive the mode.
    explicit HotkeyDebugMode(HotkeyLogger& logger) : logger_(logger) {}

    // The process-wide mode over HotkeyLogger::shared(); off at launch.
    static HotkeyDebugMode& shared();

    // HotkeyDebugConfiguration.current: read and assigned whole or field by field.
    HotkeyDebugConfiguration& current() { return current_; }
    const HotkeyDebugConfiguration& current() const { return current_; }
    // Back to the no-argument configuration (mode off); the logger is left as it is.
    void resetCurrent() { current_ = HotkeyDebugConfiguration{}; }

    // Switches the mode on with the given configuration (verbose when none), even one that
    // says it is disabled, and puts the logger in step.
    void enable(std::optional<HotkeyDebugConfiguration> configuration = std::nullopt);
    // Switches the mode off and turns the whole logger off, keeping the threshold and sink.
    void disable();
    // Hands a configuration to the logger; the mode and the sink stay as they are.
    void configureLogging(HotkeyLoggingConfiguration configuration);

    // The gate: mode on, level within the mode's ceiling and the kind's switch on.
    bool passes(HotkeyLogLevel level, DebugRecordKind kind) const;
    // Writes through the logger when the gate passes, installing the mode's sink first.
    void log(HotkeyLogLevel level, HotkeyLogCategory category, DebugRecordKind kind, std::string_view message,
             const LogMetadata& metadata = {});

    HotkeyLogger& logger() { return logger_; }

private:
    HotkeyLogger& logger_;
    HotkeyDebugConfiguration current_;
};

}  // namespace hotkeykit
