#include "Orvane/Application/QtMainLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace orvane;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace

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
    loop.cancel(cancelled);
    loop.cancel(cancelled);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    std::vector<std::string> posted;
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
    token = loop.postRepeating(platform::Nanoseconds(0), [&] {
        if (++runs == 3) loop.cancel(token);
    });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 3);
}
