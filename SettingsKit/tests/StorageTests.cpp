/*
 * Tests both SettingsStorage implementations. InMemoryStorage turns values into JSON, refuses what
 * JSON cannot carry, and sends its change notices on a later turn of the virtual main loop.
 * UserDefaultsStorage, over an in-memory defaults object, announces each write at once and adds a
 * "" notice on the loop for each change of the defaults. NoticeLog and Received record the
 * whole-storage notices and the per-key values as strings, so each test compares one line or one
 * list. Further tests cover how each kind reads back, how addresses are stored, and what
 * publishers do when their storage is destroyed before or during delivery.
 */
#include "Platform/Defaults.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/UserDefaultsStorage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace settingskit;

namespace {

// A plain structure with JSON conversions, so it is stored through the JSON path rather than as a
// native kind.
struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
void to_json(Json& json, const Point& p) { json = Json{{"x", p.x}, {"y", p.y}}; }
// at throws on a missing field rather than treating it as 0.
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
              // gtest's printer turns any T into text, so one helper serves every kind.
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

    // The value can be read at once, even though its notice is still queued.
    storage.set<std::int64_t>("volume", 7);
    EXPECT_EQ(storage.get<std::int64_t>("volume"), 7);
    EXPECT_EQ(log.keys, "") << "notices arrive on a later loop turn";
    // Removing an absent key and clearing an empty storage are still announced: the log ends with
    // absent and one | for each clear.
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
    // An integer reads as a double, but not as text or a Boolean.
    EXPECT_EQ(storage.get<double>("count"), 42.0);
    EXPECT_EQ(storage.get<bool>("count"), std::nullopt);
    EXPECT_EQ(storage.get<std::int64_t>("name"), std::nullopt);
    EXPECT_EQ(storage.get<std::string>("blob"), "AQID") << "bytes are kept as their Base64 text";
    EXPECT_EQ(storage.get<Bytes>("blob"), (Bytes{1, 2, 3}));
    EXPECT_EQ(storage.get<Point>("point"), (Point{3, 4}));
    // A structure does not read as a number.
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
    // The log starts after the first notice has been delivered, so only later notices could enter
    // it.
    NoticeLog log(storage);
    // NaN, infinity and the text written next are each refused: the earlier 0.5 stays and no
    // notice is queued.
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
        // The notice is queued while the storage exists. The storage is gone before the loop runs,
        // so the notice is dropped.
        storage.set<std::int64_t>("volume", 1);
    }
    loop.runUntilIdle();
    EXPECT_EQ(keys, "");
}

TEST(InMemoryStorage, APerKeyPublisherDeliversTheValueThenEveryChangeOfIt) {
    platform::VirtualMainLoop loop;
    InMemoryStorage storage(loop);
    // Subscribing while the key is absent delivers nothing, logged as -.
    Received<std::int64_t> volume(storage, "volume");
    storage.set<std::int64_t>("volume", 3);
    // A write to another key does not reach this subscriber.
    storage.set<std::int64_t>("other", 9);
    loop.runUntilIdle();
    storage.set<std::int64_t>("volume", 3);  // equal: nothing new
    loop.runUntilIdle();
    // Clearing removes volume, which is delivered as nothing.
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
    // Both values have two bytes, so only a comparison of the values themselves tells them apart;
    // the two deliveries are the initial value and the change.
    storage.set<Bytes>("token", Bytes{3, 4});
    loop.runUntilIdle();
    EXPECT_EQ(deliveries, 2);
}

namespace {

struct DefaultsFixture : ::testing::Test {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    // Each test gets a fresh defaults object and storage on the fixture's own loop.
    UserDefaultsStorage storage{defaults, loop};
};

}  // namespace

