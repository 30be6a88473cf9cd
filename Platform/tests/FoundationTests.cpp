/*
 * Checks the foundation helpers against fixed inputs: UUID generation and parsing, ISO 8601 date
 * text within the range a signed 64-bit nanosecond count covers, Unicode-aware casing, trimming,
 * comparison and grapheme counting, and strict JSON reading. JSON failures are caught as
 * json::DecodingError and judged only by their kind, so the tests pin down which inputs count as a
 * type mismatch, a missing key, a missing value or corrupted data. Tables of bad inputs run in
 * loops that stream the offending text into each failure message.
 */
#include "Platform/Date.h"
#include "Platform/Json.h"
#include "Platform/Text.h"
#include "Platform/Uuid.h"

#include <cctype>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

using namespace platform;

TEST(Uuid, RandomIsVersionFourUpperCaseAndReadsInEitherCase) {
    auto id = Uuid::random();
    auto text = id.uuidString();
    ASSERT_EQ(text.size(), 36u);
    // In the 8-4-4-4-12 layout, index 14 holds the version digit and index 19 the variant digit,
    // so a version-4 random UUID shows '4' at 14 and one of 8, 9, A or B at 19.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(text, text::uppercased(text));
    std::string lower = text;
    for (auto& c : lower) c = char(std::tolower(c));
    // Parsing ignores letter case: the lowered copy must give back the same value as the
    // upper-case text.
    EXPECT_EQ(Uuid::parse(lower), id);
    EXPECT_EQ(Uuid::parse(text), id);
    // Two random calls are expected to differ, so random must not return a fixed or cached value.
    EXPECT_NE(Uuid::random(), id);
}

