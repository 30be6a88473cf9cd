/*
 * Checks app scopes, single remap rules and rule groups: how a scope admits an app by an optional
 * bundle identifier, how identifier lists are normalised, and how each type is coded to JSON and
 * compared. Decoding throws DecodingError for a missing, null or mistyped required member, while
 * unknown members are dropped. Encoding writes members in a fixed order and keeps lists as given.
 */
#include "Builders.h"

#include "Orvane/Configuration/AppScope.h"
#include "Orvane/Configuration/RuleGroup.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using platform::json::DecodingError;

namespace {

// One admission row: the scope's mode and list, the identifier passed to applies() or none, and
// whether it should be admitted.
struct AdmissionCase {
    AppScopeMode mode;
    std::vector<std::string> list;
    std::optional<std::string> bundle;
    bool admitted;
};

}  // namespace

TEST(AppScope, AdmitsByModeWithExactCaseSensitiveComparison) {
    using M = AppScopeMode;
    // includeOnlyListedApps needs a present identifier that equals a list entry exactly.
    // excludeListedApps admits an absent identifier and anything not listed. allApps ignores the
    // list. applies() does no trimming, so a leading space defeats the match.
    const std::vector<AdmissionCase> cases{
        {M::includeOnlyListedApps, {"com.a.editor"}, "com.a.editor", true},
        {M::includeOnlyListedApps, {"com.a.editor"}, "com.a.Editor", false},
        {M::includeOnlyListedApps, {"com.a.editor"}, std::nullopt, false},
        {M::includeOnlyListedApps, {}, "com.a.editor", false},
        {M::excludeListedApps, {}, "com.a.editor", true},
        {M::excludeListedApps, {}, std::nullopt, true},
        {M::excludeListedApps, {"com.a.editor"}, "com.a.editor", false},
        {M::excludeListedApps, {"com.a.editor"}, " com.a.editor", true},
        {M::excludeListedApps, {"com.a.editor"}, std::nullopt, true},
        {M::allApps, {"com.a.editor"}, "com.a.editor", true},
        {M::allApps, {}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        AppScope scope{c.mode, c.list};
        EXPECT_EQ(scope.applies(c.bundle), c.admitted)
            << rawValue(c.mode) << " " << c.bundle.value_or("<absent>");
    }
}

TEST(AppScope, NormalizedBundleIdentifiersTrimDropEmptiesAndKeepFirstOccurrence) {
    // Trims each entry, drops entries left empty and keeps only the first of exact duplicates.
    // Comparison is case-sensitive, so COM.A.X stays.
    EXPECT_EQ(AppScope::normalizedBundleIdentifiers({"  com.a.x ", "com.a.x", "", " \n ", "com.b.y", "COM.A.X"}),
              (std::vector<std::string>{"com.a.x", "com.b.y", "COM.A.X"}));
    EXPECT_TRUE(AppScope::normalizedBundleIdentifiers({"\t"}).empty());
    // Unicode spaces and line separators are white space too; inner spaces stay.
    EXPECT_EQ(AppScope::normalizedBundleIdentifiers({"\u00A0com.c z\u2028", "\u0085"}),
              (std::vector<std::string>{"com.c z"}));
}

TEST(AppScope, CodingIsStrictAndKeepsListsAsRead) {
    // encode writes the list as given, spaces and duplicate included; cleaning it is left to
    // normalizedBundleIdentifiers.
    AppScope scope{AppScopeMode::excludeListedApps, {" com.a.x", " com.a.x"}};
    EXPECT_EQ(platform::json::dump(scope.encode()),
              R"({"mode":"excludeListedApps","bundleIdentifiers":[" com.a.x"," com.a.x"]})");
    EXPECT_EQ(AppScope::decode(scope.encode()), scope);

    // The mode must be an exact, non-null raw name, the identifier list must be present and hold
    // only strings, and the scope itself must be an object.
    for (const char* bad : {R"({"mode":"allapps","bundleIdentifiers":[]})", R"({"mode":"allApps"})",
                            R"({"mode":null,"bundleIdentifiers":[]})", R"({"mode":"allApps","bundleIdentifiers":[1]})",
                            R"(["allApps"])"})
        EXPECT_THROW(AppScope::decode(platform::json::parse(bad)), DecodingError) << bad;
}

TEST(AppScope, EqualityAndHashFollowListOrder) {
    // Lists are compared in order, so the same identifiers in a different order make a different
    // scope.
    AppScope ab{AppScopeMode::excludeListedApps, {"a", "b"}};
    AppScope ba{AppScopeMode::excludeListedApps, {"b", "a"}};
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab, (AppScope{AppScopeMode::excludeListedApps, {"a", "b"}}));
    EXPECT_EQ(std::hash<AppScope>{}(ab), std::hash<AppScope>{}(AppScope{AppScopeMode::excludeListedApps, {"a", "b"}}));
}

