#pragma once

// Reaching a local service: its Unix stream socket, or, where it is not installed, the same
// program started as our own child over a socket pair.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A connected, non-blocking stream socket to the socket at `path`; -1 when none answers.
int connectLocalSocket(const std::string& path);

struct SpawnedChild {
    pid_t pid = -1;
    int fd = -1;  // our end of the pair
};

// Starts `program` (an absolute path, run directly: no shell, no search) with `arguments`
// after its name, holding the other end of a new socket pair as descriptor `childFd` and no
// other descriptor of ours: standard input and output are /dev/null, standard error is
// shared. The environment is empty, and the child leads a session of its own, out of reach of
// the terminal's job control. Nothing when the program cannot be started.
std::optional<SpawnedChild> spawnWithConnection(const std::string& program, const std::vector<std::string>& arguments,
                                                int childFd = 3);

// Collects the child's exit status if it has ended; true when it has (or is no child of ours).
bool reapChild(pid_t pid);

// The short name the kernel keeps for process `pid` (its comm), with anything unprintable
// replaced; nothing when the process is gone or hidden from us.
std::optional<std::string> processName(pid_t pid);

// The first of `candidates` that is an executable regular file.
std::optional<std::string> firstExecutable(const std::vector<std::string>& candidates);

}  // namespace platform
