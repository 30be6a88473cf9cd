/*
 * Checks three helpers around stored settings. One decodes JSON text into a normalised
 * configuration. Another scans a workspace for another running keyboard remapper, by application
 * identifier or name and by program name. The third finds a behaviour by its identifier. Each scan
 * case builds a fresh simulated workspace, so one case's applications or programs cannot affect
 * the next.
 */
#include "Orvane/Application/StoredConfiguration.h"

#include "Orvane/Configuration/OnboardingPreset.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(StoredConfiguration, DecodesOnlyObjectsAndNormalisesThem) {
    // Empty or blank text, non-objects, truncated JSON and a field of the wrong type all decode to
    // nothing rather than falling back to defaults.
    for (const char* text : {"", "[]", "null", "   ", "{\"remapperEnabled\":", "{\"remapperEnabled\": 3}"}) {
        EXPECT_FALSE(decodeStoredConfiguration(text)) << '"' << text << '"';
    }
    EXPECT_FALSE(decodeStoredConfiguration("{\"triggerKeyName\": \"\xff\"}")) << "not UTF-8";

    // An empty object yields the defaults, which are already in normalised form.
    auto defaults = decodeStoredConfiguration("{}");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->triggerKeyName, "capslock");
    EXPECT_EQ(defaults->behaviors.size(), 3u);
    EXPECT_EQ(*defaults, defaults->normalized());

    // A threshold of 5000 ms comes back as 350 and schema version 1 as 2, so decoding passes its
    // result through normalisation.
    auto clamped = decodeStoredConfiguration(R"({"dualRoleThresholdMs": 5000, "schemaVersion": 1})");
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->dualRoleThresholdMs, 350);
    EXPECT_EQ(clamped->schemaVersion, 2);
}

TEST(ConflictingRemapper, MatchesByLowercasedIdentifierOrName) {
    struct Case {
        platform::RunningApplication app;
        bool conflicts;
    };
    const Case cases[] = {
        {{"org.pqrs.Karabiner-Menu", "Karabiner-Menu", 1}, true},
        {{"com.example.xpqrsy", "Helper", 2}, true},
        {{"COM.KARABINER.ELEMENTS", "", 3}, true},
        {{"", "karaBINER helper", 4}, true},
        {{"com.example.pq-rs", "Keyboard Maestro", 5}, false},
        {{"", "", 6}, false},
    };
    // The candidate sits after an unrelated application, so the scan must look past the first
    // entry. Matching ignores case and checks the identifier and the name separately, and every
    // match reports the same display name.
    for (const auto& c : cases) {
        platform::SimulatedWorkspace workspace;
        workspace.running = {{"com.apple.finder", "Finder", 9}, c.app};
        auto result = conflictingRemapperName(workspace);
        EXPECT_EQ(result.has_value(), c.conflicts) << c.app.bundleIdentifier << " / " << c.app.localizedName;
        if (result) {
            EXPECT_EQ(*result, "Karabiner");
        }
    }
}

TEST(ConflictingRemapper, RecognisesTheRemappersThatGrabKeyboardsByTheirProgram) {
    struct Case {
        std::string program;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"keyd", "keyd"},
        {"kanata", "kanata"},
        {"kanata_linux_x64", "kanata"},
        {"kmonad-0.4.2-linux", "KMonad"},
        {"KMonad", "KMonad"},
        {"xremap", "xremap"},
        {"keydb-server", std::nullopt},
        {"mykeyd", std::nullopt},
        {"xremapper", std::nullopt},
    };
    // A program matches when it is a remapper's name alone or that name followed by an underscore
    // or hyphen and more, ignoring case. A longer word that begins with the name, or one that only
    // contains it, does not match.
    for (const auto& c : cases) {
        platform::SimulatedWorkspace workspace;
        workspace.otherPrograms = {"systemd", c.program};
        EXPECT_EQ(conflictingRemapperName(workspace), c.name) << c.program;
    }
    // Karabiner is looked for first, among the applications.
    platform::SimulatedWorkspace both;
    both.otherPrograms = {"keyd"};
    both.running = {{"org.pqrs.Karabiner-Menu", "Karabiner-Menu", 1}};
    EXPECT_EQ(conflictingRemapperName(both), "Karabiner");
}

TEST(ConflictingRemapper, ScansAfreshOnEveryRead) {
    platform::SimulatedWorkspace workspace;
    EXPECT_FALSE(conflictingRemapperName(workspace));
    workspace.running.push_back({"org.pqrs.x", "x", 1});
    EXPECT_TRUE(conflictingRemapperName(workspace));
    // Two calls, two scans: nothing is cached, so an application started after the first call is
    // found by the second.
    EXPECT_EQ(workspace.runningScans, 2);
}

TEST(BehaviorLookup, FindsByTheWholeIdentifier) {
    auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    // Only the behaviour's own identifier matches; a neighbour's or a freshly made one does not.
    EXPECT_TRUE(behaviorHasID(behaviors[1], behaviors[1].id()));
    EXPECT_FALSE(behaviorHasID(behaviors[1], behaviors[0].id()));
    EXPECT_FALSE(behaviorHasID(behaviors[1], platform::Uuid::random()));
}
