#include "Platform/InputSystemCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

// The watchdog sleeps here while nothing waits: it must wake for input on a keyboard and for
// its own wake-up, and for nothing else. Each case has its cause in place before the call, so
// that a wait that did not end would hang the test rather than pass it.
TEST(HostInputSystemCalls, AWaitForInputEndsOnInputOrOnTheWakeUp) {
    HostInputSystemCalls calls;
    int keyboard[2];
    ASSERT_EQ(::pipe2(keyboard, O_CLOEXEC | O_NONBLOCK), 0);
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wake, 0);

    ASSERT_EQ(::write(keyboard[1], "k", 1), 1);
    calls.waitReadable({keyboard[0]}, wake);
    char byte;
    ASSERT_EQ(::read(keyboard[0], &byte, 1), 1);

    std::uint64_t one = 1;
    ASSERT_EQ(::write(wake, &one, sizeof one), ssize_t(sizeof one));
    calls.waitReadable({keyboard[0]}, wake);
    EXPECT_FALSE(calls.readable(keyboard[0]));
    EXPECT_TRUE(calls.readable(wake));

    ::close(keyboard[0]);
    ::close(keyboard[1]);
    ::close(wake);
}

}  // namespace
}  // namespace platform
