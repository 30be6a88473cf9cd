/*
 * Exercises HotkeyRegistry through a fixture that builds it on a VirtualClock, so trigger
 * timestamps follow clock.advance rather than real time. Tests insert registrations built by make,
 * then check lookups by identifier and by Hotkey, the errors for a reused identifier or reused
 * keys, removal, trigger counting, and that a removed action is destroyed with no registry lock
 * held. insertFailure turns an expected throw into a returned HotkeyError so a test can inspect
 * its kind and payload. A last test checks that the HotkeyAction factories keep the closures they
 * were given.
 */
#include "HotkeyKit/HotkeyRegistry.h"

#include "HotkeyKit/HotkeyError.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using namespace hotkeykit;

namespace {

struct RegistryFixture : ::testing::Test {
    platform::VirtualClock clock;
    HotkeyRegistry registry{clock};

    // Metadata is registeredAt one second, no lastTriggered and a trigger count of zero, so a test
    // can see that insert keeps the caller's registeredAt instead of stamping the clock.
    static HotkeyRegistration make(const char* identifier, Hotkey hotkey) {
        return {identifier, hotkey, HotkeyAction::tap([] {}), {platform::Date::fromSeconds(1), std::nullopt, 0}};
    }
    // Defaults to tap; because Hotkey equality ignores behavior, cmdK with any behavior finds the
    // same registration.
    static Hotkey cmdK(HotkeyBehavior behavior = HotkeyBehavior::tap()) {
        return Hotkey(KeyCode::k, ModifierSet::command, behavior);
    }
};

// Returns the thrown error; if insert does not throw, the test is marked failed and an unrelated
// error kind is returned, so the caller's later checks also fail instead of using a missing value.
HotkeyError insertFailure(HotkeyRegistry& registry, HotkeyRegistration registration) {
    try {
        registry.insert(std::move(registration));
    } catch (const HotkeyError& error) {
        return error;
    }
    ADD_FAILURE() << "insert succeeded";
    return HotkeyError::monitoringNotActive();
}

}  // namespace

TEST_F(RegistryFixture, SecondRegistrationOfAnIdentifierFailsAndTheFirstStays) {
    registry.insert(make("a", cmdK()));
    // The same identifier with a different hotkey is refused; the error text is the identifier,
    // and the j hotkey never becomes reachable.
    auto error = insertFailure(registry, make("a", Hotkey(KeyCode::j, ModifierSet::command)));
    EXPECT_EQ(error.kind(), HotkeyError::Kind::hotkeyAlreadyRegistered);
    EXPECT_EQ(error.text(), "a");
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(registry.registration(HotkeyIdentifier("a"))->hotkey, cmdK());
    EXPECT_FALSE(registry.registration(Hotkey(KeyCode::j, ModifierSet::command)));
}

TEST_F(RegistryFixture, SameKeysUnderAnotherIdentifierIsABlockingApplicationConflict) {
    registry.insert(make("a", cmdK()));
    // Only the behavior differs from the registered hotkey, which still counts as the same keys;
    // the conflict reports the incoming hotkey with its repeat behavior.
    auto error = insertFailure(registry, make("b", cmdK(HotkeyBehavior::repeat(0.25))));
    ASSERT_EQ(error.kind(), HotkeyError::Kind::conflictDetected);
    const auto& conflict = *error.conflict();
    EXPECT_EQ(conflict.type, ConflictType::application("a"));
    EXPECT_EQ(conflict.severity, ConflictSeverity::blocking);
    EXPECT_EQ(conflict.description, "Already registered as 'a'");
    EXPECT_EQ(conflict.hotkey.behavior, HotkeyBehavior::repeat(0.25));
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_FALSE(registry.registration(HotkeyIdentifier("b")));
}