TEST_F(DefaultsFixture, NativeKindsConvertTheWayTheDefaultsDatabaseDoes) {
    storage.set<std::int64_t>("count", 5);
    storage.set<bool>("flag", true);
    storage.set<std::string>("numeric", "2.5");
    storage.set<std::string>("word", "hello");
    storage.set("point", Point{1, 2});

    // An integer reads back as its decimal text.
    EXPECT_EQ(storage.get<std::string>("count"), "5");
    EXPECT_EQ(storage.get<double>("numeric"), 2.5);
    // Numeric text reads as a double, and as an integer with the fraction dropped: 2.5 gives 2.
    EXPECT_EQ(storage.get<std::int64_t>("numeric"), 2);
    // A nonzero integer reads as true.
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
    // The key is announced inside set, before the loop runs.
    EXPECT_EQ(log.keys, "volume");
    storage.remove("absent");
    EXPECT_EQ(log.keys, "volume,absent");
    defaults.set("elsewhere", std::int64_t(2));  // a change by other code names no key
    loop.runUntilIdle();
    // Three changes reached the defaults object: the write, the removal and the other code's set.
    // Each adds one | on the loop.
    EXPECT_EQ(log.keys, "volume,absent,|,|,|");

    Received<std::int64_t> volume(storage, "volume");
    storage.set<std::int64_t>("volume", 4);
    loop.runUntilIdle();  // the "" notice re-reads an unchanged value: nothing new
    // 1 arrives on subscribing, and 4 from the write's own announcement.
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
    // A registered default is visible to contains and get, but holds is false because the domain
    // stores no value of its own under it.
    EXPECT_FALSE(storage.holds("theme"));

    NoticeLog log(storage);
    storage.clear();
    // clear sends one whole-storage notice at once, not one per removed key.
    EXPECT_EQ(log.keys, "|");
    // Both the storage's own volume and the unrelated value are removed; only the registered key
    // remains.
    EXPECT_EQ(storage.allKeys(), (Strings{"theme"}));
    EXPECT_EQ(storage.get<std::string>("theme"), "dark");
}

TEST(Url, AddressesAndPathsReadByOneRule) {
    const struct {
        const char* stored;
        const char* address;  // "" for nothing
    } cases[] = {
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"mailto:ada@example.com", "mailto:ada@example.com"},
        {"/tmp/notes.txt", "file:///tmp/notes.txt"},
        {"/home/ada/My Notes/50%.txt", "file:///home/ada/My%20Notes/50%25.txt"},
        {"file:///tmp/a%20b", "file:///tmp/a%20b"},
        {"file://localhost/tmp/x", "file://localhost/tmp/x"},
        {"notes.txt", ""},          // relative: would depend on the working folder
        {"~/notes.txt", ""},        // would depend on whose home it is
        {"https://exa mple.com", ""},
        {"1http://x", ""},
        {"file:relative", ""},
        {"file://server/share", ""},
        {"file:///tmp/%00x", ""},
        {"file:///tmp/%4", ""},
        {"", ""},
        {"42", ""},
    };
    // Each stored form is read by fromStored and compared by its absolute text, so a rejected form
    // compares as empty.
    for (const auto& c : cases) {
        auto url = Url::fromStored(c.stored);
        EXPECT_EQ(url ? url->absoluteString() : "", c.address) << c.stored;
    }
    auto file = Url::fromStored("/home/ada/My Notes/50%.txt");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isFileUrl());
    // path gives back the path as it was written, with the space and percent sign unescaped.
    EXPECT_EQ(file->path(), "/home/ada/My Notes/50%.txt");
    EXPECT_FALSE(Url::parse("https://example.com")->isFileUrl());
    // An address that is not a file has an empty path.
    EXPECT_EQ(Url::parse("https://example.com")->path(), "");
}

TEST(Url, BothStoragesKeepAddressesAndTheDefaultsKeepFilesAsPaths) {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    auto persistent = std::make_shared<UserDefaultsStorage>(defaults, loop);
    auto inMemory = std::make_shared<InMemoryStorage>(loop);
    const auto web = *Url::parse("https://example.com/feed.xml");
    const auto file = *Url::fileUrl("/var/tmp/My Profile.json");
    // The same checks run over each storage; how each one keeps the addresses is checked after the
    // loop.
    for (std::shared_ptr<SettingsStorage> storage : {std::shared_ptr<SettingsStorage>(persistent), std::shared_ptr<SettingsStorage>(inMemory)}) {
        storage->set("web", web);
        storage->set("file", file);
        EXPECT_EQ(storage->get<Url>("web"), web);
        EXPECT_EQ(storage->get<Url>("file"), file);
        EXPECT_EQ(storage->get<Url>("absent"), std::nullopt);
        storage->set<std::int64_t>("number", 7);
        // An integer does not read as an address.
        EXPECT_EQ(storage->get<Url>("number"), std::nullopt);
        // Inside a structure an address is its text.
        storage->set("both", std::vector<Url>{web, file});
        EXPECT_EQ(storage->get<std::vector<Url>>("both"), (std::vector<Url>{web, file}));
    }
    EXPECT_EQ(defaults.string("file"), "/var/tmp/My Profile.json") << "a file address is stored as its path";
    EXPECT_EQ(defaults.string("web"), "https://example.com/feed.xml");
    // The in-memory storage keeps the file address as its escaped address text, not as its path.
    EXPECT_EQ(inMemory->get<std::string>("file"), "file:///var/tmp/My%20Profile.json");

    // A path someone stored as text reads as its file's address; other text reads as nothing.
    defaults.set("path", std::string("/srv/data"));
    defaults.set("relative", std::string("data"));
    std::string json = R"("https://example.com/x")";
    defaults.set("jsonText", Bytes(json.begin(), json.end()));
    // A plain absolute path written by other code reads as the file address of that path.
    EXPECT_EQ(persistent->get<Url>("path"), Url::fileUrl("/srv/data"));
    EXPECT_EQ(persistent->get<Url>("relative"), std::nullopt);
    EXPECT_EQ(persistent->get<Url>("jsonText"), Url::parse("https://example.com/x")) << "JSON text is the fallback";
}

