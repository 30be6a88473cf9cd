#include "Platform/InputSystemCalls.h"

#include "Platform/InputKernel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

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

void pollAll(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    std::vector<pollfd> entries;
    entries.reserve(fds.size() + 1);
    for (int fd : fds) entries.push_back(pollfd{fd, POLLIN, 0});
    if (wakeFd >= 0) entries.push_back(pollfd{wakeFd, POLLIN, 0});
    while (::poll(entries.data(), nfds_t(entries.size()), timeoutMs) < 0 && errno == EINTR) {}
}

}  // namespace

void InputSystemCalls::waitReadable(const std::vector<int>& fds, int wakeFd) {
    (void)fds;
    pollAll({}, wakeFd, InputKernel::kIdlePollMilliseconds);
}

void InputKernel::waitForInput(const std::vector<int>& fds, int wakeFd) {
    (void)fds;
    pollAll({}, wakeFd, kIdlePollMilliseconds);
}

void HostInputSystemCalls::waitReadable(const std::vector<int>& fds, int wakeFd) { pollAll(fds, wakeFd, -1); }

}  // namespace platform
