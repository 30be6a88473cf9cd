/*
 * Tests the tagged behaviour wrapper RemapBehaviorConfiguration and the identity types around it.
 * Symbol-hold payloads decode leniently: absent or null members take defaults and bindings are
 * normalised, but a present value of the wrong shape still throws. Shift-hold payloads require
 * their members. Further cases pin down the two-member encoding with kind first, the match between
 * kind and payload key, accessor write-through, kind-aware equality, the list filters, and the
 * exact raw-value forms of kinds and behaviour ids.
 */
#include "Builders.h"

#include "Orvane/Configuration/BehaviorIdentity.h"
#include "Orvane/Configuration/RemapBehavior.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using platform::json::DecodingError;
using platform::json::parse;

namespace {

// Decodes a full wrapper and dereferences its symbol-hold payload, so the text must carry kind
// symbolHolds or the pointer would be null.
SymbolHoldBehaviorConfiguration decodeSymbolHolds(const char* text) {
    return *RemapBehaviorConfiguration::decode(parse(text)).symbolHolds();
}

// Copies a preset's fixed-size span into a vector so it compares directly with a behaviour's
// bindings.
std::vector<SymbolHoldBinding> table(SymbolHoldPreset preset) {
    auto span = defaultBindings(preset);
    return {span.begin(), span.end()};
}

}  // namespace

TEST(SymbolHoldBehavior, EmptyObjectTakesEveryDefault) {
    auto behavior = decodeSymbolHolds(R"({"kind":"symbolHolds","symbolHolds":{}})");
    EXPECT_EQ(behavior.name, "Symbol Holds");
    EXPECT_FALSE(behavior.isEnabled);
    EXPECT_EQ(behavior.preset, SymbolHoldPreset::homeRowBrackets);
    EXPECT_EQ(behavior.bindings, table(SymbolHoldPreset::homeRowBrackets));
    EXPECT_EQ(behavior.appScope, AppScope{});
    EXPECT_EQ(behavior.priority, 10000);
    // No id in the text: every decoding makes a different behaviour.
    EXPECT_NE(decodeSymbolHolds(R"({"kind":"symbolHolds","symbolHolds":{}})"), behavior);
}

// Null counts as absent here: isEnabled and name fall back, and the bindings are built from the
// preset chosen in the same text, punctuation rather than the default brackets.
TEST(SymbolHoldBehavior, NullsTakeDefaultsAndBindingsFollowTheDecidedPreset) {
    auto punctuation = decodeSymbolHolds(
        R"({"kind":"symbolHolds","symbolHolds":{"preset":"homeRowPunctuation","isEnabled":null,"name":null}})");
    EXPECT_EQ(punctuation.bindings, table(SymbolHoldPreset::homeRowPunctuation));
    EXPECT_FALSE(punctuation.isEnabled);
    EXPECT_EQ(punctuation.name, "Symbol Holds");

    // The two given bindings stay first in the given order; the list is then filled to six, next
    // with the brackets default a to openParen.
    auto filled = decodeSymbolHolds(
        R"({"kind":"symbolHolds","symbolHolds":{"bindings":[{"source":38,"symbol":"minus"},{"source":3,"symbol":"colon"}]}})");
    ASSERT_EQ(filled.bindings.size(), 6u);
    EXPECT_EQ(filled.bindings[0], (SymbolHoldBinding{KeyCode::j, SymbolHoldSymbol::minus}));
    EXPECT_EQ(filled.bindings[1], (SymbolHoldBinding{KeyCode::f, SymbolHoldSymbol::colon}));
    EXPECT_EQ(filled.bindings[2], (SymbolHoldBinding{KeyCode::a, SymbolHoldSymbol::openParen}));
}

// Two bindings share source a, and the later one, colon, is the one kept.
TEST(SymbolHoldBehavior, RepeatedSourcesComeBackNormalisedAndRoundTrip) {
    auto behavior = decodeSymbolHolds(
        R"({"kind":"symbolHolds","symbolHolds":{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
        R"("bindings":[{"source":0,"symbol":"minus"},{"source":0,"symbol":"colon"}]}})");
    EXPECT_EQ(behavior.bindings[0], (SymbolHoldBinding{KeyCode::a, SymbolHoldSymbol::colon}));
    // Encoding the normalised behaviour and decoding it again must give an equal value, so nothing
    // is left for a second decode to change.
    RemapBehaviorConfiguration wrapped(behavior);
    EXPECT_EQ(RemapBehaviorConfiguration::decode(wrapped.encode()), wrapped);
}