// Both faults read freed memory; AddressSanitizer (scripts/sanitize.sh) stops at either.
TEST(StorageLifetime, APublisherOutlivingItsStorageGivesItsFirstValueOnly) {
    platform::VirtualMainLoop loop;
    std::optional<KeyPublisher<std::int64_t>> publisher;
    {
        auto storage = std::make_shared<InMemoryStorage>(loop);
        storage->set<std::int64_t>("volume", 2);
        // The publisher is made when volume is 2. The write of 3 and the end of the storage both
        // happen before anyone subscribes.
        publisher.emplace(storage->publisher<std::int64_t>("volume"));
        storage->set<std::int64_t>("volume", 3);
    }
    Strings values;
    auto subscription = publisher->subscribe([&values](const std::optional<std::int64_t>& v) { values.push_back(v ? std::to_string(*v) : "-"); });
    loop.runUntilIdle();
    // Only the value the publisher held when it was made arrives; the write of 3 and its queued
    // notice go with the storage.
    EXPECT_EQ(values, Strings{"2"});

    // The same for a storage no shared_ptr owns.
    platform::MemoryDefaults defaults;
    std::optional<KeyPublisher<std::int64_t>> unowned;
    {
        UserDefaultsStorage storage(defaults, loop);
        storage.set<std::int64_t>("volume", 5);
        unowned.emplace(storage.publisher<std::int64_t>("volume"));
    }
    values.clear();
    auto second = unowned->subscribe([&values](const std::optional<std::int64_t>& v) { values.push_back(v ? std::to_string(*v) : "-"); });
    // A change of the defaults after the storage is gone does not reach the subscriber.
    defaults.set("volume", std::int64_t(6));
    loop.runUntilIdle();
    EXPECT_EQ(values, Strings{"5"});
}

TEST(StorageLifetime, ASubscriberMayDropTheLastOwnerWhileHearingOfAChange) {
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    auto storage = std::make_shared<UserDefaultsStorage>(defaults, loop);
    std::weak_ptr<UserDefaultsStorage> watch = storage;
    bool aliveWhileLaterSubscribersHeard = false;
    Strings values;
    // Subscribed first, so it hears first, and lets the storage go.
    auto dropper = storage->didChange().subscribe([&storage](const std::string&) { storage.reset(); });
    // Subscribed second, it checks through the weak pointer whether the storage still exists when
    // its turn comes.
    auto later = storage->didChange().subscribe([&](const std::string&) { aliveWhileLaterSubscribersHeard = !watch.expired(); });
    auto perKey = storage->publisher<std::int64_t>("volume").subscribe(
        [&values](const std::optional<std::int64_t>& v) { values.push_back(v ? std::to_string(*v) : "-"); });
    // The write's announcement reaches dropper first, which releases the last owner, yet the other
    // subscribers are still reached.
    storage->set<std::int64_t>("volume", 8);
    EXPECT_TRUE(aliveWhileLaterSubscribersHeard) << "the notice keeps the storage alive until it is over";
    EXPECT_TRUE(watch.expired()) << "and lets it go after";
    // The per-key subscriber received the initial nothing and then 8.
    EXPECT_EQ(values, (Strings{"-", "8"}));
    loop.runUntilIdle();
    // With the storage gone, a later change of the defaults delivers nothing.
    defaults.set("volume", std::int64_t(9));
    loop.runUntilIdle();
    EXPECT_EQ(values, (Strings{"-", "8"}));

    // A storage no shared_ptr owns cannot be kept alive, but its per-key subscribers stop
    // reading it once it is gone.
    auto unowned = std::make_unique<UserDefaultsStorage>(defaults, loop);
    values.clear();
    // Destroys the storage from inside its own notice.
    auto drop = unowned->didChange().subscribe([&unowned](const std::string&) { unowned.reset(); });
    auto reader = unowned->publisher<std::int64_t>("volume").subscribe(
        [&values](const std::optional<std::int64_t>& v) { values.push_back(v ? std::to_string(*v) : "-"); });
    unowned->set<std::int64_t>("volume", 10);
    // The reader got 9, the current value in the defaults, on subscribing. The write's notice
    // destroyed the storage first, so 10 never arrives.
    EXPECT_EQ(values, Strings{"9"});
}