TEST_F(RegistryFixture, RemovalFreesTheHotkeyAndUnknownIdentifiersAreIgnored) {
    registry.insert(make("a", cmdK()));
    // Removing an unknown identifier returns an empty result and leaves the count unchanged.
    EXPECT_FALSE(registry.remove(HotkeyIdentifier("missing")));
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(registry.identifier(cmdK()), HotkeyIdentifier("a"));
    auto removed = registry.remove(HotkeyIdentifier("a"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->identifier, HotkeyIdentifier("a"));
    EXPECT_FALSE(registry.registration(cmdK()));
    EXPECT_TRUE(registry.hotkeys().empty());
    // Once removed, the same keys can be taken by another identifier.
    registry.insert(make("b", cmdK(HotkeyBehavior::holdAndRelease())));
    EXPECT_EQ(registry.registration(cmdK())->identifier, HotkeyIdentifier("b"));
}

TEST_F(RegistryFixture, TriggersAreCountedAndStampedOnlyForRegisteredHotkeys) {
    registry.insert(make("a", cmdK()));
    clock.advance(std::chrono::seconds(5));
    // Matches "a" despite the repeat behavior; the later trigger on command-J matches nothing and
    // is dropped, so the count ends at 2 and lastTriggered is the clock reading after the 8
    // seconds of advances.
    registry.recordTrigger(cmdK(HotkeyBehavior::repeat(1)));
    clock.advance(std::chrono::seconds(3));
    registry.recordTrigger(cmdK());
    registry.recordTrigger(Hotkey(KeyCode::j, ModifierSet::command));
    auto metadata = registry.registration(HotkeyIdentifier("a"))->metadata;
    EXPECT_EQ(metadata.triggerCount, 2);
    EXPECT_EQ(metadata.lastTriggered, platform::Date{clock.wallNanos()});
    EXPECT_EQ(metadata.registeredAt, platform::Date::fromSeconds(1));
}

TEST_F(RegistryFixture, RemoveAllReturnsTheRegisteredHotkeys) {
    // An empty registry yields an empty list rather than an error.
    EXPECT_TRUE(registry.removeAll().empty());
    registry.insert(make("a", cmdK()));
    registry.insert(make("b", Hotkey(KeyCode::f5, ModifierSet::empty)));
    auto hotkeys = registry.removeAll();
    EXPECT_EQ(hotkeys.size(), 2u);
    EXPECT_NE(std::find(hotkeys.begin(), hotkeys.end(), cmdK()), hotkeys.end());
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_TRUE(registry.hotkeys().empty());
}

TEST_F(RegistryFixture, ReturnedRegistrationsAreCopies) {
    registry.insert(make("a", cmdK()));
    auto copy = registry.registration(HotkeyIdentifier("a"));
    // Changing the returned copy leaves the stored trigger count at zero.
    copy->metadata.triggerCount = 99;
    EXPECT_EQ(registry.registration(HotkeyIdentifier("a"))->metadata.triggerCount, 0);
}

// An action's captures may run code when they are destroyed; the registry must not hold a
// lock then, or a callback into it would deadlock.
TEST_F(RegistryFixture, NoLockIsHeldWhileARemovedActionIsDestroyed) {
    struct CallsBack {
        HotkeyRegistry* registry;
        std::size_t* seen;
        // The destructor reads back through the registry, so it would block if remove or removeAll
        // still held its lock; by then the entry is gone, so count plus hotkeys size is 0.
        ~CallsBack() { *seen = registry->count() + registry->hotkeys().size(); }
    };
    // Starts non-zero so that a zero afterwards shows the destructor ran.
    std::size_t seen = 42;
    auto makeAction = [&] {
        // CallsBack lives until the last copy of the action's closure is destroyed, which the test
        // expects to happen inside remove and removeAll.
        auto guard = std::make_shared<CallsBack>(CallsBack{&registry, &seen});
        return HotkeyAction::tap([guard] {});
    };
    registry.insert({"a", cmdK(), makeAction(), {}});
    registry.remove(HotkeyIdentifier("a"));
    EXPECT_EQ(seen, 0u);
    seen = 42;
    registry.insert({"b", cmdK(), makeAction(), {}});
    registry.removeAll();
    EXPECT_EQ(seen, 0u);
}

TEST(HotkeyAction, CasesCarryTheirClosures) {
    int pressed = 0, released = 0;
    auto hold = HotkeyAction::holdRelease([&] { ++pressed; }, [&] { ++released; });
    // onPress() yields a callable that is then called once, while onRelease is invoked directly
    // twice, giving counts of 1 and 2.
    hold.onPress()();
    hold.onRelease();
    hold.onRelease();
    EXPECT_EQ(hold.kind, HotkeyAction::Kind::holdRelease);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 2);
    auto repeat = HotkeyAction::repeat([] {}, 0.25);
    EXPECT_EQ(repeat.kind, HotkeyAction::Kind::repeat);
    EXPECT_EQ(repeat.interval, 0.25);
}
