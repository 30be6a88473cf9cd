#pragma once

// The system calls of the machine's input kernel (LinuxInputKernel), behind one seam: the host
// makes them; a benchmark or a test counts them and answers them for emulated devices, so the
// kernel's own code runs and every read, write and ioctl it makes is seen.

#include "Platform/Clock.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// How a wait for input ended.
enum class WaitResult {
    input,     // a device has events to read
    woken,     // the wake-up descriptor was written (it is read back to zero)
    timedOut,  // the time given passed
};

// A wait's time as poll takes it: -1 for none, whole milliseconds rounded up.
int pollMilliseconds(Nanoseconds timeout);

class InputSystemCalls {
public:
    virtual ~InputSystemCalls() = default;
    // As the system calls of the same names: -1 with errno set on failure.
    virtual int open(const std::string& path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    // Whether `fd` is readable now, without waiting.
    virtual bool readable(int fd) = 0;
    // Waits until one of `fds` or `wakeFd` is readable, or `timeoutMs` has passed (negative: no
    // limit): one poll, and one read of `wakeFd` when it was written. Emulated devices cannot
    // be waited on: by default only `wakeFd` is, for a short while, and then `input` is
    // answered so that the caller looks.
    virtual WaitResult waitReadable(const std::vector<int>& fds, int wakeFd, int timeoutMs);
};

class HostInputSystemCalls final : public InputSystemCalls {
public:
    int open(const std::string& path, int flags) override;
    int close(int fd) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    ssize_t write(int fd, const void* buffer, std::size_t size) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    bool readable(int fd) override;
    WaitResult waitReadable(const std::vector<int>& fds, int wakeFd, int timeoutMs) override;
};

}  // namespace platform
