/*
 * Tests reading a process's start time from its stat file under a given proc folder, naming its
 * executable only while its id, user and start time still match, and reading its command name and
 * other entries.
 */
#include "Platform/ProcessIdentity.h"

#include "Platform/LocalService.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform;

// The start time is field 22 of the stat line, counted from after the last closing parenthesis, so
// a name holding ") S 1 2 (" still yields 99; a line cut short or a non-number in that field
// yields nothing.
TEST(ProcessIdentity, TheStartTimeIsReadPastANameThatHoldsSpacesAndParentheses) {
    testkit::TemporaryFolder proc;
    const struct {
        const char* what;
        const char* stat;
        std::optional<std::uint64_t> startTime;
    } cases[] = {
        {"plain", "77 (bash) S 1 77 77 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 123456 1 2 3\n", 123456},
        {"a name that plays the end of the name", "77 (a) S 1 2 (b) S 1 77 77 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 99 1\n", 99},
        {"cut short", "77 (bash) S 1 77 77 0\n", std::nullopt},
        {"no number", "77 (bash) S 1 77 77 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 12x 1\n", std::nullopt},
    };
    int pid = 77;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto folder = proc.file(std::to_string(pid));
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/stat") << c.stat;
        EXPECT_EQ(processStartTime(pid, proc.path()), c.startTime);
        ++pid;
    }
    // No folder was made for id 5, so a process that is gone reads as nothing.
    EXPECT_EQ(processStartTime(5, proc.path()), std::nullopt) << "gone";
}

TEST(ProcessIdentity, TheExecutableIsNamedOnlyWhileTheIdStillNamesTheSameProcess) {
    auto self = ::getpid();
    auto started = processStartTime(self);
    ASSERT_TRUE(started);
    EXPECT_EQ(processExecutable({self, ::getuid(), *started}), std::filesystem::read_symlink("/proc/self/exe").string());
    // A start time one tick later plays a new process that took the same id, and no name is given
    // for it.
    EXPECT_EQ(processExecutable({self, ::getuid(), *started + 1}), std::nullopt) << "a later process at that id";
    EXPECT_EQ(processExecutable({self, ::getuid(), 0}), std::nullopt) << "no start time, no name";
}

TEST(ProcessIdentity, AProcessIsNamedByItsCommandWithoutTheLineEnd) {
    std::ifstream comm("/proc/self/comm");
    std::string expected;
    std::getline(comm, expected);
    EXPECT_EQ(platform::processName(::getpid()), expected);
    EXPECT_EQ(platform::processName(0), std::nullopt);
    EXPECT_EQ(platform::readProcessEntry(::getpid(), "no-such-entry"), std::nullopt);
}
