/*
 * Checks where RemapDebugLogSink puts its log, and how it writes there, on a real temporary
 * folder. The log goes under XDG_STATE_HOME when that is absolute, otherwise under
 * HOME/.local/state, and in an orvane-<uid> folder under TMPDIR when the state folder cannot be
 * made. Each test sets variables on a SimulatedProcessEnvironment, builds a sink from it and a
 * VirtualClock, calls write then drain, and reads the file back with fileText, since lines are
 * checked only after drain. A table-driven test plants links, hard links, FIFOs, oversized and
 * foreign-owned files at the log's place and uses filesHolding to check that the typed text lands
 * only in a private file, or nowhere.
 */
#include "Orvane/Engine/Testing/EngineHarness.h"

#include "Platform/Date.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace orvane;
using orvane::testing::fileText;
using orvane::testing::TemporaryFolder;

namespace {

// Creates or truncates the file; if the file cannot be opened nothing happens and no error is
// raised.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

unsigned modeOf(const std::string& path) {
    struct stat info{};
    // The lstat result is not checked: for a missing path info stays zeroed and 0 comes back, so a
    // missing file fails the 0600 and 0700 checks. lstat reports a link's own mode, not its
    // target's.
    lstat(path.c_str(), &info);
    // Masking with 0777 drops the file-type bits, so results compare directly with 0600 and 0700.
    return info.st_mode & 0777;
}

// Every regular file under `root` whose text holds `needle`.
std::vector<std::string> filesHolding(const std::string& root, const std::string& needle) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink() && fileText(entry.path()).find(needle) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

class DebugLogSink : public ::testing::Test {
protected:
    std::string uidText() const { return std::to_string(getuid()); }
    // Calls the static chooser directly with the real uid; it also creates the folder, which is
    // why folder modes are checked right after it.
    std::string chosen() const { return RemapDebugLogSink::chooseFilePath(environment, getuid()); }

    TemporaryFolder folder;
    platform::SimulatedProcessEnvironment environment;
    // Left untouched, this clock stamps lines as [2026-01-01T00:00:00Z], as the first test
    // expects.
    platform::VirtualClock clock;
};

}  // namespace

TEST_F(DebugLogSink, LivesInThePrivateStateFolder) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    EXPECT_EQ(chosen(), folder.path() + "/state/Orvane/remap-debug.log");
    EXPECT_EQ(modeOf(folder.path() + "/state/Orvane"), 0700u);

    environment.set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
    environment.set("HOME", folder.path() + "/home");
    // With the relative XDG value skipped, the path comes from HOME/.local/state.
    EXPECT_EQ(chosen(), folder.path() + "/home/.local/state/Orvane/remap-debug.log");

    // The file comes with the first line: with debug logging off there is none.
    RemapDebugLogSink sink(environment, clock);
    EXPECT_FALSE(std::filesystem::exists(sink.filePath()));
    sink.write("first");
    // drain is what puts queued lines on disk, so the mode and text are read only after it.
    sink.drain();
    EXPECT_EQ(modeOf(sink.filePath()), 0600u);
    EXPECT_EQ(fileText(sink.filePath()), "[2026-01-01T00:00:00Z] first\n");
}

TEST_F(DebugLogSink, FallsBackToAPrivateFolderOfThisUserUnderTheTemporaryFolder) {
    // A regular file at the state root makes creating folders under it fail, which forces the
    // TMPDIR fallback.
    writeFile(folder.path() + "/blocker", "a file where a folder should be");
    environment.set("XDG_STATE_HOME", folder.path() + "/blocker/state");
    environment.set("TMPDIR", folder.path());
    // For uid 1000 this is <folder>/orvane-1000/remap-debug.log.
    auto expected = folder.path() + "/orvane-" + uidText() + "/remap-debug.log";
    EXPECT_EQ(chosen(), expected);
    EXPECT_EQ(modeOf(folder.path() + "/orvane-" + uidText()), 0700u);
}

