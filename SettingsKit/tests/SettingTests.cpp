/*
 * Tests the Setting and OptionalSetting wrappers over an in-memory storage, with warnings captured
 * in a buffer instead of printed. A wrapper reads its key once when it is made and falls back to
 * its default when the value is absent or of the wrong kind. It gives each new subscriber its
 * current value and then every change. An invalid value gets a warning but is still kept, stored
 * and published.
 */
#include "Platform/StandardOutput.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/Setting.h"

#include <gtest/gtest.h>

using namespace settingskit;

namespace {

using Strings = std::vector<std::string>;
using Volume = Setting<std::int64_t, RangeValidator<std::int64_t>>;

struct WrapperTest : ::testing::Test {
    platform::VirtualMainLoop loop;
    std::shared_ptr<InMemoryStorage> storage = std::make_shared<InMemoryStorage>(loop);
    platform::CapturingStandardOutput output;

    // Each call makes a new wrapper with default 5 and valid range 1 to 10, so two calls give two
    // independent wrappers.
    Volume volume() { return Volume("volume", 5, storage, RangeValidator<std::int64_t>::range(1, 10), output); }
};

}  // namespace

TEST_F(WrapperTest, StartsFromTheStoredValueOrTheDefaultWithoutWriting) {
    Setting<std::int64_t> plain("count", 5, storage, output);
    EXPECT_EQ(plain.value(), 5);
    EXPECT_FALSE(storage->contains("count")) << "showing the default writes nothing";
    std::vector<std::int64_t> received;
    auto subscription = plain.subscribe([&received](std::int64_t v) { received.push_back(v); });
    EXPECT_EQ(received, (std::vector<std::int64_t>{5}));

    storage->set<std::int64_t>("stored", 7);
    storage->set<std::string>("mistyped", "seven");
    EXPECT_EQ((Setting<std::int64_t>("stored", 5, storage, output).value()), 7);
    // A stored value of the wrong kind counts as absent: the default shows and no warning is
    // written.
    EXPECT_EQ((Setting<std::int64_t>("mistyped", 5, storage, output).value()), 5);
    EXPECT_TRUE(output.lines().empty());
}

TEST_F(WrapperTest, InvalidValuesWarnButAreStillHeldStoredAndPublished) {
    storage->set<std::int64_t>("volume", 20);
    Volume setting = volume();
    EXPECT_EQ(setting.value(), 20) << "never replaced by the default";

    std::vector<std::int64_t> received;
    auto subscription = setting.subscribe([&received](std::int64_t v) { received.push_back(v); });
    // 0 is below the range, yet it is still written and published, and a second warning is added.
    setting.set(0);
    EXPECT_EQ(storage->get<std::int64_t>("volume"), 0);
    EXPECT_EQ(setting.value(), 0);
    EXPECT_EQ(received, (std::vector<std::int64_t>{20, 0}));
    ASSERT_TRUE(setting.validationError());
    // The bounds arrive as text made from the integers.
    EXPECT_EQ(setting.validationError()->min(), "1");
    EXPECT_EQ(setting.validationError()->max(), "10");
    EXPECT_EQ(output.lines(), (Strings{"Warning: Initial value for key 'volume' failed validation: Value must be between 1 and 10",
                                       "Warning: Value for key 'volume' failed validation: Value must be between 1 and 10"}));

    // 0 plus 3 gives 3, which is published as a change; reset then publishes and stores the
    // default 5.
    setting.modify([](std::int64_t& v) { v += 3; });
    setting.reset();
    EXPECT_EQ(received, (std::vector<std::int64_t>{20, 0, 3, 5}));
    EXPECT_EQ(storage->get<std::int64_t>("volume"), 5) << "reset writes the default";
}

TEST_F(WrapperTest, CopiesShareTheirValueButSeparateWrappersDoNot) {
    Volume first = volume();
    Volume separate = volume();
    Volume copy = first;
    int copyDeliveries = 0;
    auto subscription = copy.subscribe([&copyDeliveries](std::int64_t) { ++copyDeliveries; });
    first.set(8);
    EXPECT_EQ(copy.value(), 8);
    // Two deliveries: the current 5 on subscribing, then the 8 set through the other copy.
    EXPECT_EQ(copyDeliveries, 2);
    EXPECT_EQ(separate.value(), 5) << "a wrapper reads its storage only when made";

    std::vector<std::int64_t> late;
    first.set(9);
    // A late subscriber gets only the latest value, 9, not the earlier ones.
    auto lateSubscription = first.subscribe([&late](std::int64_t v) { late.push_back(v); });
    EXPECT_EQ(late, (std::vector<std::int64_t>{9}));
}

TEST_F(WrapperTest, AnOptionalSettingRemovesItsKeyForNothing) {
    using Name = OptionalSetting<std::string, RequiredValidator<std::string>>;
    // With nothing stored, the initial value is nothing, and the required validator reports it at
    // once.
    Name name("name", storage, RequiredValidator<std::string>(), output);
    EXPECT_EQ(name.value(), std::nullopt);
    EXPECT_EQ(output.lines(), (Strings{"Warning: Initial value for key 'name' failed validation: Value is required"}));

    Strings received;
    auto subscription = name.subscribe([&received](const std::optional<std::string>& v) { received.push_back(v.value_or("-")); });
    name.set("Ada");
    EXPECT_EQ(storage->get<std::string>("name"), "Ada");
    // For an optional setting, reset removes the key instead of writing. It publishes nothing and
    // warns again, because the validator requires a value.
    name.reset();
    EXPECT_FALSE(storage->contains("name"));
    EXPECT_EQ(received, (Strings{"-", "Ada", "-"}));
    EXPECT_EQ(output.lines().back(), "Warning: Value for key 'name' failed validation: Value is required");
}
