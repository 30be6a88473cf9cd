#pragma once

// A process as the kernel knows it: its id together with when it started, so that an id the
// kernel has since given to another process is never taken for the one first seen.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct ProcessIdentity {
    pid_t pid = 0;
    uid_t uid = 0;
    // Clock ticks after boot (the 22nd field of /proc/<pid>/stat), as polkit takes it; 0 when
    // it could not be read.
    std::uint64_t startTime = 0;
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// The first kilobyte of /proc/<pid>/<entry>; nothing when the process is gone or the entry is
// hidden from this process.
std::optional<std::string> readProcessEntry(pid_t pid, const char* entry, const std::string& proc = "/proc");

// When process `pid` started; nothing when it is gone or hidden from this process.
std::optional<std::uint64_t> processStartTime(pid_t pid, const std::string& proc = "/proc");

// The executable of the process `identity` names, read only while that very process lives:
// nothing when it is gone, its id now names another process, or its executable is hidden from
// this process (another user's).
std::optional<std::string> processExecutable(const ProcessIdentity& identity, const std::string& proc = "/proc");

}  // namespace platform