namespace {
// The fixture's id is in upper case and its members are in declared order, so re-encoding a
// decoded rule reproduces the fixture's text.
const char* kRule =
    R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Orvane + H to Left Arrow","isEnabled":true,)"
    R"("source":4,"output":{"key":123},"activation":"whileOrvaneHeld"})";
}

TEST(KeyRemapRule, RoundTripsInDeclaredKeyOrderAndDropsUnknownKeys) {
    auto json = platform::json::parse(kRule);
    // An unknown member is ignored on decode and is absent from the re-encoded output.
    json["comment"] = "ignored";
    auto decoded = KeyRemapRule::decode(json);
    EXPECT_EQ(decoded.name, "Orvane + H to Left Arrow");
    EXPECT_EQ(decoded.source, KeyCode::h);
    EXPECT_EQ(decoded.output.key, KeyCode::leftArrow);
    EXPECT_EQ(decoded.activation, RuleActivationMode::whileOrvaneHeld);
    EXPECT_EQ(platform::json::dump(decoded.encode()), platform::json::dump(platform::json::parse(kRule)));
    EXPECT_EQ(KeyRemapRule::decode(decoded.encode()), decoded);
}

TEST(KeyRemapRule, StrictDecodingRejectsEachBadField) {
    const auto valid = platform::json::parse(kRule);
    // Each pair replaces one member of the valid rule. Raw names are case-sensitive, source and
    // output key must be integers from the accepted set, switches must be booleans, name must not
    // be null and id must parse as a UUID.
    const std::vector<std::pair<std::string, Json>> bad{
        {"activation", "whileorvaneheld"}, {"source", 10},     {"source", "4"},   {"source", 65536},
        {"source", 4.5},                   {"isEnabled", 1},   {"name", nullptr}, {"id", "not-a-uuid"},
        {"output", Json::object()},        {"output", Json{{"key", 127}}},
    };
    for (const auto& [key, value] : bad)
        EXPECT_THROW(KeyRemapRule::decode(withMember(valid, key, value)), DecodingError) << key << "=" << value;
    // Unlike a configuration member, a missing activation is an error rather than a default.
    auto missing = valid;
    missing.erase("activation");
    EXPECT_THROW(KeyRemapRule::decode(missing), DecodingError);
}

TEST(KeyRemapRule, EveryFieldTakesPartInEquality) {
    auto a = KeyRemapRule::decode(platform::json::parse(kRule));
    auto renamed = a;
    renamed.name = "other";
    auto otherId = a;
    otherId.id = platform::Uuid::random();
    EXPECT_NE(a, renamed);
    EXPECT_NE(a, otherId);
    EXPECT_NE(std::hash<KeyRemapRule>{}(a), std::hash<KeyRemapRule>{}(renamed));
    EXPECT_EQ(std::hash<KeyRemapRule>{}(a), std::hash<KeyRemapRule>{}(KeyRemapRule(a)));
}

TEST(RuleGroup, DecodingIsStrictAboutEveryKey) {
    // Every rule group member is required and non-null, priority must be an integer that fits, and
    // every rule must decode in full.
    auto valid = group("Mine", 3, 2).encode();
    EXPECT_NO_THROW(RuleGroup::decode(valid));
    auto noPriority = valid;
    noPriority.erase("priority");
    EXPECT_THROW(RuleGroup::decode(noPriority), DecodingError);
    EXPECT_THROW(RuleGroup::decode(withMember(valid, "isEnabled", nullptr)), DecodingError);
    EXPECT_THROW(RuleGroup::decode(withMember(valid, "priority", 1e30)), DecodingError);
    EXPECT_THROW(RuleGroup::decode(withMember(valid, "rules", Json::array({Json::object()}))), DecodingError);
}

TEST(RuleGroup, ReadsEmptyRulesAndLowerCaseIdsAndWritesUpperCase) {
    // A lower-case id is accepted on decode but written back in upper case, and the unknown member
    // is dropped.
    auto json = group("Mine", 3, 0).encode();
    std::string id = json["id"];
    for (auto& c : id) c = char(std::tolower(c));
    json["id"] = id;
    json["extra"] = true;
    auto decoded = RuleGroup::decode(json);
    EXPECT_TRUE(decoded.rules.empty());
    EXPECT_EQ(decoded.encode()["id"], platform::text::uppercased(id));
    EXPECT_FALSE(decoded.encode().contains("extra"));
    EXPECT_EQ(RuleGroup::decode(decoded.encode()), decoded);
}

TEST(RuleGroup, RuleOrderAndIdTakePartInEquality) {
    auto a = group("Mine", 0, 2);
    // Swapping two rules or replacing the id breaks equality, and the swap changes the hash too.
    auto swapped = a;
    std::swap(swapped.rules[0], swapped.rules[1]);
    auto otherId = a;
    otherId.id = platform::Uuid::random();
    EXPECT_NE(a, swapped);
    EXPECT_NE(a, otherId);
    EXPECT_NE(std::hash<RuleGroup>{}(a), std::hash<RuleGroup>{}(swapped));
}
