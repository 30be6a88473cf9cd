/*
 * Low-level helpers for reaching a local service: connecting to a Unix stream socket, spawning a
 * program as a child joined by a socket pair, reaping that child without blocking, reading a
 * process's name and picking an executable from candidates. The two descriptors handed back are
 * close-on-exec in this process and are made non-blocking only once setup has finished.
 */
#include "Platform/LocalService.h"

#include "Platform/ProcessIdentity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

int connectLocalSocket(const std::string& path) {
    sockaddr_un address{};
    // sun_path must hold the path and its terminating NUL, so a path of sizeof sun_path bytes or
    // more is refused; the memcpy below copies that NUL too.
    if (path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Blocking for the connect alone: a local listener answers at once or not at all.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

std::optional<SpawnedChild> spawnWithConnection(const std::string& program, const std::vector<std::string>& arguments,
                                                int childFd) {
    if (program.empty() || program[0] != '/') return std::nullopt;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy: the child keeps exactly this one.
    posix_spawn_file_actions_adddup2(&actions, pair[1], childFd);
    // Closes every descriptor above childFd in the child; standard error, below it, stays shared.
    posix_spawn_file_actions_addclosefrom_np(&actions, childFd + 1);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* environment[] = {nullptr};

    // A session of its own: the terminal's job control (Ctrl+Z, Ctrl+C) reaches our process
    // group, never the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (result != 0) {
        ::close(pair[0]);
        return std::nullopt;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    return SpawnedChild{pid, pair[0]};
}

bool reapChild(pid_t pid) {
    // A non-positive pid counts as reaped: passed to waitpid, 0 or -1 would wait for any child
    // rather than this one.
    if (pid <= 0) return true;
    int status = 0;
    pid_t result = ::waitpid(pid, &status, WNOHANG);
    // With WNOHANG, waitpid returns 0 while the child is still running, and that gives false here.
    return result == pid || (result < 0 && errno == ECHILD);
}

std::optional<std::string> processName(pid_t pid) {
    auto read = readProcessEntry(pid, "comm");
    if (!read) return std::nullopt;
    std::string name = std::move(*read);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    // After trailing newlines are stripped, control bytes and DEL become '?', while bytes from
    // 0x80 up are kept; "a\tb\n" becomes "a?b".
    for (auto& c : name)
        if (std::uint8_t(c) < 0x20 || c == 0x7F) c = '?';
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> firstExecutable(const std::vector<std::string>& candidates) {
    for (const auto& candidate : candidates) {
        struct stat info{};
        // stat follows symlinks, so a link to an executable regular file is accepted; candidates
        // are tried in order and the first match wins.
        if (!candidate.empty() && ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace platform