// Each payload is wrong in one member only: a string priority, a miscased preset, a number for a
// bool, a binding without a symbol, an appScope mode that is refused, a truncated id, and an
// object where a list belongs.
TEST(SymbolHoldBehavior, PresentValuesOfTheWrongTypeFail) {
    for (const char* payload : {R"({"priority":"10000"})", R"({"preset":"homeRowbrackets"})", R"({"isEnabled":0})",
                                R"({"bindings":[{"source":0}]})", R"({"appScope":{"mode":"allApps"}})",
                                R"({"id":"E621E1F8"})", R"({"bindings":{}})"}) {
        // The payload is spliced into a wrapper whose kind is symbolHolds, so only the symbol-hold
        // decoder sees it.
        auto text = std::string(R"({"kind":"symbolHolds","symbolHolds":)") + payload + "}";
        EXPECT_THROW(RemapBehaviorConfiguration::decode(parse(text)), DecodingError) << payload;
    }
}

// Unlike symbol holds, a shift-hold payload is not filled in: a missing priority or a null name
// throws, while an unknown extra member is ignored.
TEST(ShiftHoldBehavior, DecodingIsStrict) {
    auto valid = RemapBehaviorConfiguration(shiftHolds()).encode();
    auto extra = valid;
    extra["shiftHolds"]["unknown"] = 1;
    EXPECT_NO_THROW(RemapBehaviorConfiguration::decode(extra));
    auto noPriority = valid;
    noPriority["shiftHolds"].erase("priority");
    EXPECT_THROW(RemapBehaviorConfiguration::decode(noPriority), DecodingError);
    auto nullName = valid;
    nullName["shiftHolds"]["name"] = nullptr;
    EXPECT_THROW(RemapBehaviorConfiguration::decode(nullName), DecodingError);
}

TEST(RemapBehavior, EncodesKindThenPayloadUnderItsKey) {
    auto behavior = RemapBehaviorConfiguration(shiftHolds());
    auto json = behavior.encode();
    // Exactly two members with kind first; the key lists below also check the order in which
    // payload members are written.
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json.begin().key(), "kind");
    EXPECT_EQ(json["kind"], "shiftHolds");
    std::vector<std::string> keys;
    for (const auto& [key, value] : json["shiftHolds"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "isEnabled", "appScope", "priority"}));
    auto symbolJson = RemapBehaviorConfiguration(symbolHolds()).encode();
    std::vector<std::string> symbolKeys;
    for (const auto& [key, value] : symbolJson["symbolHolds"].items()) symbolKeys.push_back(key);
    EXPECT_EQ(symbolKeys,
              (std::vector<std::string>{"id", "name", "isEnabled", "preset", "bindings", "appScope", "priority"}));
}

// Each bad wrapper starts from a valid rule-group encoding. The kind is miscased, null or a
// number, or names shift holds whose payload key is absent, or the payload is null; last, the
// payload is removed altogether.
TEST(RemapBehavior, DecodingNeedsAKnownKindAndItsOwnPayload) {
    auto group = RemapBehaviorConfiguration(orvane::testing::group("G", 0)).encode();
    for (const Json& bad : {withMember(group, "kind", "RuleGroup"), withMember(group, "kind", nullptr),
                            withMember(group, "kind", 1), withMember(group, "kind", "shiftHolds"),
                            withMember(group, "ruleGroup", nullptr)})
        EXPECT_THROW(RemapBehaviorConfiguration::decode(bad), DecodingError) << bad;
    auto noPayload = group;
    noPayload.erase("ruleGroup");
    EXPECT_THROW(RemapBehaviorConfiguration::decode(noPayload), DecodingError);
}

// setEnabled and setAppScope write into the stored payload. The scope is stored as given, blank
// and repeated identifiers included, and the kind stays shiftHolds.
TEST(RemapBehavior, AccessorsWriteThePayloadAndKeepTheCase) {
    auto shift = shiftHolds();
    shift.isEnabled = true;
    shift.priority = 42;
    RemapBehaviorConfiguration behavior(shift);
    behavior.setEnabled(false);
    ASSERT_EQ(behavior.kind(), RemapBehaviorKind::shiftHolds);
    EXPECT_FALSE(behavior.isEnabled());
    EXPECT_EQ(behavior.id(), shift.id);
    EXPECT_EQ(behavior.name(), "Shift Holds");
    EXPECT_EQ(behavior.priority(), 42);

    AppScope messy{AppScopeMode::excludeListedApps, {" ", "com.a", "com.a"}};
    behavior.setAppScope(messy);
    EXPECT_EQ(behavior.appScope(), messy);
    EXPECT_EQ(behavior.shiftHolds()->appScope, messy);
    EXPECT_EQ(behavior.behaviorID(), RemapBehaviorID{shift.id});
}

