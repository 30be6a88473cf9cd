/*
 * Tests PollMainLoop on a VirtualClock, with each turn run by runOnce(0ns). Items posted during a
 * turn wait for the next turn, and delayed and repeating items run by due time until cancelled.
 * Descriptor watches are level-triggered, and those added with watchReadableFirst run before
 * ordinary ones. A cancel made by an earlier callback in a turn stops a later watch.
 * takeReadableThisTurn lets one callback claim descriptors that are ready in the same turn, so
 * their own callbacks are skipped.
 */
#include "Platform/PollMainLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Turns never wait here: the clock is virtual, and a turn is asked to wait for nothing.
class PollMainLoopTest : public ::testing::Test {
protected:
    // Closes the pipe ends that makePipe opened.
    ~PollMainLoopTest() override {
        for (int fd : pipe_) ::close(fd);
    }
    std::size_t turn() { return loop.runOnce(0ns); }
    void makePipe() {
        // Nonblocking ends, so a read in a callback on an empty pipe returns instead of stalling
        // the turn.
        ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
    }
    VirtualClock clock;
    PollMainLoop loop{clock};
    int pipe_[2] = {-1, -1};
    std::vector<std::string> trace;
};

TEST_F(PollMainLoopTest, PostedItemsRunInOrderAndItemsTheyPostRunOnTheNextTurn) {
    loop.post([&] {
        trace.push_back("a");
        loop.post([&] { trace.push_back("c"); });
    });
    loop.post([&] { trace.push_back("b"); });
    // The count 2 shows that c, posted inside a, is left for the next turn.
    EXPECT_EQ(turn(), 2u);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    turn();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PollMainLoopTest, DelayedItemsRunWhenDueInDueOrderAndCancelledOnesNever) {
    loop.postAfter(20ms, [&] { trace.push_back("20"); });
    auto cancelled = loop.postAfter(5ms, [&] { trace.push_back("cancelled"); });
    loop.postAfter(10ms, [&] { trace.push_back("10"); });
    loop.cancel(cancelled);
    loop.cancel(cancelled);  // idempotent
    turn();
    EXPECT_TRUE(trace.empty());
    // At 15ms only the 10ms item is due; the cancelled 5ms item never runs, and the 20ms item
    // waits for the next advance.
    clock.advance(15ms);
    turn();
    EXPECT_EQ(trace, (std::vector<std::string>{"10"}));
    clock.advance(5ms);
    turn();
    EXPECT_EQ(trace, (std::vector<std::string>{"10", "20"}));
    loop.cancel(MainLoop::Token{});
}

TEST_F(PollMainLoopTest, RepeatingItemsRunEachIntervalUntilTheyCancelThemselves) {
    int runs = 0;
    MainLoop::Token token;
    // Five 10ms steps would allow five runs; the cancel during the third run stops the rest.
    token = loop.postRepeating(10ms, [&] {
        if (++runs == 3) loop.cancel(token);
    });
    for (int i = 0; i < 5; ++i) {
        clock.advance(10ms);
        turn();
    }
    EXPECT_EQ(runs, 3);
}

TEST_F(PollMainLoopTest, WatchRunsWhileDataRemainsAndNotAfterCancel) {
    makePipe();
    int runs = 0;
    auto token = loop.watchReadable(pipe_[0], [&] { ++runs; });
    turn();
    EXPECT_EQ(runs, 0) << "nothing to read yet";
    ASSERT_EQ(::write(pipe_[1], "xy", 2), 2);
    turn();
    turn();
    EXPECT_EQ(runs, 2) << "level-triggered: unread data keeps the watch running";
    char buffer[4];
    // Reading both bytes drains the pipe, so the next turn does not run the watch.
    ASSERT_EQ(::read(pipe_[0], buffer, sizeof buffer), 2);
    turn();
    EXPECT_EQ(runs, 2);
    // Data is written but the watch is cancelled before the turn, so it must not run and no watch
    // may remain.
    ASSERT_EQ(::write(pipe_[1], "z", 1), 1);
    loop.cancel(token);
    turn();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(loop.watchCount(), 0u);
}

TEST_F(PollMainLoopTest, AWatchCancelledByAnEarlierCallbackOfTheSameTurnDoesNotRun) {
    makePipe();
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    MainLoop::Token second;
    bool secondRan = false;
    // Both watches are ordinary and ready in the same turn, so this one runs first; its cancel
    // must take effect before the second is reached.
    loop.watchReadable(pipe_[0], [&] { loop.cancel(second); });
    second = loop.watchReadable(pipe_[0], [&] { secondRan = true; });
    turn();
    EXPECT_FALSE(secondRan);
}

TEST_F(PollMainLoopTest, WatchesThatComeFirstAreServedFirstWhateverTheOrderTheyWereMadeIn) {
    makePipe();
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    loop.watchReadable(pipe_[0], [&] { trace.push_back("socket"); });
    loop.watchReadableFirst(pipe_[0], [&] { trace.push_back("keyboard"); });
    loop.watchReadable(pipe_[0], [&] { trace.push_back("another socket"); });
    loop.watchReadableFirst(pipe_[0], [&] { trace.push_back("second keyboard"); });
    turn();
    // First-watches run in the order they were made, then ordinary watches in the order they were
    // made.
    EXPECT_EQ(trace, (std::vector<std::string>{"keyboard", "second keyboard", "socket", "another socket"}));
}

// A keyboard's callback reads the other keyboards ready in the same turn, so that their keys
// can be merged by time: those it takes do not run in that turn; one not ready is not taken.
TEST_F(PollMainLoopTest, ACallbackTakesTheDescriptorsReadyInItsTurnWhoseCallbacksThenDoNotRun) {
    int a[2], b[2], c[2];
    for (int* p : {a, b, c}) ASSERT_EQ(::pipe2(p, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::write(a[1], "x", 1), 1);
    ASSERT_EQ(::write(b[1], "x", 1), 1);
    std::vector<bool> taken;
    char sink;
    loop.watchReadableFirst(a[0], [&] {
        trace.push_back("a");
        (void)!::read(a[0], &sink, 1);
        // b was ready this turn, so the first take returns true and claims it. c had no data, so
        // it returns false. A second take of b returns false because b was already taken.
        taken = {loop.takeReadableThisTurn(b[0]), loop.takeReadableThisTurn(c[0]), loop.takeReadableThisTurn(b[0])};
        (void)!::read(b[0], &sink, 1);
    });
    loop.watchReadableFirst(b[0], [&] { trace.push_back("b"); });
    loop.watchReadableFirst(c[0], [&] { trace.push_back("c"); });
    turn();
    EXPECT_EQ(trace, std::vector<std::string>{"a"});
    EXPECT_EQ(taken, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(loop.takeReadableThisTurn(b[0])) << "outside a turn the loop cannot tell";
    for (int* p : {a, b, c}) ::close(p[0]), ::close(p[1]);
}

TEST_F(PollMainLoopTest, AWatchMayCancelItselfAndQuitEndsRun) {
    makePipe();
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    MainLoop::Token token;
    token = loop.watchReadable(pipe_[0], [&] {
        loop.cancel(token);
        // quit makes run return; since the watch cancelled itself, no watch remains.
        loop.quit();
    });
    loop.run();
    EXPECT_EQ(loop.watchCount(), 0u);
}

}  // namespace
}  // namespace platform
