/*
 * Starts an Xvfb process for a test on the first display from 90 to 189 that has neither a socket
 * nor a lock file and that the server itself confirms, and stops it when the object is destroyed.
 * Readiness comes from -displayfd: the server writes its display number and a newline to an
 * inherited pipe end, which start() reads with a time limit. A wrong answer or silence means
 * another server took that display, so the child is terminated and reaped and the next number is
 * tried. The destructor sends SIGTERM and waits for the child.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::testsupport {

namespace {

// For 93 this checks /tmp/.X11-unix/X93 and /tmp/.X93-lock; either one existing skips the number.
bool displayLooksTaken(int number) {
    namespace fs = std::filesystem;
    // The error_code overload keeps exists() from throwing; on an error it returns false, so that
    // number is still tried.
    std::error_code error;
    return fs::exists("/tmp/.X11-unix/X" + std::to_string(number), error) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock", error);
}

// What the server wrote on the pipe before closing it or going quiet for `limitMs`.
std::string readReady(int fd, int limitMs) {
    std::string text;
    char buffer[32];
    // Stops at the first newline, on a poll timeout or error, or on end of file or a read error;
    // limitMs applies to each poll, so a slow trickle can take longer in total.
    while (text.find('\n') == std::string::npos) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, limitMs) <= 0) break;
        auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::start(std::string& whyNot) {
    for (int number = 90; number < 190; ++number) {
        if (displayLooksTaken(number)) continue;
        int ready[2];
        // Both ends get close-on-exec so the child inherits neither of them, only the copy made
        // below.
        if (::pipe2(ready, O_CLOEXEC) != 0) break;
        // The server's end must survive exec: a copy without close-on-exec.
        int serverEnd = ::fcntl(ready[1], F_DUPFD, 3);
        std::string name = std::string(":").append(std::to_string(number));
        std::string fdText = std::to_string(serverEnd);
        std::vector<const char*> argv = {"Xvfb", name.c_str(), "-nolisten", "tcp", "-displayfd", fdText.c_str(),
                                         "-screen", "0", "640x480x24", nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawnp searches PATH for Xvfb; the file actions send its stdout and stderr to
        // /dev/null.
        int spawned = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(serverEnd);
        ::close(ready[1]);
        if (spawned != 0) {
            ::close(ready[0]);
            // A spawn failure ends the search at once, since no other display number would help.
            whyNot = spawned == ENOENT ? "Xvfb is not installed (scripts/setup.sh installs it)"
                                       : std::string("Xvfb did not start: ") + std::strerror(spawned);
            return nullptr;
        }
        std::string said = readReady(ready[0], 10'000);
        ::close(ready[0]);
        // For display 93 the only accepted answer is exactly "93\n".
        if (said == std::to_string(number) + "\n") return std::unique_ptr<XvfbServer>(new XvfbServer(pid, name));
        // Another server took the display first: try the next one.
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    whyNot = "no display from :90 to :189 could be started";
    return nullptr;
}

XvfbServer::~XvfbServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace platform::testsupport
