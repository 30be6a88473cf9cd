/*
 * Tests the defaults store in two forms: MemoryDefaults for typed conversion, registered values,
 * failing writes and observers, and FileDefaults for how the settings file is read, written and
 * guarded on disk. The file tests share a fixture that gives each test a fresh temporary folder,
 * with a nested settings folder that may not exist yet, and a capturing log whose messages the
 * tests count. Helpers read and write raw file text and read permission bits without following
 * links. Another helper lists whatever besides the settings file is left in its folder, which is
 * how leftover temporaries and moved-aside files are found.
 */
#include "Platform/AtomicFile.h"
#include "Platform/Defaults.h"
#include "Platform/Json.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

// An integer reads back as its decimal text, and text reads as an integer by truncation, so "7.5"
// gives 7 while number keeps 7.5. Bytes give no string and integer 0, and a missing key gives 0
// instead of failing.
TEST(Defaults, TypedReadsConvertLikeThePlatform) {
    MemoryDefaults defaults;
    defaults.set("count", std::int64_t(42));
    defaults.set("text", std::string("7.5"));
    defaults.set("flag", true);
    defaults.set("blob", Bytes{1, 2, 3});
    EXPECT_EQ(defaults.string("count"), "42");
    EXPECT_EQ(defaults.integer("text"), 7);
    EXPECT_DOUBLE_EQ(defaults.number("text"), 7.5);
    EXPECT_TRUE(defaults.boolean("flag"));
    EXPECT_EQ(defaults.integer("blob"), 0);
    EXPECT_FALSE(defaults.string("blob"));
    EXPECT_EQ(defaults.data("blob"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(defaults.object("absent"));
    EXPECT_EQ(defaults.integer("absent"), 0);
}

// Each text is checked twice. convertedBoolean gives the three-way answer, and boolean on a stored
// string turns an unrecognised text into false. Numeric text reads by its value: 0 is false, while
// 1 and 2.5 are true.
TEST(Defaults, TextReadsAsABooleanInBothDirections) {
    struct Case {
        const char* text;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"YES", true},   {"yes", true},    {"true", true}, {"TRUE", true}, {"Y", true},  {"y", true},
        {"NO", false},   {"no", false},    {"false", false}, {"FALSE", false}, {"N", false}, {"n", false},
        {"1", true},     {"0", false},     {"2.5", true},  {"maybe", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convertedBoolean(DefaultsValue(std::string(c.text))), c.expected);
        MemoryDefaults defaults;
        defaults.set("flag", std::string(c.text));
        EXPECT_EQ(defaults.boolean("flag"), c.expected.value_or(false));
    }
}

// A registered value sits under any stored one: set hides it, remove shows it again, and allKeys
// lists the key even though nothing was stored.
TEST(Defaults, RegisteredValuesAreVisibleButSurviveRemoval) {
    MemoryDefaults defaults;
    defaults.registerDefaults({{"mode", std::string("auto")}});
    EXPECT_EQ(defaults.string("mode"), "auto");
    defaults.set("mode", std::string("manual"));
    EXPECT_EQ(defaults.string("mode"), "manual");
    defaults.remove("mode");
    EXPECT_EQ(defaults.string("mode"), "auto");
    EXPECT_EQ(defaults.allKeys(), std::vector<std::string>{"mode"});
}

// A failed write still changes the value in memory, and the next write that succeeds, even a
// remove, makes lastWriteSucceeded true again.
TEST(Defaults, TheSimulatorCanFailItsWrites) {
    MemoryDefaults defaults;
    defaults.setWritesFail(true);
    defaults.set("a", std::int64_t(1));
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_EQ(defaults.integer("a"), 1);
    defaults.setWritesFail(false);
    defaults.remove("a");
    EXPECT_TRUE(defaults.lastWriteSucceeded());
}

// Two notices arrive, one for set and one for remove; the set after removeObserver is not heard.
TEST(Defaults, ObserversHearEveryChangeSynchronously) {
    MemoryDefaults defaults;
    int notices = 0;
    auto id = defaults.addObserver([&] { ++notices; });
    defaults.set("a", std::int64_t(1));
    defaults.remove("a");
    defaults.removeObserver(id);
    defaults.set("a", std::int64_t(2));
    EXPECT_EQ(notices, 2);
}

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// lstat describes a link itself, not its target, and only the permission bits are kept; for
// example, 0100600 for a regular file gives 0600.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A process id that no process holds: a child's, once it has been reaped.
pid_t deadProcessId() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the test process would otherwise run
    // a second time in the child; waitpid reaps the child, which frees its id.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class FileDefaultsTest : public ::testing::Test {
protected:
    // Everything in the settings folder but the settings file.
    std::vector<std::string> othersInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != path) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members initialise in declaration order, so the temporary folder exists before dir takes its
    // path. The nested folder is not created here, so FileDefaults has to make it.
    testkit::TemporaryFolder temporary;
    const fs::path dir{temporary.path()};
    const fs::path folder = dir / "nested";
    const std::string path = (folder / "com.example.json").string();
    CapturingUnifiedLog log;
};

}  // namespace

