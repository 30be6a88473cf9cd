/*
 * Reads per-process entries from a proc filesystem whose root is a parameter, and pins a process
 * by its id plus its start time: the executable link is used only when start-time checks before
 * and after reading it both match.
 */
#include "Platform/ProcessIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace platform {

std::optional<std::string> readProcessEntry(pid_t pid, const char* entry, const std::string& proc) {
    // Zero and negative ids are rejected before any path is built.
    if (pid <= 0) return std::nullopt;
    const std::string path = proc + "/" + std::to_string(pid) + "/" + entry;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    // A single read: anything past 1024 bytes is dropped, and an empty entry gives nothing.
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    return std::string(buffer, std::size_t(got));
}

std::optional<std::uint64_t> processStartTime(pid_t pid, const std::string& proc) {
    auto stat = readProcessEntry(pid, "stat", proc);
    if (!stat) return std::nullopt;
    // The name in parentheses may hold spaces and parentheses of its own: fields count from the
    // last ')'. The state is field 3 and the start time field 22.
    auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::size_t at = close + 1;
    for (int field = 3; field <= 22; ++field) {
        while (at < stat->size() && (*stat)[at] == ' ') ++at;
        std::size_t end = at;
        while (end < stat->size() && (*stat)[end] != ' ' && (*stat)[end] != '\n') ++end;
        if (end == at) return std::nullopt;
        if (field == 22) {
            std::uint64_t value = 0;
            for (std::size_t i = at; i < end; ++i) {
                char c = (*stat)[i];
                // Rejects a non-digit, and any value whose next step could pass UINT64_MAX,
                // checked before multiplying.
                if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
                value = value * 10 + std::uint64_t(c - '0');
            }
            return value;
        }
        at = end;
    }
    return std::nullopt;
}

std::optional<std::string> processExecutable(const ProcessIdentity& identity, const std::string& proc) {
    // A start time of 0 means it was never read, so there is nothing to compare against.
    if (identity.pid <= 0 || identity.startTime == 0) return std::nullopt;
    // Read between two looks at the start time: the link read belongs to the same process.
    if (processStartTime(identity.pid, proc) != identity.startTime) return std::nullopt;
    char target[PATH_MAX];
    ssize_t size = ::readlink((proc + "/" + std::to_string(identity.pid) + "/exe").c_str(), target, sizeof target);
    // readlink does not terminate the text, and a result that fills the whole buffer may be cut
    // off, so it is refused.
    if (size <= 0 || std::size_t(size) >= sizeof target) return std::nullopt;
    if (processStartTime(identity.pid, proc) != identity.startTime) return std::nullopt;
    std::string path(target, std::size_t(size));
    // Control characters become '?', so the path prints as one line of plain text.
    for (auto& c : path)
        if (std::uint8_t(c) < 0x20 || c == 0x7F) c = '?';
    return path;
}

}  // namespace platform