// Equality takes the kind into account, so two payloads sharing one id still differ, and equal
// values give equal hashes.
TEST(RemapBehavior, DifferentKindsWithTheSameIdAreUnequal) {
    auto group = orvane::testing::group("G", 0);
    auto symbols = symbolHolds();
    symbols.id = group.id;
    EXPECT_NE(RemapBehaviorConfiguration(group), RemapBehaviorConfiguration(symbols));
    EXPECT_EQ(RemapBehaviorConfiguration(group), RemapBehaviorConfiguration(group));
    EXPECT_EQ(std::hash<RemapBehaviorConfiguration>{}(RemapBehaviorConfiguration(group)),
              std::hash<RemapBehaviorConfiguration>{}(RemapBehaviorConfiguration(group)));
}

// Groups are collected in list order, while each hold filter points at the first behaviour of its
// kind, S1 and A here, or returns null for an empty list.
TEST(RemapBehavior, FiltersTakeAllGroupsAndTheFirstOfEachHoldKind) {
    auto a = shiftHolds("A"), b = shiftHolds("B");
    auto s1 = symbolHolds("S1"), s2 = symbolHolds("S2");
    auto g1 = group("G1", 0), g2 = group("G2", 1);
    std::vector<RemapBehaviorConfiguration> list{a, g1, s1, g2, s2, b};
    EXPECT_EQ(ruleGroupBehaviors(list), (std::vector<RuleGroup>{g1, g2}));
    ASSERT_NE(symbolHoldBehavior(list), nullptr);
    EXPECT_EQ(*symbolHoldBehavior(list), s1);
    ASSERT_NE(shiftHoldBehavior(list), nullptr);
    EXPECT_EQ(*shiftHoldBehavior(list), a);

    std::vector<RemapBehaviorConfiguration> empty;
    EXPECT_TRUE(ruleGroupBehaviors(empty).empty());
    EXPECT_EQ(symbolHoldBehavior(empty), nullptr);
    EXPECT_EQ(shiftHoldBehavior(empty), nullptr);
}

// Raw-value lookup must match case and spelling exactly, and decoding from Json refuses a
// non-string.
TEST(BehaviorIdentity, KindFromRawValueIsExact) {
    EXPECT_EQ(fromRawValue<RemapBehaviorKind>("shiftHolds"), RemapBehaviorKind::shiftHolds);
    EXPECT_FALSE(fromRawValue<RemapBehaviorKind>("ShiftHolds"));
    EXPECT_FALSE(fromRawValue<RemapBehaviorKind>("shiftHold"));
    EXPECT_EQ(decodeRawValue<RemapBehaviorKind>(Json("symbolHolds"), {}), RemapBehaviorKind::symbolHolds);
    EXPECT_THROW(decodeRawValue<RemapBehaviorKind>(Json(1), {}), DecodingError);
}

// A behaviour id is encoded as an object with one rawValue member holding the uuid string; a bare
// string or a different member name is refused.
TEST(BehaviorIdentity, BehaviorIdIsAnObjectWithRawValue) {
    auto uuid = platform::Uuid::random();
    RemapBehaviorID id{uuid};
    EXPECT_EQ(platform::json::dump(id.encode()), R"({"rawValue":")" + uuid.uuidString() + R"("})");
    EXPECT_EQ(RemapBehaviorID::decode(id.encode()), id);
    EXPECT_EQ(id.id(), uuid);
    EXPECT_EQ(std::hash<RemapBehaviorID>{}(id), std::hash<RemapBehaviorID>{}(RemapBehaviorID{uuid}));
    EXPECT_THROW(RemapBehaviorID::decode(Json(uuid.uuidString())), DecodingError);
    EXPECT_THROW(RemapBehaviorID::decode(Json{{"id", uuid.uuidString()}}), DecodingError);
}

// b differs from a only in displayOrder, which is enough for inequality while both keep the same
// id.
TEST(BehaviorIdentity, DescriptorsCompareEveryFieldButShareIdentity) {
    RemapBehaviorDescriptor a{RemapBehaviorID{platform::Uuid::random()},
                              RemapBehaviorKind::symbolHolds,
                              "Symbol Holds",
                              "Tap types letters. Hold emits symbols once.",
                              "textformat",
                              true,
                              {"com.a"},
                              10000};
    auto b = a;
    b.displayOrder = 1;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(std::hash<RemapBehaviorDescriptor>{}(a), std::hash<RemapBehaviorDescriptor>{}(RemapBehaviorDescriptor(a)));
}
