/*
 * Gives the log levels their printed names and implements the two logs. One log keeps records in
 * memory under a mutex for tests to read; the other prints one line per record to standard error.
 */
#include "Platform/UnifiedLog.h"

#include <cstdio>

namespace platform {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return "debug";
        case LogLevel::info: return "info";
        case LogLevel::defaultLevel: return "default";
        case LogLevel::error: return "error";
        case LogLevel::fault: return "fault";
    }
    // Reached only for a value outside the enumerators, which is printed as the default level.
    return "default";
}

void CapturingUnifiedLog::write(const std::string& subsystem, const std::string& category, LogLevel level,
                                const std::string& message) {
    std::lock_guard lock(mutex_);
    records_.push_back({subsystem, category, level, message});
}

std::vector<LogRecord> CapturingUnifiedLog::records() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // writing.
    return records_;
}

std::vector<std::string> CapturingUnifiedLog::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& record : records_) result.push_back(record.message);
    return result;
}

void CapturingUnifiedLog::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

void StderrUnifiedLog::write(const std::string& subsystem, const std::string& category, LogLevel level,
                             const std::string& message) {
    std::lock_guard lock(mutex_);
    // Holding the lock keeps lines written through this object from interleaving.
    std::fprintf(stderr, "[%s:%s] <%s> %s\n", subsystem.c_str(), category.c_str(), logLevelName(level),
                 message.c_str());
}

StderrUnifiedLog& StderrUnifiedLog::shared() {
    static StderrUnifiedLog log;
    return log;
}

}  // namespace platform
