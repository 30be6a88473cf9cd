#include "Platform/Defaults.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/UserDefaultsStorage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace settingskit;

namespace {

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
void to_json(Json& json, const Point& p) { json = Json{{"x", p.x}, {"y", p.y}}; }
void from_json(const Json& json, Point& p) {
    p.x = json.at("x").get<std::int64_t>();
    p.y = json.at("y").get<std::int64_t>();
}

// Records the notices of a storage as one line: "volume,|,volume".
struct NoticeLog {
    explicit NoticeLog(const SettingsStorage& storage)
        : subscription(storage.didChange().subscribe([this](const std::string& key) { keys += (keys.empty() ? "" : ",") + (key.empty() ? "|" : key); })) {}
    std::string keys;
    Subscription subscription;
};

// A per-key subscriber that writes down what it receives: "-" for nothing.
template <typename T>
struct Received {
    Received(const SettingsStorage& storage, const std::string& key)
        : subscription(storage.publisher<T>(key).subscribe([this](const std::optional<T>& value) {
              values.push_back(value ? ::testing::PrintToString(*value) : "-");
          })) {}
    std::vector<std::string> values;
    Subscription subscription;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST(InMemoryStorage, ReadsSeeWritesAtOnceAndNoticesFollowOnTheMainLoop) {
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    NoticeLog log(storage);

    storage.set<std::int64_t>("volume", 7);
    EXPECT_EQ(storage.get<std::int64_t>("volume"), 7);
    EXPECT_EQ(log.keys, "") << "notices arrive on a later loop turn";
    storage.remove("absent");
    storage.clear();
    storage.clear();
    EXPECT_TRUE(storage.allKeys().empty());
    loop.runUntilIdle();
    EXPECT_EQ(log.keys, "volume,absent,|,|");
}

TEST(InMemoryStorage, ValuesDecodeOnlyAsTheirOwnKind) {
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    storage.set<std::int64_t>("count", 42);
    storage.set<std::string>("name", "Ada");
    storage.set<Bytes>("blob", Bytes{1, 2, 3});
    storage.set("point", Point{3, 4});

    EXPECT_EQ(storage.get<std::string>("count"), std::nullopt);
    EXPECT_EQ(storage.get<double>("count"), 42.0);
    EXPECT_EQ(storage.get<bool>("count"), std::nullopt);
    EXPECT_EQ(storage.get<std::int64_t>("name"), std::nullopt);
    EXPECT_EQ(storage.get<std::string>("blob"), "AQID") << "bytes are kept as their Base64 text";
    EXPECT_EQ(storage.get<Bytes>("blob"), (Bytes{1, 2, 3}));
    EXPECT_EQ(storage.get<Point>("point"), (Point{3, 4}));
    EXPECT_EQ(storage.get<std::int64_t>("point"), std::nullopt);
    EXPECT_EQ(storage.get<std::string>("absent"), std::nullopt);
    EXPECT_TRUE(storage.contains("point"));
    EXPECT_FALSE(storage.contains("absent"));
}

TEST(InMemoryStorage, AValueJsonCannotCarryIsNotStoredAndNotAnnounced) {
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    storage.set("ratio", 0.5);
    loop.runUntilIdle();
    NoticeLog log(storage);
    storage.set("ratio", std::nan(""));
    storage.set("ratio", INFINITY);
    storage.set<std::string>("name", "\xff\xfe");
    loop.runUntilIdle();
    EXPECT_EQ(storage.get<double>("ratio"), 0.5);
    EXPECT_FALSE(storage.contains("name"));
    EXPECT_EQ(log.keys, "");
}

TEST(InMemoryStorage, NoticesOfAStorageThatIsGoneAreDropped) {
    platform::VirtualMainLoop loop;
    std::string keys;
    {
        InMemoryStorage storage(loop);
        auto subscription = storage.didChange().subscribe([&keys](const std::string& key) { keys += key; });
        storage.set<std::int64_t>("volume", 1);
    }
    loop.runUntilIdle();
    EXPECT_EQ(keys, "");
}

TEST(InMemoryStorage, APerKeyPublisherDeliversTheValueThenEveryChangeOfIt) {
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    Received<std::int64_t> volume(storage, "volume");
    storage.set<std::int64_t>("volume", 3);
    storage.set<std::int64_t>("other", 9);
    loop.runUntilIdle();
    storage.set<std::int64_t>("volume", 3);  // equal: nothing new
    loop.runUntilIdle();
    storage.clear();
    loop.runUntilIdle();
    storage.clear();  // already absent: nothing new
    loop.runUntilIdle();
    EXPECT_EQ(volume.values, (Strings{"-", "3", "-"}));
}

TEST(InMemoryStorage, DistinctValuesAreDeliveredEvenWhenTheyLookAlike) {
    // Bytes of the same length print alike; a changed value must still reach subscribers.
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    storage.set<Bytes>("token", Bytes{1, 2});
    int deliveries = 0;
    auto subscription = storage.publisher<Bytes>("token").subscribe([&deliveries](const auto&) { ++deliveries; });
    storage.set<Bytes>("token", Bytes{3, 4});
    loop.runUntilIdle();
    EXPECT_EQ(deliveries, 2);
}

namespace {

struct DefaultsFixture : ::testing::Test {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    UserDefaultsStorage storage{defaults, loop};
};

}  // namespace

TEST_F(DefaultsFixture, NativeKindsConvertTheWayTheDefaultsDatabaseDoes) {
    storage.set<std::int64_t>("count", 5);
    storage.set<bool>("flag", true);
    storage.set<std::string>("numeric", "2.5");
    storage.set<std::string>("word", "hello");
    storage.set("point", Point{1, 2});

    EXPECT_EQ(storage.get<std::string>("count"), "5");
    EXPECT_EQ(storage.get<double>("numeric"), 2.5);
    EXPECT_EQ(storage.get<std::int64_t>("numeric"), 2);
    EXPECT_EQ(storage.get<bool>("count"), true);
    // A stored false in any of the platform's text forms reads false, not as nothing.
    for (const char* no : {"NO", "no", "false", "FALSE", "N"}) {
        storage.set<std::string>("answer", no);
        EXPECT_EQ(storage.get<bool>("answer"), false) << no;
    }
    EXPECT_EQ(storage.get<Point>("point"), (Point{1, 2}));
    EXPECT_TRUE(std::holds_alternative<Bytes>(*defaults.object("point"))) << "structures are stored as JSON bytes";

    // Present values that do not convert read as nothing, never as 0 or false.
    EXPECT_EQ(storage.get<std::int64_t>("word"), std::nullopt);
    EXPECT_EQ(storage.get<bool>("word"), std::nullopt);
    EXPECT_EQ(storage.get<std::int64_t>("point"), std::nullopt);
    EXPECT_EQ(storage.get<double>("point"), std::nullopt);
    // Absent values read as nothing for every kind.
    EXPECT_EQ(storage.get<std::int64_t>("absent"), std::nullopt);
    EXPECT_EQ(storage.get<float>("absent"), std::nullopt);
    EXPECT_EQ(storage.get<bool>("absent"), std::nullopt);
}

TEST_F(DefaultsFixture, WritesAnnounceTheirKeyAtOnceAndTheDefaultsChangeLater) {
    NoticeLog log(storage);
    storage.set<std::int64_t>("volume", 1);
    EXPECT_EQ(log.keys, "volume");
    storage.remove("absent");
    EXPECT_EQ(log.keys, "volume,absent");
    defaults.set("elsewhere", std::int64_t(2));  // a change by other code names no key
    loop.runUntilIdle();
    EXPECT_EQ(log.keys, "volume,absent,|,|,|");

    Received<std::int64_t> volume(storage, "volume");
    storage.set<std::int64_t>("volume", 4);
    loop.runUntilIdle();  // the "" notice re-reads an unchanged value: nothing new
    EXPECT_EQ(volume.values, (Strings{"1", "4"}));
    storage.set("volume", std::nan(""));
    EXPECT_EQ(storage.get<std::int64_t>("volume"), 4) << "the settings file cannot hold NaN";
}

TEST_F(DefaultsFixture, RegisteredDefaultsAreVisibleAndClearLeavesThem) {
    defaults.registerDefaults({{"theme", std::string("dark")}});
    defaults.set("unrelated", std::string("kept by nobody"));
    storage.set<std::int64_t>("volume", 3);
    EXPECT_TRUE(storage.contains("theme"));
    EXPECT_EQ(storage.get<std::string>("theme"), "dark");
    EXPECT_FALSE(storage.holds("theme"));

    NoticeLog log(storage);
    storage.clear();
    EXPECT_EQ(log.keys, "|");
    EXPECT_EQ(storage.allKeys(), (Strings{"theme"}));
    EXPECT_EQ(storage.get<std::string>("theme"), "dark");
}
