/*
 * Checks the JSON coding of a remap configuration. Missing or null members take defaults, while
 * any present member with a wrong type or value fails the whole decode with DecodingError.
 * Encoding writes members in the order of kRemapConfigurationKeys as compact text. Decoding mints
 * fresh UUIDs, so expectEqualIgnoringIds compares configurations after blanking every behaviour
 * and rule id. Later tests tie equality and hashing to every field and check the hold-mode
 * predicates and raw names.
 */
#include "Builders.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using platform::json::DecodingError;

namespace {

// Two configurations equal up to their UUIDs.
void expectEqualIgnoringIds(RemapConfiguration a, RemapConfiguration b) {
    // Both configurations are taken by value, so blanking their ids leaves the caller's copies
    // alone. The sizes must match before the two lists are indexed in step.
    ASSERT_EQ(a.behaviors.size(), b.behaviors.size());
    for (std::size_t i = 0; i < a.behaviors.size(); ++i) {
        // Every payload alternative has an id, reset to a default Uuid on both sides; rule ids
        // inside rule groups are reset as well.
        std::visit([](auto& payload) { payload.id = platform::Uuid(); }, a.behaviors[i].payload());
        std::visit([](auto& payload) { payload.id = platform::Uuid(); }, b.behaviors[i].payload());
        for (auto* config : {&a, &b})
            if (auto* group = config->behaviors[i].ruleGroup())
                for (auto& rule : group->rules) rule.id = platform::Uuid();
    }
    EXPECT_EQ(a, b);
}

}  // namespace

TEST(RemapConfiguration, EmptyObjectDecodesToTheDefaults) {
    auto decoded = RemapConfiguration::fromJsonText("{}");
    auto defaults = RemapConfiguration::defaultConfiguration();
    EXPECT_EQ(decoded.schemaVersion, 2);
    EXPECT_TRUE(decoded.remapperEnabled);
    EXPECT_EQ(decoded.dualRoleThresholdMs, 200);
    EXPECT_EQ(decoded.holdMode, OrvaneHoldMode::injectAndLayer);
    EXPECT_EQ(decoded.triggerKeyName, "capslock");
    EXPECT_FALSE(decoded.debugLoggingEnabled);
    EXPECT_TRUE(decoded.includeShiftInOrvaneModifiers);
    expectEqualIgnoringIds(decoded, defaults);
    EXPECT_NE(decoded, RemapConfiguration::fromJsonText("{}"));  // fresh UUIDs each time
}

TEST(RemapConfiguration, NullsAndMissingKeysTakeDefaultsAndValuesAreTakenAsRead) {
    // Null counts as missing, so holdMode and remapperEnabled take their defaults. Present values
    // such as schema version 1, a 5 ms threshold, an unrecognised key name and an empty behaviour
    // list are kept, and the unknown nested member is ignored.
    auto decoded = RemapConfiguration::fromJsonText(
        R"({"holdMode":null,"remapperEnabled":null,"schemaVersion":1,"dualRoleThresholdMs":5,)"
        R"("triggerKeyName":"nokey","behaviors":[],"unknown":{"deep":[1,2]}})");
    EXPECT_EQ(decoded.holdMode, OrvaneHoldMode::injectAndLayer);
    EXPECT_TRUE(decoded.remapperEnabled);
    EXPECT_EQ(decoded.schemaVersion, 1);
    EXPECT_EQ(decoded.dualRoleThresholdMs, 5);
    EXPECT_EQ(decoded.triggerKeyName, "nokey");
    EXPECT_TRUE(decoded.behaviors.empty());
    // Decoding keeps schema version 1; only normalized() raises it to 2.
    EXPECT_EQ(decoded.normalized().schemaVersion, 2);
}

TEST(RemapConfiguration, PresentBadValuesFailTheWholeDecoding) {
    auto valid = RemapConfiguration::defaultConfiguration().encode();
    auto badRule = valid;
    badRule["behaviors"][0]["ruleGroup"]["rules"][0]["source"] = 10;
    auto groupWithoutPriority = valid;
    groupWithoutPriority["behaviors"][0]["ruleGroup"].erase("priority");
    // Each entry breaks one member of an otherwise valid encoding. Raw names are case-sensitive,
    // switches must be booleans, the threshold must be a whole number within 64 bits, a rule group
    // must carry a priority, and the top level must be an object.
    const std::vector<std::pair<const char*, Json>> bad{
        {"hold mode with a capital", withMember(valid, "holdMode", "InjectAndLayer")},
        {"switch given as 1", withMember(valid, "remapperEnabled", 1)},
        {"rule source 10", badRule},
        {"group without priority", groupWithoutPriority},
        {"threshold not an integer", withMember(valid, "dualRoleThresholdMs", 200.5)},
        {"threshold past 64 bits", withMember(valid, "dualRoleThresholdMs", 18446744073709551615ULL)},
        {"trigger not a string", withMember(valid, "triggerKeyName", 57)},
        {"behaviors not an array", withMember(valid, "behaviors", Json::object())},
        {"not an object", Json::array()},
    };
    for (const auto& [what, json] : bad) EXPECT_THROW(RemapConfiguration::decode(json), DecodingError) << what;
}

