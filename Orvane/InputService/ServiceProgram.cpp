#include "Orvane/InputService/ServiceProgram.h"

#include "Orvane/InputService/InputService.h"
#include "Platform/EvdevInput.h"
#include "Platform/LinuxInputKernel.h"
#include "Platform/KeyRecordingConsent.h"
#include "Platform/PollMainLoop.h"
#include "Platform/ProcessIdentity.h"
#include "Platform/SeatSessions.h"

#include <systemd/sd-daemon.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef ORVANE_INPUT_SIMULATION
#include "Platform/SimulatedInputKernel.h"
#include "Platform/VirtualMainLoop.h"

#include <poll.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::inputservice {

namespace {

// Connections taken per wake-up: a flood of connections waits in the backlog while the
// keyboards are served.
constexpr int kAcceptsPerWakeUp = 8;

void usage() {
    std::fputs("usage: orvane-input [--connection-fd N]\n", stderr);
}

std::optional<int> parseFd(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 3) return std::nullopt;
    return value;
}

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    // Read now, while the peer is surely the process that connected.
    return PeerCredentials{credentials.uid, credentials.pid, platform::processStartTime(credentials.pid).value_or(0)};
}

bool isStreamSocket(int fd) {
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

// The socket systemd passed, or one bound here at the conventional path (`boundHere`).
int listeningSocket(bool& boundHere) {
    boundHere = false;
    int passed = sd_listen_fds(1);
    if (passed == 1 && sd_is_socket_unix(SD_LISTEN_FDS_START, SOCK_STREAM, 1, nullptr, 0) > 0)
        return SD_LISTEN_FDS_START;
    if (passed > 1) std::fputs("orvane-input: expected one socket from systemd\n", stderr);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kSocketPath, sizeof address.sun_path - 1);
    // A socket left by an earlier run is replaced; anything else at the path is left alone.
    struct stat info{};
    if (::lstat(kSocketPath, &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(kSocketPath);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(kSocketPath, 0666) != 0 || ::listen(fd, 16) != 0) {
        std::fprintf(stderr, "orvane-input: cannot listen on %s: %s\n", kSocketPath, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    boundHere = true;
    return fd;
}

#ifdef ORVANE_INPUT_SIMULATION
// Test builds only (the program orvane-input-testing, never installed): the service in child
// mode over a simulated kernel with one keyboard, event3. The test drives the keyboard over a
// stream socket at `controlPath`, one command a line: "press N", "release N", "tap N" (Linux
// key codes) and "trace", answered with the desktop's trace of key changes on one line.
int runSimulated(int connectionFd, const std::string& controlPath) {
    int control = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, controlPath.c_str(), sizeof address.sun_path - 1);
    if (control < 0 || ::connect(control, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 3;
    auto peer = peerCredentials(connectionFd);
    if (!peer) return 2;

    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel kernel(loop);
    kernel.plug("event3");
    platform::EvdevInput input(kernel, loop, platform::EvdevInput::Options{.watchdogThread = false});
    platform::FixedSeatSessions seats(peer->user);
    platform::OwnProcessConsent consent(loop);
    bool done = false;
    InputService service(InputServiceHosts{loop, input, seats, platform::StderrUnifiedLog::shared(), consent});
    service.setIdleObserver([&done] { done = true; });
    service.addConnection(connectionFd, *peer);
    loop.runUntilIdle();

    std::string commands;
    while (!done) {
        pollfd fds[2] = {{control, POLLIN, 0}, {connectionFd, POLLIN, 0}};
        bool connectionOpen = loop.isWatched(connectionFd);
        if (::poll(fds, connectionOpen ? 2 : 1, 10) < 0 && errno != EINTR) return 1;
        if (connectionOpen && fds[1].revents != 0) loop.signalReadable(connectionFd);
        loop.runUntilIdle();
        if (fds[0].revents == 0) {
            loop.advanceBy(std::chrono::milliseconds(10));
            continue;
        }
        char buffer[512];
        ssize_t got = ::read(control, buffer, sizeof buffer);
        if (got <= 0) break;
        commands.append(buffer, std::size_t(got));
        std::size_t end;
        while ((end = commands.find('\n')) != std::string::npos) {
            std::string line = commands.substr(0, end);
            commands.erase(0, end + 1);
            auto space = line.find(' ');
            std::string verb = line.substr(0, space);
            auto code = std::uint16_t(space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1));
            if (verb == "press") kernel.press("event3", code);
            else if (verb == "release") kernel.release("event3", code);
            else if (verb == "tap") {
                kernel.press("event3", code);
                loop.runUntilIdle();
                kernel.release("event3", code);
            } else if (verb == "trace") {
                loop.runUntilIdle();
                auto trace = kernel.desktopTrace() + "\n";
                kernel.clearDesktopTrace();
                if (::write(control, trace.data(), trace.size()) < 0) return 1;
            }
            loop.runUntilIdle();
        }
    }
    ::close(control);
    return 0;
}
#endif

}  // namespace

int runServiceProgram(int argc, char** argv) {
    std::optional<int> connectionFd;
    std::optional<std::string> simulatedKernel;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--connection-fd" && i + 1 < argc) {
            connectionFd = parseFd(argv[++i]);
            if (!connectionFd) {
                usage();
                return 2;
            }
#ifdef ORVANE_INPUT_SIMULATION
        } else if (argument == "--simulated-kernel" && i + 1 < argc) {
            simulatedKernel = argv[++i];
#endif
        } else {
            usage();
            return 2;
        }
    }
    if (connectionFd && !isStreamSocket(*connectionFd)) {
        std::fputs("orvane-input: the connection descriptor is no stream socket\n", stderr);
        return 2;
    }

    ::signal(SIGPIPE, SIG_IGN);
    // A child ends with the app that started it (its socket closing says so too, unless the
    // app died holding another copy of it).
    if (connectionFd) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#ifdef ORVANE_INPUT_SIMULATION
    if (simulatedKernel && connectionFd) return runSimulated(*connectionFd, *simulatedKernel);
#endif
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);

    platform::PollMainLoop loop(platform::SystemClock::shared());
    platform::LinuxInputKernel kernel;
    platform::EvdevInput input(kernel, loop, platform::EvdevInput::Options{.log = &platform::StderrUnifiedLog::shared()});

    // Only the user of the seat's active session may drive remapping. Without a login manager a
    // child serves the user who started it, and a system service serves nobody.
    std::unique_ptr<platform::SeatSessions> seats = platform::LoginSeatSessions::open(loop);
    if (!seats) {
        std::optional<uid_t> user;
        if (connectionFd) user = ::getuid();
        else std::fputs("orvane-input: no login manager: no user can be admitted\n", stderr);
        seats = std::make_unique<platform::FixedSeatSessions>(user);
    }

    // A child is the app's own process, started by the user to hear their keys; the system's
    // service asks the desktop's authority, which asks the user.
    std::unique_ptr<platform::KeyRecordingConsent> consent;
    if (connectionFd) consent = std::make_unique<platform::OwnProcessConsent>(loop);
    else consent = std::make_unique<platform::PolkitConsent>(loop, platform::StderrUnifiedLog::shared());

    InputService service(InputServiceHosts{loop, input, *seats, platform::StderrUnifiedLog::shared(), *consent});

    platform::MainLoop::Token signalWatch;
    if (signalFd >= 0) {
        signalWatch = loop.watchReadable(signalFd, [&] {
            signalfd_siginfo info{};
            while (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {}
            loop.quit();
        });
    }

    int listenFd = -1;
    bool boundHere = false;
    platform::MainLoop::Token listenWatch;
    if (connectionFd) {
        auto peer = peerCredentials(*connectionFd);
        if (!peer) {
            std::fputs("orvane-input: cannot tell who is at the other end of the connection\n", stderr);
            return 2;
        }
        service.setIdleObserver([&loop] { loop.quit(); });
        service.addConnection(*connectionFd, *peer);
    } else {
        listenFd = listeningSocket(boundHere);
        if (listenFd < 0) return 1;
        // systemd hands the socket over blocking; the accept loop below runs until there is none.
        ::fcntl(listenFd, F_SETFL, ::fcntl(listenFd, F_GETFL) | O_NONBLOCK);
        listenWatch = loop.watchReadable(listenFd, [&] {
            for (int i = 0; i < kAcceptsPerWakeUp; ++i) {
                int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) return;
                auto peer = peerCredentials(fd);
                if (!peer) {
                    ::close(fd);
                    continue;
                }
                service.addConnection(fd, *peer);
            }
        });
        sd_notify(0, "READY=1");
        std::uint64_t watchdogMicros = 0;
        if (sd_watchdog_enabled(0, &watchdogMicros) > 0 && watchdogMicros > 0) {
            // From the loop itself: a hung loop stops the pings and systemd ends the process,
            // and with it every grab and every key held on the virtual keyboard.
            loop.postRepeating(std::chrono::microseconds(watchdogMicros / 2), [] { sd_notify(0, "WATCHDOG=1"); });
        }
    }

    loop.run();
    if (!connectionFd) sd_notify(0, "STOPPING=1");
    loop.cancel(listenWatch);
    loop.cancel(signalWatch);
    if (listenFd >= 0) {
        // A socket this process bound goes with it; systemd's stays systemd's.
        if (boundHere) ::unlink(kSocketPath);
        ::close(listenFd);
    }
    if (signalFd >= 0) ::close(signalFd);
    return 0;
}

}  // namespace orvane::inputservice
