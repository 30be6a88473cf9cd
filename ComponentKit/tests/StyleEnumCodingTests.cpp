/*
 * Checks the JSON coding of the style enumerations. Each case must encode as a single-key object
 * whose key is the case name and whose value is an empty object, and must decode back to the same
 * case. Malformed input must fail with a typeMismatch DecodingError. The shared helper walks
 * allCases, so a new case is covered without a new line here.
 */
#include "ComponentKit/StyleEnums.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using namespace componentkit;
using platform::json::DecodingError;
using platform::json::Json;

namespace {

// Dumps each encoded value and parses the dump again before decoding, so the round trip goes
// through text rather than reusing the in-memory Json. For example, SectionLayout::stacked must
// dump as {"stacked":{}} and come back as stacked.
template <CodedStyle E>
void expectEveryCaseRoundTrips() {
    for (E value : allCases<E>()) {
        Json coded = encodeStyle(value);
        EXPECT_EQ(platform::json::dump(coded), "{\"" + std::string(caseName(value)) + "\":{}}");
        EXPECT_EQ(decodeStyle<E>(platform::json::parse(platform::json::dump(coded))), value);
    }
}

}  // namespace

TEST(StyleEnumCoding, EveryCaseOfTheFiveCodedEnumerationsRoundTrips) {
    expectEveryCaseRoundTrips<SectionLayout>();
    expectEveryCaseRoundTrips<ComposeStyle>();
    expectEveryCaseRoundTrips<SliderDisplayStyle>();
    expectEveryCaseRoundTrips<PickerDisplayStyle>();
    expectEveryCaseRoundTrips<ControlDisplaySize>();
    // Spelled out because a case name need not match the enumerator's identifier: inlineStyle
    // codes as inline.
    EXPECT_EQ(platform::json::dump(encodeStyle(SectionLayout::bordered)), R"({"bordered":{}})");
    EXPECT_EQ(platform::json::dump(encodeStyle(ComposeStyle::inlineStyle)), R"({"inline":{}})");
}

TEST(StyleEnumCoding, IgnoresUnknownKeysAndNeverReadsThePayload) {
    // Only keys that name a case are counted, so the unknown key is skipped. The payload object is
    // never inspected beyond being an object.
    EXPECT_EQ(decodeStyle<SectionLayout>(platform::json::parse(R"({"stacked":{},"other":1})")), SectionLayout::stacked);
    EXPECT_EQ(decodeStyle<SectionLayout>(platform::json::parse(R"({"bordered":{"x":[1,2]}})")), SectionLayout::bordered);
}

TEST(StyleEnumCoding, RejectsWithTheExactMessageOrTheReadersOwnError) {
    constexpr const char* kCount = "Invalid number of keys found, expected one.";
    struct Case {
        const char* json;
        const char* message;  // null: the reader's own type error, not the count message
    };
    // Keys match case names exactly, so Stacked counts as zero matches and gets the count message.
    // A number payload or a bare string fails inside the reader before any counting.
    const Case cases[] = {
        {R"({})", kCount},
        {R"({"stacked":{},"bordered":{}})", kCount},
        {R"({"Stacked":{}})", kCount},
        {R"({"stacked":1})", nullptr},
        {R"("stacked")", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The path passed in is what the error reports, so a count failure must carry
            // "layout".
            decodeStyle<SectionLayout>(platform::json::parse(c.json), platform::json::Path().key("layout"));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            if (c.message) {
                EXPECT_EQ(error.debugDescription(), c.message);
                EXPECT_EQ(error.path(), "layout");
            } else {
                EXPECT_NE(error.debugDescription(), kCount);
            }
        }
    }
}

TEST(StyleEnums, CaseListsAndHashing) {
    const auto& sizes = allCases<ControlDisplaySize>();
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes.front(), ControlDisplaySize::automatic);
    EXPECT_EQ(sizes.back(), ControlDisplaySize::mini);
    std::unordered_set<ComponentPreset> presets(allCases<ComponentPreset>().begin(), allCases<ComponentPreset>().end());
    EXPECT_EQ(presets.size(), 7u);
    EXPECT_EQ(caseName(StepperDisplayStyle::dragTrack), "dragTrack");
}
