/*
 * Runs the Qt-backed main loop against the real Qt event loop, driving it with a few processEvents
 * calls. The tests cover queued items and their order, zero-delay items, and cancelling by token,
 * including a repeated cancel and a cancel from inside the callback. They also cover callbacks for
 * a readable file descriptor. Each test first obtains the shared application object that Qt event
 * processing relies on.
 */
#include "CoreApplication.h"
#include "Orvane/Application/QtMainLoop.h"

#include <QCoreApplication>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace orvane;
using orvane::testing::application;

TEST(QtMainLoop, PostedAndDueItemsRunInOrderAndCancelledOnesNever) {
    application();
    QtMainLoop loop{platform::SystemClock::shared()};
    std::vector<std::string> ran;
    loop.post([&] { ran.push_back("a"); });
    auto cancelled = loop.postAfter(platform::Nanoseconds(0), [&] { ran.push_back("cancelled"); });
    loop.post([&] {
        ran.push_back("b");
        loop.post([&] { ran.push_back("c"); });
    });
    loop.postAfter(platform::Nanoseconds(0), [&] { ran.push_back("due"); });
    // Cancelling the same token twice must be harmless, and the cancelled zero-delay item must
    // never run even though it was already due.
    loop.cancel(cancelled);
    loop.cancel(cancelled);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    std::vector<std::string> posted;
    // Single-letter entries are the plain posts. Filtering them out checks that their order is a,
    // b, c, where c was posted while b ran, whatever place the zero-delay item took among them.
    std::copy_if(ran.begin(), ran.end(), std::back_inserter(posted), [](auto& r) { return r.size() == 1; });
    EXPECT_EQ(posted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "due"), 1);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "cancelled"), 0);
}

TEST(QtMainLoop, RepeatingItemRunsUntilCancelled) {
    application();
    QtMainLoop loop{platform::SystemClock::shared()};
    int runs = 0;
    platform::MainLoop::Token token;
    // The token is assigned before any event is processed, so the callback can cancel its own
    // repetition on the third run; the ten rounds show no fourth run follows.
    token = loop.postRepeating(platform::Nanoseconds(0), [&] {
        if (++runs == 3) loop.cancel(token);
    });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 3);
}

TEST(QtMainLoop, WatchedDescriptorRunsWhileDataWaitsAndNotAfterCancel) {
    application();
    QtMainLoop loop{platform::SystemClock::shared()};
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int runs = 0;
    char byte = 0;
    auto watch = loop.watchReadable(fds[0], [&] {
        ++runs;
        ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    });
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    // Two bytes wait and each callback reads one, so the watch fires twice and the last byte read
    // is b. Each round may block up to a second waiting for the notifier.
    for (int i = 0; i < 5 && runs < 2; ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(byte, 'b');
    loop.cancel(watch);
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    ::close(fds[0]);
    ::close(fds[1]);
}
