/*
 * Implements the library's logging: level and category names and their JSON encoding,
 * configuration read from two environment variables, and the logger itself. A log call copies the
 * configuration and sink under the shared mutex, builds one JSON line outside the lock, writes it
 * to the unified log under the category's raw name and then hands it to the sink. Lines are built
 * by hand so the key order and escaping stay fixed. The shared logger is a function-local static
 * built from the host log, the system clock and the process environment.
 */
#include "HotkeyKit/HotkeyLogger.h"

#include "Platform/Date.h"
#include "Platform/Text.h"

#include <array>

namespace hotkeykit {

namespace json = platform::json;

namespace {

// kLevels and kLevelNames are parallel arrays in enum declaration order, and rawValue indexes
// kLevelNames by the enum's integer value, so a new level must go into both at the same position.
constexpr std::array<HotkeyLogLevel, 6> kLevels{HotkeyLogLevel::off,  HotkeyLogLevel::error, HotkeyLogLevel::warning,
                                                HotkeyLogLevel::info, HotkeyLogLevel::debug, HotkeyLogLevel::trace};
constexpr std::array<std::string_view, 6> kLevelNames{"off", "error", "warning", "info", "debug", "trace"};
// Indexed by the category's integer value and cast back by position in hotkeyLogCategoryFromRaw,
// so the order must match HotkeyLogCategory's declaration.
constexpr std::array<std::string_view, 8> kCategoryNames{"general", "keyEvent", "registration", "conflict",
                                                         "system",  "error",    "ui",           "monitor"};

// A JSON string as the record writer spells it: UTF-8 kept as is, "/" escaped as "\/",
// control characters escaped, and any invalid UTF-8 replaced by U+FFFD.
std::string jsonQuoted(std::string_view text) {
    // An indent of -1 gives compact output, and the replace handler substitutes invalid UTF-8
    // rather than throwing; the dumped text already includes the surrounding quotes.
    auto dumped = json::Json(std::string(text)).dump(-1, ' ', false, json::Json::error_handler_t::replace);
    std::string result;
    result.reserve(dumped.size() + 4);
    for (char c : dumped) {
        // The library's escaping never emits a slash, so each '/' here is literal text; for
        // example a/b becomes "a\/b".
        if (c == '/') result += '\\';
        result += c;
    }
    return result;
}

// The full record is used only when the subsystem, the message and every metadata key and value
// all pass this check.
bool allValidUtf8(std::string_view subsystem, std::string_view message, const LogMetadata& metadata) {
    using platform::text::isValidUtf8;
    if (!isValidUtf8(subsystem) || !isValidUtf8(message)) return false;
    for (const auto& [key, value] : metadata)
        if (!isValidUtf8(key) || !isValidUtf8(value)) return false;
    return true;
}

// Carries no timestamp, subsystem or metadata. The message is escaped so that a quote in it
// cannot forge a record.
std::string fallbackLine(HotkeyLogLevel level, HotkeyLogCategory category, std::string_view message) {
    return "{\"level\":\"" + std::string(rawValue(level)) + "\",\"category\":\"" + std::string(rawValue(category)) +
           "\",\"message\":" + jsonQuoted(message) + "}";
}

std::shared_ptr<platform::UnifiedLog> hostLog() {
    // The aliasing constructor with an empty owner yields a pointer to the process-wide log that
    // owns nothing, so releasing the last copy never deletes the singleton; hostClock does the
    // same.
    return std::shared_ptr<platform::UnifiedLog>(std::shared_ptr<void>(), &platform::StderrUnifiedLog::shared());
}

std::shared_ptr<const platform::Clock> hostClock() {
    return std::shared_ptr<const platform::Clock>(std::shared_ptr<void>(), &platform::SystemClock::shared());
}

HotkeyLogger makeHostLogger() {
    return HotkeyLogger(hostLog(), hostClock(),
                        HotkeyLoggingConfiguration::fromEnvironment(platform::HostProcessEnvironment::shared()));
}

std::optional<std::string> cleaned(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    // Values are trimmed and lowercased, so " On\n" reads as "on".
    return platform::text::lowercased(platform::text::trimmingWhitespaceAndNewlines(*value));
}

HotkeyLoggingConfiguration configurationFrom(const std::optional<std::string>& enabledValue,
                                             const std::optional<std::string>& levelValue) {
    bool flag = false;
    // For example, enabled "yes" with level "debug" gives {true, debug}, while enabled "1" with
    // level "off" gives isEnabled true and a minimumLevel of off, under which shouldLog passes
    // nothing.
    if (auto enabled = cleaned(enabledValue))
        flag = *enabled == "1" || *enabled == "true" || *enabled == "yes" || *enabled == "on";
    HotkeyLogLevel level = HotkeyLogLevel::info;
    // A level still unrecognised after cleaning falls back to info.
    if (auto text = cleaned(levelValue)) level = hotkeyLogLevelFromRaw(*text).value_or(HotkeyLogLevel::info);
    return {flag || level != HotkeyLogLevel::off, level};
}

}  // namespace

std::span<const HotkeyLogLevel> allHotkeyLogLevels() { return kLevels; }

std::string_view rawValue(HotkeyLogLevel level) { return kLevelNames[std::size_t(level)]; }

std::optional<HotkeyLogLevel> hotkeyLogLevelFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < kLevelNames.size(); ++i)
        if (kLevelNames[i] == raw) return kLevels[i];
    return std::nullopt;
}