TEST(RemapConfiguration, HostileTextFailsCleanly) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepBehaviors = R"({"behaviors":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Covers deep nesting at the top level and inside behaviors, numbers too large for 64 bits or
    // for a double, bytes that are not UTF-8, truncated input, empty text and a lone NUL; each
    // must surface as DecodingError.
    const std::vector<std::string> texts{
        deep,
        deepBehaviors,
        R"({"dualRoleThresholdMs":123456789012345678901234567890})",
        R"({"schemaVersion":1e400})",
        "{\"triggerKeyName\":\"\xff\xfe\"}",
        R"({"behaviors":[{"kind":"ruleGroup","ruleGroup":{"id":)",
        "",
        std::string(1, '\0'),
    };
    for (const auto& text : texts) EXPECT_THROW(RemapConfiguration::fromJsonText(text), DecodingError) << text.substr(0, 40);
}

TEST(RemapConfiguration, EncodingKeepsDeclaredKeyOrderAndRoundTrips) {
    auto configuration = RemapConfiguration::defaultConfiguration();
    configuration.triggerKeyName = "escape";
    configuration.holdMode = OrvaneHoldMode::activateLayer;
    auto json = configuration.encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // Top-level keys follow kRemapConfigurationKeys and rule group keys a fixed order, not the
    // alphabetical order of a profile export.
    EXPECT_EQ(keys, std::vector<std::string>(kRemapConfigurationKeys.begin(), kRemapConfigurationKeys.end()));
    std::vector<std::string> groupKeys;
    for (const auto& [key, value] : json["behaviors"][0]["ruleGroup"].items()) groupKeys.push_back(key);
    EXPECT_EQ(groupKeys, (std::vector<std::string>{"id", "name", "isEnabled", "priority", "appScope", "rules"}));

    auto text = configuration.jsonText();
    ASSERT_TRUE(text);
    // jsonText is compact: members appear in declared order with no spaces, and the text holds no
    // newline.
    EXPECT_EQ(text->rfind(R"({"schemaVersion":2,"remapperEnabled":true,"dualRoleThresholdMs":200,)"
                          R"("holdMode":"activateLayer","triggerKeyName":"escape",)",
                          0),
              0u);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(RemapConfiguration::fromJsonText(*text), configuration);
}

TEST(RemapConfiguration, TextThatIsNotUtf8CannotBeStored) {
    auto configuration = RemapConfiguration::defaultConfiguration();
    configuration.triggerKeyName = "\xff";
    // jsonText returns no value, rather than throwing, when a string cannot be encoded.
    EXPECT_FALSE(configuration.jsonText());
}

TEST(RemapConfiguration, AnyFieldChangeMakesConfigurationsUnequal) {
    auto base = RemapConfiguration::defaultConfiguration().normalized();
    // Each edit touches a single field, and both equality and the hash must see it, including a
    // change only in letter case and a swap of two behaviours.
    std::vector<std::pair<const char*, void (*)(RemapConfiguration&)>> edits{
        {"trigger case", [](RemapConfiguration& c) { c.triggerKeyName = "CapsLock"; }},
        {"threshold", [](RemapConfiguration& c) { c.dualRoleThresholdMs += 1; }},
        {"hold mode", [](RemapConfiguration& c) { c.holdMode = OrvaneHoldMode::injectModifiers; }},
        {"rule name", [](RemapConfiguration& c) { c.behaviors[0].ruleGroup()->rules[0].name += "!"; }},
        {"binding", [](RemapConfiguration& c) { c.behaviors[1].symbolHolds()->bindings[0].symbol = SymbolHoldSymbol::minus; }},
        {"behaviour order", [](RemapConfiguration& c) { std::swap(c.behaviors[1], c.behaviors[2]); }},
    };
    for (const auto& [what, edit] : edits) {
        auto changed = base;
        edit(changed);
        EXPECT_NE(changed, base) << what;
        EXPECT_NE(std::hash<RemapConfiguration>{}(changed), std::hash<RemapConfiguration>{}(base)) << what;
    }
    // A copy must hash the same as the original.
    EXPECT_EQ(std::hash<RemapConfiguration>{}(base), std::hash<RemapConfiguration>{}(RemapConfiguration(base)));
}

TEST(OrvaneHoldMode, PredicatesAndRawValues) {
    // injectAndLayer is the only mode that both activates the layer and injects modifiers.
    EXPECT_FALSE(activatesLayer(OrvaneHoldMode::injectModifiers));
    EXPECT_TRUE(injectsModifiers(OrvaneHoldMode::injectModifiers));
    EXPECT_TRUE(activatesLayer(OrvaneHoldMode::activateLayer));
    EXPECT_FALSE(injectsModifiers(OrvaneHoldMode::activateLayer));
    EXPECT_TRUE(activatesLayer(OrvaneHoldMode::injectAndLayer));
    EXPECT_TRUE(injectsModifiers(OrvaneHoldMode::injectAndLayer));
    // Raw names match case-sensitively, and allCases lists the modes in this fixed order.
    EXPECT_EQ(fromRawValue<OrvaneHoldMode>("injectAndLayer"), OrvaneHoldMode::injectAndLayer);
    EXPECT_FALSE(fromRawValue<OrvaneHoldMode>("InjectAndLayer"));
    auto all = allCases<OrvaneHoldMode>();
    EXPECT_EQ(std::vector<OrvaneHoldMode>(all.begin(), all.end()),
              (std::vector<OrvaneHoldMode>{OrvaneHoldMode::injectModifiers, OrvaneHoldMode::activateLayer,
                                           OrvaneHoldMode::injectAndLayer}));
}