// Values go through a close and a reopen. A string that looks like JSON comes back as a string, a
// false boolean still exists as an object, and the file can be read and written by its owner only.
TEST_F(FileDefaultsTest, ValuesSurviveAReopenAndTheFileIsPrivate) {
    {
        FileDefaults defaults(path, log);
        defaults.set("json", std::string("{\"a\":1}"));
        defaults.set("count", std::int64_t(-3));
        defaults.set("ratio", 0.25);
        defaults.set("done", false);
        defaults.set("blob", Bytes{0, 255, 7});
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    FileDefaults reopened(path, log);
    EXPECT_EQ(reopened.string("json"), "{\"a\":1}");
    EXPECT_EQ(reopened.integer("count"), -3);
    EXPECT_DOUBLE_EQ(reopened.number("ratio"), 0.25);
    EXPECT_FALSE(reopened.boolean("done"));
    EXPECT_TRUE(reopened.object("done"));
    EXPECT_EQ(reopened.data("blob"), (Bytes{0, 255, 7}));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(othersInFolder(), std::vector<std::string>{});  // no temporary left behind
    EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

// What sits at the settings path when the application starts. A file that is not a JSON object
// is moved aside and the domain starts empty; anything that is not a regular file is left as
// it is and nothing is saved over it. Either way the start-up ends, with one line in the log.
TEST_F(FileDefaultsTest, HostileFilesAreNeverLostAndNeverHang) {
    enum class Outcome { movedAside, leftAlone };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        Outcome outcome;
    };
    // Makes a plant that writes the given text; the text is captured by value, so each case keeps
    // its own copy.
    auto text = [](std::string contents) { return [contents](const fs::path& at) { writeText(at, contents); }; };
    const Case cases[] = {
        {"truncated", text(R"({"onboardingCompleted":true,"toggleOrvaneHotkey":"ctrl+)"), Outcome::movedAside},
        {"empty", text(""), Outcome::movedAside},
        {"garbage", text("\x7f" "ELF\x02\x01\x01\xff\xfe"), Outcome::movedAside},
        {"array", text(R"([{"onboardingCompleted":true}])"), Outcome::movedAside},
        {"bytes after a NUL", text(std::string(R"({"a":1})") + '\0' + "]]]] garbage"), Outcome::movedAside},
        {"nested too deep", text(std::string(100000, '[')), Outcome::movedAside},
        {"two byte-order marks", text("\xEF\xBB\xBF\xEF\xBB\xBF{\"a\":1}"), Outcome::movedAside},
        {"100 MB", [](const fs::path& at) {
             // Only a brace is written, and resize_file pads the file with zero bytes to 100 MB,
             // which is too large to read into the expected text.
             writeText(at, "{");
             fs::resize_file(at, 100'000'000);
         }, Outcome::movedAside},
        {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, Outcome::leftAlone},
        {"directory", [](const fs::path& at) { fs::create_directory(at); }, Outcome::leftAlone},
        {"link to a FIFO", [](const fs::path& at) {
             // The FIFO sits beside the path and the link sits at the path, so anything that
             // follows the link and opens the FIFO for reading would wait for a writer that never
             // comes.
             ASSERT_EQ(::mkfifo((at.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(at.string() + ".fifo", at);
         }, Outcome::leftAlone},
        {"link loop", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }, Outcome::leftAlone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each case, so a file moved aside in one case is not counted in
        // the next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        log.clear();
        c.plant(path);
        // The type is read without following links, so the left-alone cases can check that the
        // path is still the same kind of thing afterwards.
        auto before = fs::symlink_status(path).type();
        // Only files under 1 MB are read for comparison; the 100 MB case is checked by size alone.
        auto isSmallFile = before == fs::file_type::regular && fs::file_size(path) < 1'000'000;
        auto contents = isSmallFile ? fileText(path) : "";
        auto size = before == fs::file_type::regular ? fs::file_size(path) : 0;

        FileDefaults defaults(path, log);
        EXPECT_TRUE(defaults.allKeys().empty());
        // Start-up writes exactly one error line, whichever outcome the case has.
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_EQ(log.records()[0].level, LogLevel::error);

        defaults.set("onboardingCompleted", true);
        defaults.set("count", std::int64_t(2));
        EXPECT_EQ(defaults.integer("count"), 2);
        if (c.outcome == Outcome::movedAside) {
            auto others = othersInFolder();
            ASSERT_EQ(others.size(), 1u);
            // The moved file keeps the settings name with a .damaged- suffix and keeps its size
            // and bytes, and the log line names it.
            EXPECT_EQ(others[0].rfind("com.example.json.damaged-", 0), 0u) << others[0];
            EXPECT_EQ(fs::file_size(folder / others[0]), size);
            if (isSmallFile) {
                EXPECT_EQ(fileText(folder / others[0]), contents);
            }
            EXPECT_NE(log.messages()[0].find(others[0]), std::string::npos) << log.messages()[0];
            EXPECT_TRUE(defaults.lastWriteSucceeded());
            EXPECT_EQ(log.messages().size(), 1u);
            // A fresh reader finds the saved count, which shows that a new file took the bad one's
            // place.
            EXPECT_EQ(FileDefaults(path, log).integer("count"), 2);
        } else {
            EXPECT_EQ(fs::symlink_status(path).type(), before);
            // Nothing is written over a FIFO, a folder or a link, so both set calls fail, yet they
            // add only one line after the start-up line.
            EXPECT_FALSE(defaults.lastWriteSucceeded());
            // The failed write is reported once, not at every change.
            EXPECT_EQ(log.messages().size(), 2u);
        }
    }
}

// A leading byte-order mark is skipped when reading and is not written back. The list is not a
// typed value, so allKeys lists only the boolean, yet the list survives the rewrite.
TEST_F(FileDefaultsTest, AByteOrderMarkBeforeTheSettingsIsNoPartOfThem) {
    fs::create_directories(folder);
    writeText(path, "\xEF\xBB\xBF{\"onboardingCompleted\": true, \"list\": [1, 2]}\n");
    {
        FileDefaults defaults(path, log);
        EXPECT_TRUE(defaults.boolean("onboardingCompleted"));
        auto keys = defaults.allKeys();
        EXPECT_EQ(keys, std::vector<std::string>{"onboardingCompleted"});
        EXPECT_EQ(log.messages(), std::vector<std::string>{});
        defaults.set("count", std::int64_t(1));
    }
    EXPECT_EQ(othersInFolder(), std::vector<std::string>{});
    EXPECT_EQ(fileText(path).rfind("{", 0), 0u) << "written back as plain JSON";
    EXPECT_NE(fileText(path).find("\"list\": [1, 2]"), std::string::npos) << "what the typed values cannot hold is kept";
    FileDefaults reopened(path, log);
    EXPECT_TRUE(reopened.boolean("onboardingCompleted"));
    EXPECT_EQ(reopened.integer("count"), 1);
}

// After the rewrite each member must appear exactly as written, apart from the removed null. huge
// and wide are beyond a signed 64-bit integer, so object finds nothing for them, yet they are
// still kept as they were.
TEST_F(FileDefaultsTest, ValuesTheTypedReadsCannotHoldAreWrittenBackAsTheyWere) {
    fs::create_directories(folder);
    const std::vector<std::pair<std::string, std::string>> kept{
        {"list", R"([1, {"x": null}])"},
        {"nothing", "null"},
        {"huge", "123456789012345678901234567890"},
        {"wide", "18446744073709551615"},
        {"object", R"({"k": "v", "n": [true]})"},
        {"notData", R"({"$data": "***"})"},
        {R"(esc\"aped)", R"(["}, {", "\\\"", -0])"},
    };
    std::string text = "{\"count\": 5";
    // The file is put together by hand so that every member keeps its exact spelling, with a space
    // after the colon.
    for (const auto& [key, value] : kept) text += ",\n  \"" + key + "\":" + value;
    writeText(path, text + "}");

    FileDefaults defaults(path, log);
    EXPECT_EQ(defaults.integer("count"), 5);
    EXPECT_FALSE(defaults.object("huge"));
    EXPECT_FALSE(defaults.object("wide"));
    defaults.set("count", std::int64_t(6));
    defaults.remove("nothing");

    auto written = fileText(path);
    for (const auto& [key, value] : kept) {
        auto member = "\"" + key + "\": " + value;
        // Every member must be found as written, except the removed key, which must be gone.
        EXPECT_EQ(written.find(member) != std::string::npos, key != "nothing") << member << "\nin\n" << written;
    }
    auto reread = json::parse(written);
    EXPECT_EQ(reread["count"], 6);
    EXPECT_EQ(FileDefaults(path, log).integer("count"), 6);
    EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

TEST_F(FileDefaultsTest, ALinkedFileIsWrittenThroughAndStaysALink) {
    fs::create_directories(folder);
    fs::create_directories(dir / "dotfiles");
    writeText(dir / "dotfiles" / "settings.json", R"({"a": 1})");
    // The link target is relative to the settings folder. Writing must replace the target file,
    // not the link, so the path stays a link and the target holds the new member.
    fs::create_symlink("../dotfiles/settings.json", path);
    {
        FileDefaults defaults(path, log);
        EXPECT_EQ(defaults.integer("a"), 1);
        defaults.set("b", std::int64_t(2));
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(FileDefaults(path, log).integer("b"), 2);
    EXPECT_EQ(json::parse(fileText(dir / "dotfiles" / "settings.json"))["b"], 2);

    // A link to a file not yet made makes that file.
    fs::remove(path);
    // An absolute link target this time, and the file it names does not exist until the set.
    fs::create_symlink(dir / "dotfiles" / "later.json", path);
    FileDefaults(path, log).set("c", std::int64_t(3));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(json::parse(fileText(dir / "dotfiles" / "later.json"))["c"], 3);
    EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

// Each failure is reported once in the log and through lastWriteSucceeded(); the values stay in
// memory, and the next write that works clears it.
TEST_F(FileDefaultsTest, FailedWritesAreReportedOnceAndKeepTheOldFile) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // The current limits are kept so that room can put them back.
    rlimit fileSize{};
    ::getrlimit(RLIMIT_FSIZE, &fileSize);
    auto noSpace = [&] {
        // A write past the size limit raises SIGXFSZ, which would end the test process; with the
        // signal ignored, the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = fileSize;
        // Each later write carries the 200-character value, so every one of them passes the
        // 64-byte limit.
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    auto room = [&] { ::setrlimit(RLIMIT_FSIZE, &fileSize); };
    const Case cases[] = {
        {"the folder cannot be made", [&] {
             fs::remove_all(folder);
             // A plain file where the folder belongs makes creating the folder fail.
             writeText(folder, "a file where the folder should be");
         }, [&] { fs::remove(folder); }},
        {"the disk is full", noSpace, room},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        log.clear();
        // The folder is removed first, so the first set must create it.
        FileDefaults defaults(path, log);
        defaults.set("first", std::string("kept"));
        c.breakIt();
        defaults.set("second", std::string(200, 'x'));
        defaults.set("third", std::int64_t(3));
        c.mendIt();
        EXPECT_FALSE(defaults.lastWriteSucceeded());
        EXPECT_EQ(defaults.integer("third"), 3);
        // Two writes failed, yet there is one log line, and it names the settings path.
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_NE(log.messages()[0].find(path), std::string::npos) << log.messages()[0];
        // In the disk-full case the file from the first set remains and must be intact. In the
        // folder case nothing exists at the path, so there is nothing to reread.
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(FileDefaults(path, log).string("first"), "kept");
        }

        // With the fault mended, the next write saves every value held in memory, including the
        // third value that failed before, and clears the failure without adding a log line.
        defaults.set("fourth", std::int64_t(4));
        EXPECT_TRUE(defaults.lastWriteSucceeded());
        EXPECT_EQ(FileDefaults(path, log).integer("third"), 3);
        EXPECT_EQ(log.messages().size(), 1u);
        // No temporary from the failed writes is left behind.
        EXPECT_EQ(othersInFolder(), std::vector<std::string>{});
    }
}

TEST_F(FileDefaultsTest, OnlyOurOwnStaleTemporaryFilesAreRemovedAtStart) {
    fs::create_directories(folder);
    // Removed at start: the settings name followed by .tmp. and the id of a dead process or of
    // this one, optionally with a hex suffix. Kept: a live process's id, a suffix that is not hex,
    // an id that does not follow .tmp. directly, and another base name.
    const auto dead = std::to_string(deadProcessId());
    const auto own = std::to_string(::getpid());
    const std::vector<std::string> stale{"com.example.json.tmp." + dead, "com.example.json.tmp." + dead + ".0a1b2c3d",
                                         "com.example.json.tmp." + own + ".ffff0000"};
    const std::vector<std::string> kept{"com.example.json.tmp.1.0a1b2c3d",  // its process lives
                                        "com.example.json.tmp." + dead + ".notes",
                                        "com.example.json.tmp.link." + dead, "other.json.tmp." + dead};
    for (const auto& name : stale) writeText(folder / name, "{");
    for (const auto& name : kept) writeText(folder / name, "{");
    // This name matches the stale pattern but is a link, so it stays, and so does the file it
    // points to.
    fs::create_symlink(folder / ("other.json.tmp." + dead), folder / ("com.example.json.tmp." + dead + ".00"));

    FileDefaults defaults(path, log);
    auto expected = kept;
    expected.push_back("com.example.json.tmp." + dead + ".00");  // a link, not a file of ours
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(othersInFolder(), expected);
}

// The planted temporary sits at the name this process would use and is world-readable, yet the
// saved file must still end up 0600 and hold the new value.
TEST_F(FileDefaultsTest, AStaleTemporaryFileNeverLendsItsMode) {
    fs::create_directories(folder);
    FileDefaults defaults(path, log);
    // Left by an earlier process of the same id, world-readable.
    auto planted = folder / ("com.example.json.tmp." + std::to_string(::getpid()));
    // Planted after the store opened, so the start-up cleanup has already run and cannot remove
    // it.
    writeText(planted, "{}");
    fs::permissions(planted, fs::perms(0644));
    defaults.set("secret", std::string("value"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(FileDefaults(path, log).string("secret"), "value");
}
