#pragma once

// A D-Bus bus daemon of the test's own, on a socket in a private folder: the desktop's and the
// system's services are stood in for there, never on the machine's buses.

#include "Platform/Testing/TemporaryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace testkit {

class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string listen = "--address=unix:path=" + folder_.file("bus");
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", listen.c_str(), nullptr};
        if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The daemon prints its address once it listens.
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_.push_back(c);
        ::close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    TemporaryFolder folder_;
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace testkit
