#include "Platform/InputSystemCalls.h"

#include "Platform/InputKernel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace platform {

int HostInputSystemCalls::open(const std::string& path, int flags) { return ::open(path.c_str(), flags); }
int HostInputSystemCalls::close(int fd) { return ::close(fd); }
ssize_t HostInputSystemCalls::read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t HostInputSystemCalls::write(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int HostInputSystemCalls::ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

bool HostInputSystemCalls::readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

namespace {

WaitResult pollAll(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    // On the stack for any usual number of keyboards: the watchdog waits here often.
    constexpr std::size_t kOnStack = 16;
    pollfd onStack[kOnStack];
    std::vector<pollfd> onHeap;
    pollfd* entries = onStack;
    if (fds.size() + 1 > kOnStack) {
        onHeap.resize(fds.size() + 1);
        entries = onHeap.data();
    }
    std::size_t count = 0;
    for (int fd : fds) entries[count++] = pollfd{fd, POLLIN, 0};
    if (wakeFd >= 0) entries[count++] = pollfd{wakeFd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(entries, nfds_t(count), timeoutMs)) < 0 && errno == EINTR) {}
    if (ready == 0) return WaitResult::timedOut;
    if (wakeFd >= 0 && entries[count - 1].revents != 0) {
        std::uint64_t written = 0;
        (void)!::read(wakeFd, &written, sizeof written);
        return WaitResult::woken;
    }
    return WaitResult::input;
}

// A kernel that cannot wait on its devices sleeps on the wake-up alone, at most a short while.
WaitResult idleWait(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    if (fds.empty()) return pollAll({}, wakeFd, timeoutMs);
    bool bounded = timeoutMs >= 0 && timeoutMs <= InputKernel::kIdlePollMilliseconds;
    auto result = pollAll({}, wakeFd, bounded ? timeoutMs : InputKernel::kIdlePollMilliseconds);
    return result == WaitResult::timedOut && !bounded ? WaitResult::input : result;
}

}  // namespace

int pollMilliseconds(Nanoseconds timeout) {
    if (timeout.count() < 0) return -1;
    // Rounded up: a wait never ends before its time.
    return int(std::min<std::int64_t>((timeout.count() + 999'999) / 1'000'000, INT_MAX));
}

WaitResult InputSystemCalls::waitReadable(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    return idleWait(fds, wakeFd, timeoutMs);
}

WaitResult InputKernel::waitForInput(const std::vector<int>& fds, int wakeFd, Nanoseconds timeout) {
    return idleWait(fds, wakeFd, pollMilliseconds(timeout));
}

WaitResult HostInputSystemCalls::waitReadable(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    return pollAll(fds, wakeFd, timeoutMs);
}

}  // namespace platform