TEST(Uuid, RejectsMalformedText) {
    // The bad texts are empty, one digit short, have a hyphen out of place, hold a non-hex letter,
    // or wrap otherwise valid text in braces.
    for (const char* bad : {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8C36C-495A-93FC-0C247A3E6E5FF",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Date, IsoTextInWholeSecondsWithZ) {
    EXPECT_EQ(iso8601String(Date::fromSeconds(1767225600)), "2026-01-01T00:00:00Z");
    // 999 ms past the second are dropped, not rounded up, so the text still reads the whole
    // second.
    EXPECT_EQ(iso8601String(Date{1767225600'999'000'000LL}), "2026-01-01T00:00:00Z");
    EXPECT_EQ(parseIso8601("2026-03-01T12:34:56Z"), Date::fromSeconds(1772368496));
    // The offset is subtracted to reach UTC: 13:34:56+01:00 and 07:04:56-05:30 both name
    // 12:34:56Z.
    EXPECT_EQ(parseIso8601("2026-03-01T13:34:56+01:00"), Date::fromSeconds(1772368496));
    EXPECT_EQ(parseIso8601("2026-03-01T07:04:56-05:30"), Date::fromSeconds(1772368496));
    // Refused: no zone, fractional seconds, a day the month lacks, an offset hour of 24, and an
    // offset without its colon.
    for (const char* bad : {"2026-03-01T12:34:56", "2026-03-01T12:34:56.5Z", "2026-02-30T00:00:00Z", "garbage",
                            "2026-03-01T12:34:56+24:00", "2026-03-01T12:34:56+0100"})
        EXPECT_FALSE(parseIso8601(bad)) << bad;
}

TEST(Date, ReadsOnlyTheMomentsANanosecondCountHolds) {
    // 9223372036 is the whole seconds in the largest int64 nanosecond count, 9223372036854775807;
    // one more second either way no longer fits.
    EXPECT_EQ(parseIso8601("1677-09-21T00:12:44Z"), Date::fromSeconds(-9223372036));
    EXPECT_EQ(parseIso8601("2262-04-11T23:47:16Z"), Date::fromSeconds(9223372036));
    EXPECT_EQ(parseIso8601("2262-04-11T23:47:16+00:01"), Date::fromSeconds(9223372036 - 60));
    // Range is checked after the offset is applied: 23:47:17+00:01 is 23:46:17 UTC, which fits
    // even though 23:47:17Z does not.
    EXPECT_EQ(parseIso8601("2262-04-11T23:47:17+00:01"), Date::fromSeconds(9223372036 - 59));
    // A -00:01 offset moves 23:47:16 forward to 23:48:16 UTC and +00:01 moves 00:12:44 back to
    // 00:11:44, both outside the range.
    for (const char* far : {"1677-09-21T00:12:43Z", "2262-04-11T23:47:17Z", "0000-01-01T00:00:00Z",
                            "9999-12-31T23:59:59Z", "2262-04-11T23:47:16-00:01", "1677-09-21T00:12:44+00:01"})
        EXPECT_FALSE(parseIso8601(far)) << far;
}

TEST(Text, LowerCasingIsFullUnicode) {
    EXPECT_EQ(text::lowercased("CapsLock"), "capslock");
    EXPECT_EQ(text::lowercased("\u0130"), "i\u0307");  // dotted capital I keeps its dot
    EXPECT_EQ(text::lowercased("\xff"), "\uFFFD");     // invalid UTF-8 never fails
}

TEST(Text, TrimmingSetsDifferOnNewlines) {
    // Tab, no-break space and ideographic space are trimmed like plain spaces.
    EXPECT_EQ(text::trimmingWhitespace(" \t\u00A0com.apple.Safari\u3000 "), "com.apple.Safari");
    // Plain whitespace trimming leaves line breaks in place.
    EXPECT_EQ(text::trimmingWhitespace("\nabc\n"), "\nabc\n");
    // This variant also trims CR, LF and the U+2028 line separator.
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines("\r\n abc \u2028"), "abc");
    // Text that is all whitespace trims to empty.
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines("   "), "");
}

TEST(Text, CaseInsensitiveCompareAndGraphemes) {
    EXPECT_EQ(text::localizedCaseInsensitiveCompare("Safari", "safari"), 0);
    EXPECT_LT(text::localizedCaseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_GT(text::localizedCaseInsensitiveCompare("Zed", "alpha"), 0);
    // The combining acute joins its e, and the two regional indicators join into one flag, so four
    // code points count as two graphemes.
    EXPECT_EQ(text::graphemeCount("e\u0301\U0001F1E9\U0001F1EA"), 2u);
    EXPECT_EQ(text::graphemeCount(""), 0u);
}

TEST(Json, StrictReadsRefuseCoercion) {
    using K = json::DecodingError::Kind;
    // Returns nullopt when the read does not throw, so a read that wrongly succeeds fails the
    // comparison with the expected kind.
    auto kindOf = [](auto&& read) -> std::optional<K> {
        try {
            read();
        } catch (const json::DecodingError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    json::Path path;
    auto doc = json::parse(R"({"t":true,"one":1,"half":1.5,"big":18446744073709551616,"s":"36","n":null})");
    EXPECT_EQ(kindOf([&] { json::readBool(doc["one"], path); }), K::typeMismatch);
    EXPECT_EQ(kindOf([&] { json::readInteger<int>(doc["half"], path); }), K::dataCorrupted);
    // 18446744073709551616 is 2^64, past any int64.
    EXPECT_EQ(kindOf([&] { json::readInteger<std::int64_t>(doc["big"], path); }), K::dataCorrupted);
    // A numeric string is never converted to a number.
    EXPECT_EQ(kindOf([&] { json::readInteger<std::uint16_t>(doc["s"], path); }), K::typeMismatch);
    EXPECT_EQ(kindOf([&] { json::requireMember(doc, "missing", path); }), K::keyNotFound);
    EXPECT_EQ(kindOf([&] { json::requireMember(doc, "n", path); }), K::valueNotFound);
    // 70000 exceeds the uint16 maximum of 65535 and must be refused, not wrapped.
    EXPECT_EQ(kindOf([&] { json::readInteger<std::uint16_t>(json::Json(70000), path); }), K::dataCorrupted);
    EXPECT_EQ(json::readInteger<int>(doc["one"], path), 1);
    EXPECT_TRUE(json::readBool(doc["t"], path));
}

TEST(Json, HostileTextIsDataCorruptedNotACrash) {
    // 100000 unclosed brackets must end in a DecodingError rather than a crash.
    std::string deep(100000, '[');
    using namespace std::string_literals;
    // The s suffix builds each string with its full literal length; without it the text would stop
    // at the first NUL and the trailing bytes would go untested.
    const std::string bads[] = {
        deep,
        "{\"a\":\"\xff\"}",
        "{\"a\":",
        "",
        // Whatever follows the document is part of the text, a NUL byte included.
        "{\"remapperEnabled\":false}\0]]]] garbage"s,
        "{\"remapperEnabled\":false}\0"s,
        "{\"a\":1} {}",
        "{\"a\":\"x\0y\"}"s,
        "\0"s,
    };
    for (const std::string& bad : bads) {
        try {
            json::parse(bad);
            // Only the first 20 bytes are printed, which keeps the deep case readable.
            ADD_FAILURE() << "parsed: " << bad.substr(0, 20);
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
        }
    }
}

TEST(Json, IntegersOutsideSixtyFourBitsFailAtBothEnds) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> read;
    };
    // Doubles cannot tell apart integers this close to 2^63, so the bounds must be checked
    // exactly; whole values written as decimals or exponents still read.
    const Case cases[] = {
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775809", std::nullopt},  // rounds to -2^63 as a double
        {"-9223372036854775808.5", std::nullopt},
        {"-9223372036854776000", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9223372036854775807.5", std::nullopt},
        {"-1e19", std::nullopt},
        {"36.0", 36},
        {"-4.2e3", -4200},
    };
    for (const auto& c : cases) {
        // Stays empty when the read throws, so the expected nullopt cases compare equal.
        std::optional<std::int64_t> read;
        try {
            read = json::readInteger<std::int64_t>(json::parse(c.text), {});
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted) << c.text;
        }
        EXPECT_EQ(read, c.read) << c.text;
    }
}

TEST(Json, WideObjectsKeepTheirOrderAndTheLastOfARepeatedKey) {
    std::string text = "{";
    // Keys count down while values count up: "k19999" holds 0 and "k0" holds 19999.
    for (int i = 0; i < 20000; ++i) text += "\"k" + std::to_string(19999 - i) + "\":" + std::to_string(i) + ",";
    // The closing repeat of "k19999" replaces that value, and inside it the repeated "k0" keeps
    // its last value [2].
    text += "\"k19999\":{\"k0\":1,\"k0\":[2]}}";
    auto doc = json::parse(text);
    ASSERT_EQ(doc.size(), 20000u);
    // The replaced key keeps the place of its first appearance and the size stays 20000.
    EXPECT_EQ(doc.begin().key(), "k19999");
    EXPECT_EQ(json::dump(doc["k19999"]), R"({"k0":[2]})");
    EXPECT_EQ(doc["k0"], 19999);
    EXPECT_EQ(std::prev(doc.end()).key(), "k0");
}

TEST(Json, ObjectsKeepInsertionOrder) {
    json::Json object = json::Json::object();
    object["zeta"] = 1;
    object["alpha"] = 2;
    // Output follows insertion order, not key order.
    EXPECT_EQ(json::dump(object), R"({"zeta":1,"alpha":2})");
}

TEST(Json, SingleKeyCaseCoding) {
    static constexpr std::string_view kCases[] = {"stacked", "bordered"};
    json::Path path;
    // Only the listed case names count, so the extra "other" key is ignored.
    EXPECT_EQ(json::readSingleKeyCase(json::parse(R"({"stacked":{},"other":1})"), kCases, path, "SectionLayout").index, 0u);
    EXPECT_EQ(json::readSingleKeyCase(json::parse(R"({"bordered":{"x":1}})"), kCases, path, "SectionLayout").index, 1u);
    EXPECT_EQ(json::dump(json::writeSingleKeyCase("bordered")), R"({"bordered":{}})");
    // No case key, two case keys, or a name differing only in case all fail the same way, with a
    // fixed message and the given type name.
    for (const char* bad : {"{}", R"({"stacked":{},"bordered":{}})", R"({"Stacked":{}})"}) {
        try {
            json::readSingleKeyCase(json::parse(bad), kCases, path, "SectionLayout");
            ADD_FAILURE() << bad;
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
            EXPECT_EQ(error.typeName(), "SectionLayout");
        }
    }
    // A matching key whose payload is not an object, or a document that is not an object, fails
    // with a different description.
    for (const char* foreign : {R"({"stacked":1})", R"("stacked")"}) {
        try {
            json::readSingleKeyCase(json::parse(foreign), kCases, path, "SectionLayout");
            ADD_FAILURE() << foreign;
        } catch (const json::DecodingError& error) {
            EXPECT_NE(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
}
