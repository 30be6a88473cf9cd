/*
 * Two sinks for console lines: one writes straight to the process's stdout, the other keeps every
 * line in memory under a mutex for later reading.
 */
#include "Platform/StandardOutput.h"

#include <cstdio>

namespace platform {

void HostStandardOutput::printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so each appears at once.
    std::fflush(stdout);
}

HostStandardOutput& HostStandardOutput::shared() {
    static HostStandardOutput output;
    return output;
}

void CapturingStandardOutput::printLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> CapturingStandardOutput::lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, read without holding the lock.
    return lines_;
}

}  // namespace platform