TEST_F(DebugLogSink, RefusesAFallbackFolderPlantedAsALinkAndDropsTheLines) {
    writeFile(folder.path() + "/blocker", "");
    std::filesystem::create_directory(folder.path() + "/elsewhere");
    // The fallback name exists, but as a link to another folder; the sink must refuse it rather
    // than follow it.
    std::filesystem::create_directory_symlink(folder.path() + "/elsewhere", folder.path() + "/orvane-" + uidText());
    environment.set("XDG_STATE_HOME", folder.path() + "/blocker/state");
    environment.set("TMPDIR", folder.path());
    RemapDebugLogSink sink(environment, clock);
    // An empty filePath means no place was accepted; later writes are then dropped.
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
    // Whatever is at the log path is replaced by a link to a file with known text, which must
    // still be unchanged after the write.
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
    // An empty message still gets a stamped line ending in a space, and embedded newlines are kept
    // as they are, with no second stamp.
    sink.write("");
    sink.write("two\nlines");
    std::string expected = "[2026-03-14T09:26:53Z] first\n[2026-03-14T09:26:53Z] \n[2026-03-14T09:26:53Z] two\nlines\n";
    // Another 500 lines before one drain check that order holds across a long queue.
    for (int i = 0; i < 500; ++i) {
        sink.write("line " + std::to_string(i));
        expected += "[2026-03-14T09:26:53Z] line " + std::to_string(i) + "\n";
    }
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), expected);

    // Once the file is deleted under a live sink, the next drain recreates it with mode 0600
    // instead of writing to the old file.
    std::filesystem::remove(sink.filePath());
    sink.write("after deletion");
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), "[2026-03-14T09:26:53Z] after deletion\n");
    EXPECT_EQ(modeOf(sink.filePath()), 0600u);
}

TEST_F(DebugLogSink, EmptiesTheFileOnlyOnceItHasPassedTwoMillionBytes) {
    environment.set("XDG_STATE_HOME", folder.path() + "/state");
    RemapDebugLogSink sink(environment, clock);
    // With the default clock each write adds 28 bytes: a 22-character stamp, a space, "next" and a
    // newline.
    const std::string line = "[2026-01-01T00:00:00Z] next\n";

    // Exactly 2,000,000 bytes is not past the limit, so the line is appended and the size becomes
    // 2,000,028.
    writeFile(sink.filePath(), std::string(2'000'000, 'x'));
    sink.write("next");
    sink.drain();
    EXPECT_EQ(std::filesystem::file_size(sink.filePath()), 2'000'000u + line.size());

    // At 2,000,001 bytes the file is past the limit, so it is emptied before the write and holds
    // only the new line.
    writeFile(sink.filePath(), std::string(2'000'001, 'x'));
    sink.write("next");
    sink.drain();
    EXPECT_EQ(fileText(sink.filePath()), line);
}

