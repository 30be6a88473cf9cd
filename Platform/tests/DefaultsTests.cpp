#include "Platform/Defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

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

class FileDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvane-defaults-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        path = (dir / "nested" / "com.example.json").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(FileDefaultsTest, ValuesSurviveAReopenAndTheFileIsPrivate) {
    {
        FileDefaults defaults(path);
        defaults.set("json", std::string("{\"a\":1}"));
        defaults.set("count", std::int64_t(-3));
        defaults.set("ratio", 0.25);
        defaults.set("done", false);
        defaults.set("blob", Bytes{0, 255, 7});
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    FileDefaults reopened(path);
    EXPECT_EQ(reopened.string("json"), "{\"a\":1}");
    EXPECT_EQ(reopened.integer("count"), -3);
    EXPECT_DOUBLE_EQ(reopened.number("ratio"), 0.25);
    EXPECT_FALSE(reopened.boolean("done"));
    EXPECT_TRUE(reopened.object("done"));
    EXPECT_EQ(reopened.data("blob"), (Bytes{0, 255, 7}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const auto& entry : std::filesystem::directory_iterator(dir / "nested"))
        EXPECT_EQ(entry.path().filename(), "com.example.json");  // no temporary left behind
}

TEST_F(FileDefaultsTest, CorruptFileReadsAsEmpty) {
    std::filesystem::create_directories(dir / "nested");
    std::ofstream(path) << "{ not json";
    FileDefaults defaults(path);
    EXPECT_TRUE(defaults.allKeys().empty());
    defaults.set("a", std::int64_t(1));
    EXPECT_EQ(FileDefaults(path).integer("a"), 1);
}