std::string_view rawValue(HotkeyLogCategory category) { return kCategoryNames[std::size_t(category)]; }

std::optional<HotkeyLogCategory> hotkeyLogCategoryFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i)
        if (kCategoryNames[i] == raw) return HotkeyLogCategory(i);
    return std::nullopt;
}

json::Json encodeHotkeyLogLevel(HotkeyLogLevel level) { return json::Json(std::string(rawValue(level))); }

HotkeyLogLevel decodeHotkeyLogLevel(const json::Json& value, const json::Path& path) {
    auto text = json::readString(value, path);
    auto level = hotkeyLogLevelFromRaw(text);
    if (!level) json::fail(json::DecodingError::Kind::dataCorrupted, path, "Cannot initialize HotkeyLogLevel from invalid String value " + text);
    return *level;
}

json::Json encodeHotkeyLogCategory(HotkeyLogCategory category) { return json::Json(std::string(rawValue(category))); }

HotkeyLogCategory decodeHotkeyLogCategory(const json::Json& value, const json::Path& path) {
    auto text = json::readString(value, path);
    auto category = hotkeyLogCategoryFromRaw(text);
    if (!category)
        json::fail(json::DecodingError::Kind::dataCorrupted, path, "Cannot initialize HotkeyLogCategory from invalid String value " + text);
    return *category;
}

