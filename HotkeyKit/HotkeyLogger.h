#pragma once

// The single logging channel of the hotkey library: each passing call becomes one compact
// JSON line with sorted keys, written to the unified log and then handed to an optional sink.

#include "Platform/Clock.h"
#include "Platform/Json.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hotkeykit {

// Declared order is the order of verbosity: off 0 ... trace 5.
enum class HotkeyLogLevel { off, error, warning, info, debug, trace };

std::span<const HotkeyLogLevel> allHotkeyLogLevels();
std::string_view rawValue(HotkeyLogLevel level);
// Exactly one of the raw values, case-sensitive.
std::optional<HotkeyLogLevel> hotkeyLogLevelFromRaw(std::string_view raw);
constexpr int ordinal(HotkeyLogLevel level) { return static_cast<int>(level); }

// The raw value is also the unified-logging category.
enum class HotkeyLogCategory { general, keyEvent, registration, conflict, system, error, ui, monitor };

std::string_view rawValue(HotkeyLogCategory category);
std::optional<HotkeyLogCategory> hotkeyLogCategoryFromRaw(std::string_view raw);

// Raw-value strings; an unknown string is dataCorrupted.
platform::json::Json encodeHotkeyLogLevel(HotkeyLogLevel level);
HotkeyLogLevel decodeHotkeyLogLevel(const platform::json::Json& value, const platform::json::Path& path);
platform::json::Json encodeHotkeyLogCategory(HotkeyLogCategory category);
HotkeyLogCategory decodeHotkeyLogCategory(const platform::json::Json& value, const platform::json::Path& path);

inline constexpr std::string_view kLogEnabledVariable = "HOTKEYKIT_LOG_ENABLED";
inline constexpr std::string_view kLogLevelVariable = "HOTKEYKIT_LOG_LEVEL";

struct HotkeyLoggingConfiguration {
    bool isEnabled = false;
    // A ceiling on verbosity: with info, error, warning and info pass.
    HotkeyLogLevel minimumLevel = HotkeyLogLevel::info;

    // From HOTKEYKIT_LOG_ENABLED and HOTKEYKIT_LOG_LEVEL. Any level but "off" enables logging,
    // whatever the enable flag says; unknown values mean "not forced on" and info.
    static HotkeyLoggingConfiguration fromEnvironment(const std::map<std::string, std::string>& environment);
    static HotkeyLoggingConfiguration fromEnvironment(const platform::ProcessEnvironment& environment);

    bool shouldLog(HotkeyLogLevel level) const;

    friend bool operator==(const HotkeyLoggingConfiguration&, const HotkeyLoggingConfiguration&) = default;
};

using LogMetadata = std::map<std::string, std::string>;
// Receives each emitted line, on the logging thread.
using LogSink = std::function<void(const std::string& line)>;

platform::LogLevel unifiedLogLevel(HotkeyLogLevel level);

// A handle: copies share one state, so a change through any copy is seen by all.
class HotkeyLogger {
public:
    static constexpr std::string_view kSubsystem = "com.vondrel.hotkey-kit";

    HotkeyLogger(std::shared_ptr<platform::UnifiedLog> log, std::shared_ptr<const platform::Clock> clock,
                 HotkeyLoggingConfiguration configuration, std::string subsystem = std::string(kSubsystem));

    // The process-wide logger, created on first use from the process environment of that
    // moment, writing to the host log with the system clock.
    static HotkeyLogger& shared();
    // For tests: replaces the shared logger's contents (or, with nothing, makes the next
    // shared() read the environment afresh). Call only while nothing else logs.
    static void resetShared(std::optional<HotkeyLogger> replacement = std::nullopt);

    // Never fails. Dropped calls cost one lock round trip and one comparison.
    void log(HotkeyLogLevel level, HotkeyLogCategory category, std::string_view message,
             const LogMetadata& metadata = {}) const;
    void updateConfiguration(HotkeyLoggingConfiguration configuration) const;
    // An empty function removes the sink.
    void setSink(LogSink sink) const;

    HotkeyLoggingConfiguration configuration() const;
    const std::string& subsystem() const { return subsystem_; }

    // The record line for a call at a given moment; public so that its exact form can be
    // checked without a logger.
    static std::string recordLine(std::string_view subsystem, HotkeyLogLevel level, HotkeyLogCategory category,
                                  std::string_view message, const LogMetadata& metadata, std::int64_t wallNanos);

private:
    struct State {
        mutable std::mutex mutex;
        HotkeyLoggingConfiguration configuration;
        std::shared_ptr<const LogSink> sink;
    };

    std::string subsystem_;
    std::shared_ptr<State> state_;
    std::shared_ptr<platform::UnifiedLog> log_;
    std::shared_ptr<const platform::Clock> clock_;
};

}  // namespace hotkeykit
