#include "Platform/Testing/EngineHarness.h"

#include "Platform/Date.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using orvane::testing::fileText;
using orvane::testing::TemporaryFolder;

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

unsigned modeOf(const std::string& path) {
    struct stat info{};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class DebugLogSink : public ::testing::Test {
protected:
    std::string uidText() const { return std::to_string(getuid()); }
    std::string chosen() const { return RemapDebugLogSink::chooseFilePath(environment, getuid()); }

    TemporaryFolder folder;
    platform::SimulatedProcessEnvironment environment;
    platform::VirtualClock clock;
};

}  // namespace

TEST_F(DebugLogSink, LivesInThePrivateStateFolder) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    EXPECT_EQ(chosen(), folder.path() + "/state/Orvane/remap-debug.log");
    EXPECT_EQ(modeOf(folder.path() + "/state/Orvane"), 0700u);

    environment.set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
    environment.set("HOME", folder.path() + "/home");
    EXPECT_EQ(chosen(), folder.path() + "/home/.local/state/Orvane/remap-debug.log");

    RemapDebugLogSink sink(environment, clock);
    EXPECT_EQ(modeOf(sink.filePath()), 0600u);
    EXPECT_EQ(fileText(sink.filePath()), "");
}

TEST_F(DebugLogSink, FallsBackToAPrivateFolderOfThisUserUnderTheTemporaryFolder) {
    writeFile(folder.path() + "/blocker", "a file where a folder should be");
    environment.set("XDG_STATE_HOME", folder.path() + "/blocker/state");
    environment.set("TMPDIR", folder.path());
    auto expected = folder.path() + "/orvane-" + uidText() + "/remap-debug.log";
    EXPECT_EQ(chosen(), expected);
    EXPECT_EQ(modeOf(folder.path() + "/orvane-" + uidText()), 0700u);
}

TEST_F(DebugLogSink, RefusesAFallbackFolderPlantedAsALinkAndDropsTheLines) {
    writeFile(folder.path() + "/blocker", "");
    std::filesystem::create_directory(folder.path() + "/elsewhere");
    std::filesystem::create_directory_symlink(folder.path() + "/elsewhere", folder.path() + "/orvane-" + uidText());
    environment.set("XDG_STATE_HOME", folder.path() + "/blocker/state");
    environment.set("TMPDIR", folder.path());
    RemapDebugLogSink sink(environment, clock);
    EXPECT_EQ(sink.filePath(), "");
    sink.write("typed keys");
    sink.drain();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() + "/elsewhere"));
}

TEST_F(DebugLogSink, NeverWritesThroughALinkPlantedAtTheFile) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    RemapDebugLogSink sink(environment, clock);
    auto victim = folder.path() + "/victim";
    writeFile(victim, "precious\n");
    std::filesystem::remove(sink.filePath());
    std::filesystem::create_symlink(victim, sink.filePath());
    sink.write("typed keys");
    sink.drain();
    EXPECT_EQ(fileText(victim), "precious\n");
}

TEST_F(DebugLogSink, AppendsTimeStampedLinesInOrder) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    clock.setWallOrigin(platform::Date::fromSeconds(1'773'480'413).nanosSinceEpoch);  // 2026-03-14T09:26:53Z
    RemapDebugLogSink sink(environment, clock);
    sink.write("first");
    sink.write("");
    sink.write("two\nlines");
    std::string expected = "[2026-03-14T09:26:53Z] first\n[2026-03-14T09:26:53Z] \n[2026-03-14T09:26:53Z] two\nlines\n";
    for (int i = 0; i < 500; ++i) {
        sink.write("line " + std::to_string(i));
        expected += "[2026-03-14T09:26:53Z] line " + std::to_string(i) + "\n";
    }
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), expected);

    std::filesystem::remove(sink.filePath());
    sink.write("after deletion");
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), "[2026-03-14T09:26:53Z] after deletion\n");
    EXPECT_EQ(modeOf(sink.filePath()), 0600u);
}

TEST_F(DebugLogSink, EmptiesTheFileOnlyOnceItHasPassedTwoMillionBytes) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    RemapDebugLogSink sink(environment, clock);
    const std::string line = "[2026-01-01T00:00:00Z] next\n";

    writeFile(sink.filePath(), std::string(2'000'000, 'x'));
    sink.write("next");
    sink.drain();
    EXPECT_EQ(std::filesystem::file_size(sink.filePath()), 2'000'000u + line.size());

    writeFile(sink.filePath(), std::string(2'000'001, 'x'));
    sink.write("next");
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), line);
}