HotkeyLoggingConfiguration HotkeyLoggingConfiguration::fromEnvironment(const std::map<std::string, std::string>& environment) {
    auto lookup = [&](std::string_view name) -> std::optional<std::string> {
        // The variable name must match exactly; the value is then parsed the same way as in the
        // process-environment overload.
        auto it = environment.find(std::string(name));
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    return configurationFrom(lookup(kLogEnabledVariable), lookup(kLogLevelVariable));
}

HotkeyLoggingConfiguration HotkeyLoggingConfiguration::fromEnvironment(const platform::ProcessEnvironment& environment) {
    return configurationFrom(environment.get(std::string(kLogEnabledVariable)),
                             environment.get(std::string(kLogLevelVariable)));
}

bool HotkeyLoggingConfiguration::shouldLog(HotkeyLogLevel level) const {
    if (!isEnabled || level == HotkeyLogLevel::off) return false;
    // Lower ordinals are less verbose, so a level passes when it is at or below the ceiling: with
    // debug (4) as the minimum, warning (2) passes and trace (5) does not.
    return ordinal(level) <= ordinal(minimumLevel);
}

platform::LogLevel unifiedLogLevel(HotkeyLogLevel level) {
    switch (level) {
        case HotkeyLogLevel::off: return platform::LogLevel::defaultLevel;
        case HotkeyLogLevel::error: return platform::LogLevel::error;
        case HotkeyLogLevel::warning: return platform::LogLevel::fault;
        case HotkeyLogLevel::info: return platform::LogLevel::info;
        case HotkeyLogLevel::debug: return platform::LogLevel::debug;
        // Debug and trace both land on the unified debug level, so the two cannot be told apart
        // there.
        case HotkeyLogLevel::trace: return platform::LogLevel::debug;
    }
    return platform::LogLevel::defaultLevel;
}

HotkeyLogger::HotkeyLogger(std::shared_ptr<platform::UnifiedLog> log, std::shared_ptr<const platform::Clock> clock,
                           HotkeyLoggingConfiguration configuration, std::string subsystem)
    : subsystem_(std::move(subsystem)),
      state_(std::make_shared<State>()),
      log_(std::move(log)),
      clock_(std::move(clock)) {
    state_->configuration = configuration;
}

HotkeyLogger& HotkeyLogger::shared() {
    // Built once, on the first call; the language makes this initialisation thread-safe, and the
    // environment is read at that moment.
    static HotkeyLogger instance = makeHostLogger();
    return instance;
}

void HotkeyLogger::resetShared(std::optional<HotkeyLogger> replacement) {
    // Assigns into the static object itself, so a copy of the shared logger taken earlier keeps
    // the old state and no longer sees configuration changes made through shared().
    shared() = replacement ? std::move(*replacement) : makeHostLogger();
}

void HotkeyLogger::log(HotkeyLogLevel level, HotkeyLogCategory category, std::string_view message,
                       const LogMetadata& metadata) const {
    HotkeyLoggingConfiguration configuration;
    std::shared_ptr<const LogSink> sink;
    {
        // The configuration and sink are copied under the lock so that formatting, the write and
        // the sink call all run unlocked; holding a shared_ptr keeps the sink alive even if
        // setSink replaces it meanwhile.
        std::lock_guard lock(state_->mutex);
        configuration = state_->configuration;
        if (configuration.shouldLog(level)) sink = state_->sink;
    }
    // Decided on the local copy, so a concurrent updateConfiguration affects only later calls.
    if (!configuration.shouldLog(level)) return;

    // When any part is not valid UTF-8, the reduced line is written instead; the clock is read
    // only for full records.
    auto line = allValidUtf8(subsystem_, message, metadata)
                    ? recordLine(subsystem_, level, category, message, metadata, clock_->wallNanos())
                    : fallbackLine(level, category, message);
    log_->write(subsystem_, std::string(rawValue(category)), unifiedLogLevel(level), line);
    // sink is null when none is set or the level was rejected; *sink also checks that the function
    // is not empty.
    if (sink && *sink) (*sink)(line);
}

void HotkeyLogger::updateConfiguration(HotkeyLoggingConfiguration configuration) const {
    std::lock_guard lock(state_->mutex);
    state_->configuration = configuration;
}

void HotkeyLogger::setSink(LogSink sink) const {
    // An empty function becomes a null pointer, which log() treats as having no sink.
    auto replacement = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    {
        std::lock_guard lock(state_->mutex);
        // After the swap, replacement holds the previous sink.
        state_->sink.swap(replacement);
    }
    // The old sink is released here, outside the lock, in case its destruction logs.
}

HotkeyLoggingConfiguration HotkeyLogger::configuration() const {
    std::lock_guard lock(state_->mutex);
    return state_->configuration;
}

std::string HotkeyLogger::recordLine(std::string_view subsystem, HotkeyLogLevel level, HotkeyLogCategory category,
                                     std::string_view message, const LogMetadata& metadata, std::int64_t wallNanos) {
    // Keys in ascending order: category, level, message, metadata, subsystem, timestamp.
    std::string line = "{\"category\":" + jsonQuoted(rawValue(category)) + ",\"level\":" + jsonQuoted(rawValue(level)) +
                       ",\"message\":" + jsonQuoted(message) + ",\"metadata\":{";
    bool first = true;
    // std::map iterates in ascending key order, so metadata keys come out sorted; an empty map
    // yields "metadata":{}.
    for (const auto& [key, value] : metadata) {
        if (!first) line += ',';
        first = false;
        line += jsonQuoted(key) + ':' + jsonQuoted(value);
    }
    line += "},\"subsystem\":" + jsonQuoted(subsystem) +
            ",\"timestamp\":" + jsonQuoted(platform::iso8601String(platform::Date{wallNanos})) + "}";
    return line;
}

}  // namespace hotkeykit