// What may sit where the log goes. The line lands only in a private file of this user, in a
// private folder of this user; what is ours but open to others is closed first; anything else
// drops the line and is left as it was.
TEST_F(DebugLogSink, TypedKeysLandOnlyInAPrivateFileOfThisUser) {
    namespace fs = std::filesystem;
    const std::string state = folder.path() + "/state";
    const std::string main = state + "/Orvane";
    const std::string mainFile = main + "/remap-debug.log";
    const std::string tmp = folder.path() + "/tmp";
    const std::string fallback = tmp + "/orvane-" + uidText();
    const std::string fallbackFile = fallback + "/remap-debug.log";
    const std::string elsewhere = folder.path() + "/elsewhere";
    // An id offset from ours, so it can never be the running user.
    const uid_t stranger = getuid() + 4242;
    // Giving files to another user needs root, so cases marked as planting another user's files
    // are skipped otherwise.
    const bool canPlantAnotherUsersFiles = getuid() == 0;

    auto mode = [](const std::string& path, unsigned bits) { fs::permissions(path, fs::perms(bits)); };
    // lchown changes the named entry itself, never a link's target; the ASSERT returns only from
    // the lambda but still fails the test.
    auto strangers = [&](const std::string& path) { ASSERT_EQ(lchown(path.c_str(), stranger, stranger), 0); };
    auto blockStateFolder = [&] { writeFile(state, "a file where the folder should be"); };
    rlimit fileSize{};
    // The current file-size limit is saved so the disk-full case can restore it in its mend step.
    getrlimit(RLIMIT_FSIZE, &fileSize);

    enum class Lands { inMain, inFallback, nowhere };
    struct Case {
        const char* what;
        std::function<void()> plant;
        Lands lands;
        bool plantsAnotherUsersFiles = false;
        // Runs after the sink is destroyed, to undo anything plant changed for the whole process.
        std::function<void()> mend = [] {};
    };
    const Case cases[] = {
        {"nothing yet", [] {}, Lands::inMain},
        {"our folder open to all", [&] { fs::create_directories(main); mode(main, 0755); }, Lands::inMain},
        {"our file readable by all", [&] {
             fs::create_directories(main);
             writeFile(mainFile, "older\n");
             mode(mainFile, 0644);
         }, Lands::inMain},
        {"a 100 MB file", [&] {
             fs::create_directories(main);
             writeFile(mainFile, "");
             mode(mainFile, 0600);
             // A sparse 100 MB file is far past the size limit; the later check that the file is
             // under 100 bytes proves it was emptied.
             fs::resize_file(mainFile, 100'000'000);
         }, Lands::inMain},
        {"the folder is a link", [&] {
             fs::create_directories(state);
             fs::create_directories(elsewhere);
             // With the main folder a link, the sink moves to the TMPDIR fallback instead of
             // dropping the line.
             fs::create_directory_symlink(elsewhere, main);
         }, Lands::inFallback},
        {"the file is a link", [&] {
             fs::create_directories(main);
             fs::create_directories(elsewhere);
             writeFile(elsewhere + "/victim", "");
             fs::create_symlink(elsewhere + "/victim", mainFile);
         }, Lands::nowhere},
        {"the file has a second name", [&] {
             fs::create_directories(main);
             writeFile(mainFile, "");
             mode(mainFile, 0600);
             // With a second name for the file, the line is expected to be dropped and the file
             // left as it was.
             fs::create_hard_link(mainFile, folder.path() + "/second-name");
         }, Lands::nowhere},
        {"the file is a FIFO", [&] {
             fs::create_directories(main);
             // A FIFO is not a regular file, so the line is expected to be dropped.
             ASSERT_EQ(mkfifo(mainFile.c_str(), 0600), 0);
         }, Lands::nowhere},
        {"the file is a folder", [&] { fs::create_directories(mainFile); }, Lands::nowhere},
        {"the disk is full", [&] {
             // SIGXFSZ is ignored so that writing past the zero file-size limit fails with an
             // error instead of killing the test process.
             signal(SIGXFSZ, SIG_IGN);
             rlimit none = fileSize;
             none.rlim_cur = 0;
             setrlimit(RLIMIT_FSIZE, &none);
         }, Lands::nowhere, false, [&] { setrlimit(RLIMIT_FSIZE, &fileSize); }},
        {"our fallback folder open to all", [&] {
             blockStateFolder();
             fs::create_directories(fallback);
             mode(fallback, 0777);
         }, Lands::inFallback},
        {"someone else's fallback folder, open to all, with a file planted for all", [&] {
             blockStateFolder();
             fs::create_directories(fallback);
             writeFile(fallbackFile, "");
             mode(fallbackFile, 0666);
             mode(fallback, 0777);
             strangers(fallbackFile);
             strangers(fallback);
         }, Lands::nowhere, true},
        {"someone else's file, open to all, in our folder", [&] {
             fs::create_directories(main);
             writeFile(mainFile, "");
             mode(mainFile, 0666);
             strangers(mainFile);
         }, Lands::nowhere, true},
    };
    environment.set("XDG_STATE_HOME", state);
    environment.set("TMPDIR", tmp);
    for (const auto& c : cases) {
        if (c.plantsAnotherUsersFiles && !canPlantAnotherUsersFiles) continue;
        SCOPED_TRACE(c.what);
        // Each case starts from an empty test folder, so nothing planted by one case reaches the
        // next.
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
        // TMPDIR must exist for the fallback folder to be made inside it.
        fs::create_directories(tmp);
        c.plant();
        {
            // The sink lives in its own scope, so it is destroyed before mend restores the
            // file-size limit and before the folder is searched.
            RemapDebugLogSink sink(environment, clock);
            sink.write("typed keys");
            sink.drain();
        }
        c.mend();
        auto holding = filesHolding(folder.path(), "typed keys");
        switch (c.lands) {
            case Lands::inMain:
            case Lands::inFallback: {
                const auto& file = c.lands == Lands::inMain ? mainFile : fallbackFile;
                EXPECT_EQ(holding, std::vector<std::string>{file});
                EXPECT_EQ(modeOf(file), 0600u);
                // The folder holding the file must be 0700 even when it was planted as 0755 or
                // 0777.
                EXPECT_EQ(modeOf(file.substr(0, file.rfind('/'))), 0700u);
                // Under 100 bytes means only the one new line is there, so any older content was
                // removed.
                EXPECT_LT(fs::file_size(file), 100u);
                break;
            }
            case Lands::nowhere: EXPECT_EQ(holding, std::vector<std::string>{}); break;
        }
        for (const auto& planted : {mainFile, fallbackFile}) {
            struct stat info{};
            // Files planted for the other user must be left alone, still owned by them and still
            // mode 0666.
            if (lstat(planted.c_str(), &info) == 0 && info.st_uid == stranger) {
                EXPECT_EQ(info.st_mode & 0777, 0666u);
            }
        }
    }
}
