#include "Platform/InputSystemCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

// The watchdog sleeps here: it must wake for input on a keyboard, for its own wake-up (read back
// to zero, so that it does not wake again) and when its time is up, and say which. Each case has
// its cause in place before the call, so that a wait that did not end would hang the test
// rather than pass it.
TEST(HostInputSystemCalls, AWaitForInputEndsOnInputOnTheWakeUpOrInTimeAndSaysWhich) {
    HostInputSystemCalls calls;
    int keyboard[2];
    ASSERT_EQ(::pipe2(keyboard, O_CLOEXEC | O_NONBLOCK), 0);
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wake, 0);

    ASSERT_EQ(::write(keyboard[1], "k", 1), 1);
    EXPECT_EQ(calls.waitReadable({keyboard[0]}, wake, -1), WaitResult::input);
    char byte;
    ASSERT_EQ(::read(keyboard[0], &byte, 1), 1);

    std::uint64_t one = 1;
    ASSERT_EQ(::write(wake, &one, sizeof one), ssize_t(sizeof one));
    EXPECT_EQ(calls.waitReadable({keyboard[0]}, wake, -1), WaitResult::woken);
    EXPECT_FALSE(calls.readable(keyboard[0]));
    EXPECT_FALSE(calls.readable(wake));

    EXPECT_EQ(calls.waitReadable({keyboard[0]}, wake, 0), WaitResult::timedOut);
    EXPECT_EQ(calls.waitReadable({}, wake, 1), WaitResult::timedOut);

    ::close(keyboard[0]);
    ::close(keyboard[1]);
    ::close(wake);
}

}  // namespace
}  // namespace platform
