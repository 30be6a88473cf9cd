#include "Platform/InputSystemCalls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

}  // namespace platform
