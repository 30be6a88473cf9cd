/*
 * Tests the HotkeyStorage interface and its two defaults-backed implementations over an in-memory
 * platform::MemoryDefaults. A parameterized suite runs the shared save, load, remove, loadAll and
 * clear contract against the in-memory, JSON and text storages, each built fresh for every test by
 * its Flavour factory. A second fixture puts the JSON and text storages on one defaults object
 * under the same prefix "hk", so tests can check how each writes its entries, skips the other's,
 * reacts to bad data and limits clear to its prefix. thrownStorageError turns an expected throw
 * into a returned HotkeyStorageError for comparison.
 */
#include "HotkeyKit/HotkeyStorage.h"
#include "HotkeyKit/HotkeyStorageUserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace hotkeykit;

namespace {

const Hotkey kCommandK{KeyCode::k, ModifierSet::command};
const Hotkey kCommandJ{KeyCode::j, ModifierSet::command};
const Hotkey kRepeatK{KeyCode::k, ModifierSet::command, HotkeyBehavior::repeat(0.25)};

// Copies the characters as raw bytes, so defaults.set stores data, the form the JSON storage
// writes and reads.
platform::Bytes bytes(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

// If attempt returns normally the test is marked failed and invalidData is returned so the
// caller's comparison also fails.
HotkeyStorageError thrownStorageError(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const HotkeyStorageError& error) {
        return error;
    }
    ADD_FAILURE() << "no HotkeyStorageError was thrown";
    return HotkeyStorageError::invalidData();
}

struct Flavour {
    const char* name;
    // Builds a storage on the fixture's defaults; the in-memory flavour ignores them.
    std::function<std::unique_ptr<HotkeyStorage>(platform::Defaults&)> make;
};

class EveryStorage : public ::testing::TestWithParam<Flavour> {
protected:
    platform::MemoryDefaults defaults;
    // Declared after defaults, and members initialise in declaration order, so make receives an
    // already constructed MemoryDefaults.
    std::unique_ptr<HotkeyStorage> storage = GetParam().make(defaults);
};

TEST_P(EveryStorage, KeepsTheLastSaveAndTreatsMissingKeysAsNoError) {
    storage->save(kCommandK, "main");
    storage->save(kCommandJ, "main");
    // A second save under the same key replaces the first.
    EXPECT_EQ(storage->load("main"), kCommandJ);
    EXPECT_EQ(storage->load("never"), std::nullopt);
    // Removing a key that was never saved is not an error.
    EXPECT_NO_THROW(storage->remove("never"));
    storage->remove("main");
    EXPECT_EQ(storage->load("main"), std::nullopt);
}

TEST_P(EveryStorage, ListsAndClearsWhatWasSaved) {
    storage->save(kCommandK, "one");
    storage->save(kCommandJ, "two");
    EXPECT_EQ(storage->loadAll(), (std::map<std::string, Hotkey>{{"one", kCommandK}, {"two", kCommandJ}}));
    storage->clear();
    EXPECT_TRUE(storage->loadAll().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HotkeyStorages, EveryStorage,
    ::testing::Values(
        Flavour{"InMemory", [](platform::Defaults&) { return std::make_unique<InMemoryHotkeyStorage>(); }},
        Flavour{"Json",
                [](platform::Defaults& d) { return std::make_unique<UserDefaultsHotkeyStorage>(d, "hk"); }},
        Flavour{"Text",
                [](platform::Defaults& d) { return std::make_unique<StringBasedUserDefaultsHotkeyStorage>(d, "hk"); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct DefaultsStorageTest : ::testing::Test {
    platform::MemoryDefaults defaults;
    UserDefaultsHotkeyStorage json{defaults, "hk"};
    StringBasedUserDefaultsHotkeyStorage text{defaults, "hk"};
};

TEST_F(DefaultsStorageTest, TheDefaultsKeyIsThePrefixJoinedToTheKey) {
    json.save(kCommandK, "Main");
    // The defaults key is "hk" followed by "Main" with no separator.
    EXPECT_EQ(defaults.allKeys(), (std::vector<std::string>{"hkMain"}));
    EXPECT_EQ(json.loadAll(), (std::map<std::string, Hotkey>{{"Main", kCommandK}}));

    // An entry stored under exactly the prefix shows up in loadAll under an empty key; this raw
    // entry decodes to command-J.
    defaults.set("hk", bytes(R"({"key":38,"modifiers":1,"behavior":{"tap":{}}})"));
    EXPECT_EQ(json.loadAll().at(""), kCommandJ);
}

TEST_F(DefaultsStorageTest, JsonKeepsTheBehaviourAndTextReadsBackATap) {
    json.save(kRepeatK, "jsonKey");
    text.save(kRepeatK, "textKey");

    // JSON entries are stored as data, so reading the key as a string yields nothing.
    EXPECT_EQ(defaults.string("hkjsonKey"), std::nullopt);
    auto stored = defaults.data("hkjsonKey").value_or(platform::Bytes{});
    EXPECT_EQ(std::string(stored.begin(), stored.end()),
              R"({"key":40,"modifiers":1,"behavior":{"repeat":{"interval":0.25}}})");
    EXPECT_EQ(json.load("jsonKey")->behavior, HotkeyBehavior::repeat(0.25));

    // The text form is the symbol string, which holds only the key and modifiers, so the repeat
    // behavior is lost and reads back as tap.
    EXPECT_EQ(defaults.string("hktextKey"), "⌘ K");
    auto fromText = text.load("textKey");
    ASSERT_TRUE(fromText);
    EXPECT_EQ(*fromText, kCommandK);
    EXPECT_EQ(fromText->behavior, HotkeyBehavior::tap());
}

TEST_F(DefaultsStorageTest, AnIntervalJsonCannotWriteFailsToSaveAndWritesNothing) {
    // NaN and both infinities have no JSON number form, so each save throws failedToSave naming
    // the key.
    for (double interval : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Hotkey unwritable{KeyCode::k, ModifierSet::command, HotkeyBehavior::repeat(interval)};
        EXPECT_EQ(thrownStorageError([&] { json.save(unwritable, "bad"); }), HotkeyStorageError::failedToSave("bad"));
    }
    // A failed save leaves no entry behind.
    EXPECT_FALSE(defaults.data("hkbad"));
    EXPECT_TRUE(json.loadAll().empty());
}

TEST_F(DefaultsStorageTest, EachStorageSkipsTheOthersEntriesAndOnlyBadJsonFails) {
    json.save(kCommandK, "fromJson");
    text.save(kCommandJ, "fromText");
    EXPECT_EQ(json.loadAll(), (std::map<std::string, Hotkey>{{"fromJson", kCommandK}}));
    EXPECT_EQ(text.loadAll(), (std::map<std::string, Hotkey>{{"fromText", kCommandJ}}));

    // Key 10 is not a known code, so this data entry cannot decode; the garbled entry is a string,
    // not data.
    defaults.set("hkbroken", bytes(R"({"key":10,"modifiers":0,"behavior":{"tap":{}}})"));
    defaults.set("hkgarbled", std::string("not a shortcut"));
    // The JSON storage skips the string entry but throws failedToLoad for the undecodable data
    // entry instead of skipping it.
    EXPECT_EQ(thrownStorageError([&] { json.loadAll(); }), HotkeyStorageError::failedToLoad("broken"));
    EXPECT_EQ(thrownStorageError([&] { json.load("broken"); }).errorDescription(),
              "Failed to load hotkey for key: broken");
    // The text storage skips both the data entry and the unparseable string, leaving only
    // fromText.
    EXPECT_EQ(text.loadAll().size(), 1u);
    EXPECT_TRUE(defaults.data("hkbroken"));  // a failed read leaves the entry
}

TEST_F(DefaultsStorageTest, ClearRemovesEveryKeyUnderThePrefixAndNothingElse) {
    json.save(kCommandK, "a");
    // clear goes by key prefix, not by entry type or by which storage wrote it, so the text
    // storage also removes the JSON entry and the integer.
    defaults.set("hkforeign", std::int64_t(7));
    defaults.set("other", std::string("kept"));
    text.clear();
    EXPECT_EQ(defaults.allKeys(), (std::vector<std::string>{"other"}));
}

TEST_F(DefaultsStorageTest, AnEmptyPrefixCannotClearTheWholeDefaults) {
    // Would be caught by an empty prefix, since every key starts with the empty string.
    defaults.set("remapConfigurationJSON", std::string("{}"));
    UserDefaultsHotkeyStorage unprefixed{defaults, ""};
    unprefixed.save(kCommandK, "a");
    // With an empty prefix clear refuses and throws failedToClear for both storages, so the
    // foreign entry and the saved "a" both survive.
    EXPECT_EQ(thrownStorageError([&] { unprefixed.clear(); }), HotkeyStorageError::failedToClear());
    EXPECT_EQ(thrownStorageError([&] { StringBasedUserDefaultsHotkeyStorage(defaults, "").clear(); }),
              HotkeyStorageError::failedToClear());
    EXPECT_EQ(defaults.allKeys().size(), 2u);
}

TEST(HotkeyStorageError, Descriptions) {
    struct Case {
        HotkeyStorageError error;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {HotkeyStorageError::failedToSave("x"), "Failed to save hotkey for key: x"},
             {HotkeyStorageError::failedToLoad("x"), "Failed to load hotkey for key: x"},
             {HotkeyStorageError::failedToRemove("x"), "Failed to remove hotkey for key: x"},
             {HotkeyStorageError::keyNotFound("x"), "Hotkey not found for key: x"},
             {HotkeyStorageError::failedToClear(), "Failed to clear all shortcuts"},
             {HotkeyStorageError::invalidData(), "Invalid hotkey data"},
         }) {
        // Both errorDescription and what() must give the same text.
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_STREQ(c.error.what(), c.text.c_str());
    }
}

}  // namespace
