/*
 * Tests VirtualMainLoop, whose time moves through advanceBy, so ordering and timing are
 * deterministic. runUntilIdle runs posted items first in, first out, and its count includes items
 * they post. Delayed items run in due-time order, with ties kept in posting order and the clock
 * set to each item's due time. Cancelled tokens are not handed out again, and repeating timers and
 * descriptor watches run until cancelled. signalReadable marks a watched descriptor readable.
 */
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::VirtualMainLoop;

TEST(VirtualMainLoop, RunsPostedItemsFirstInFirstOut) {
    VirtualMainLoop loop;
    std::string order;
    loop.post([&] { order += "a"; loop.post([&] { order += "c"; }); });
    loop.post([&] { order += "b"; });
    // The count 3 includes c, posted from inside a and still run by the same runUntilIdle call.
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(order, "abc");
}

TEST(VirtualMainLoop, OrdersByDueTimeThenSequenceAndSetsNow) {
    VirtualMainLoop loop;
    std::vector<std::pair<char, std::int64_t>> runs;
    auto record = [&](char c) { return [&, c] { runs.emplace_back(c, loop.clock().monotonicMillis()); }; };
    loop.postAfter(20ms, record('b'));
    loop.postAfter(10ms, record('a'));
    loop.postAfter(20ms, record('c'));
    // Nothing is due until time moves, so no item runs here.
    EXPECT_EQ(loop.runUntilIdle(), 0u);
    loop.advanceBy(15ms);
    loop.advanceBy(15ms);
    // The first advance, to 15, runs a at 10; the second, to 30, runs b and then c at 20, in
    // posting order. Each records now as its own due time.
    EXPECT_EQ(runs, (std::vector<std::pair<char, std::int64_t>>{{'a', 10}, {'b', 20}, {'c', 20}}));
    EXPECT_EQ(loop.clock().monotonicMillis(), 30);
}

TEST(VirtualMainLoop, CancelledItemsNeverRunAndTokensStayUnique) {
    VirtualMainLoop loop;
    int runs = 0;
    auto first = loop.postAfter(5ms, [&] { ++runs; });
    loop.cancel(first);
    loop.advanceBy(10ms);
    auto second = loop.postAfter(5ms, [&] { ++runs; });
    EXPECT_NE(first, second);
    loop.cancel(first);  // stale token: must not touch the reused slot
    loop.advanceBy(10ms);
    EXPECT_EQ(runs, 1);
    // Cancelling a default-constructed Token is expected to do nothing.
    loop.cancel(platform::MainLoop::Token{});
}

TEST(VirtualMainLoop, RepeatingTimerRunsUntilCancelledEvenFromInside) {
    VirtualMainLoop loop;
    int ticks = 0;
    platform::MainLoop::Token token;
    token = loop.postRepeating(250ms, [&] {
        // Cancelling from inside its own run stops the timer: 2s would allow eight ticks at 250ms,
        // yet only three happen and nothing stays pending.
        if (++ticks == 3) loop.cancel(token);
    });
    loop.advanceBy(2s);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(VirtualMainLoop, WatchedDescriptorRunsAsAnItemPerSignalUntilCancelled) {
    VirtualMainLoop loop;
    std::string order;
    auto watch = loop.watchReadable(7, [&] { order += "r"; });
    loop.signalReadable(7);
    loop.signalReadable(8);  // nobody watches it
    loop.post([&] { order += "p"; });
    EXPECT_EQ(order, "");
    loop.runUntilIdle();
    EXPECT_EQ(order, "rp");
    loop.signalReadable(7);
    loop.cancel(watch);  // a signal already queued does not reach a cancelled watch
    loop.runUntilIdle();
    EXPECT_EQ(order, "rp");
    EXPECT_FALSE(loop.isWatched(7));
    loop.cancel(watch);
    auto other = loop.postAfter(1ms, [&] { order += "t"; });
    EXPECT_NE(other, watch);
    loop.advanceBy(1ms);
    EXPECT_EQ(order, "rpt");
}
