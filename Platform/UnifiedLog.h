#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { debug, info, defaultLevel, error, fault };

const char* logLevelName(LogLevel level);

// The system log: subsystem, category, level and message.
class UnifiedLog {
public:
    virtual ~UnifiedLog() = default;
    virtual void write(const std::string& subsystem, const std::string& category, LogLevel level,
                       const std::string& message) = 0;
};

struct LogRecord {
    std::string subsystem;
    std::string category;
    LogLevel level;
    std::string message;
    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// The simulator: keeps every record for tests to read.
class CapturingUnifiedLog final : public UnifiedLog {
public:
    void write(const std::string& subsystem, const std::string& category, LogLevel level,
               const std::string& message) override;
    std::vector<LogRecord> records() const;
    std::vector<std::string> messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

// The host: one line per record on standard error, which the session journal collects.
class StderrUnifiedLog final : public UnifiedLog {
public:
    void write(const std::string& subsystem, const std::string& category, LogLevel level,
               const std::string& message) override;
    static StderrUnifiedLog& shared();

private:
    std::mutex mutex_;
};

}  // namespace platform
