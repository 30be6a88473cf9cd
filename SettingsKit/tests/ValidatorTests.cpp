/*
 * Checks the validators' error texts against expected strings. It covers range bounds printed for
 * integers, floating point and text, string lengths counted in visible characters, patterns
 * searched anywhere in the value, and required and custom checks. It also covers composites that
 * stop at the first failure. Every check goes through verdict, which turns a validator's result
 * into a plain string so rows compare with EXPECT_EQ.
 */
#include "SettingsKit/Validators.h"

#include <gtest/gtest.h>

using namespace settingskit;

namespace {

// "" for a valid value, else the error's description.
template <typename V, typename T>
std::string verdict(const V& validator, const T& value) {
    auto error = validator.validate(value);
    return error ? error->errorDescription() : "";
}

}  // namespace

TEST(Validators, RangesCarryBothBoundsWhicheverFailed) {
    // Each row runs its validator while the array is built. A failing range reports both bounds
    // when both exist, even if only one was crossed: 0 against 1..10 gives the same text as 11.
    const struct {
        const char* label;
        std::string got;
        std::string expected;
    } cases[] = {
        {"range low end", verdict(RangeValidator<std::int64_t>::range(1, 10), std::int64_t(1)), ""},
        {"range high end", verdict(RangeValidator<std::int64_t>::range(1, 10), std::int64_t(10)), ""},
        {"range below", verdict(RangeValidator<std::int64_t>::range(1, 10), std::int64_t(0)), "Value must be between 1 and 10"},
        {"range above", verdict(RangeValidator<std::int64_t>::range(1, 10), std::int64_t(11)), "Value must be between 1 and 10"},
        {"min and max, below", verdict(RangeValidator<std::int64_t>(1, 10), std::int64_t(0)), "Value must be between 1 and 10"},
        {"min only", verdict(RangeValidator<std::int64_t>(5, std::nullopt), std::int64_t(4)), "Value must be at least 5"},
        {"min only, far above", verdict(RangeValidator<std::int64_t>(5, std::nullopt), std::int64_t(1'000'000)), ""},
        {"max only", verdict(RangeValidator<std::int64_t>(std::nullopt, 5), std::int64_t(6)), "Value must be at most 5"},
        {"no bounds", verdict(RangeValidator<std::int64_t>(std::nullopt, std::nullopt), std::int64_t(-9)), ""},
        {"doubles keep a point", verdict(RangeValidator<double>(0.5, 2.0), 3.0), "Value must be between 0.5 and 2.0"},
        {"large doubles in decimal", verdict(RangeValidator<double>(std::nullopt, 100000.0), 2e5), "Value must be at most 100000.0"},
        {"small doubles in decimal", verdict(RangeValidator<double>(0.0001, std::nullopt), 0.0), "Value must be at least 0.0001"},
        {"negative doubles", verdict(RangeValidator<double>(-1e6, 0.25), 1.0), "Value must be between -1000000.0 and 0.25"},
        {"below 0.0001, an exponent", verdict(RangeValidator<double>(0.00001, std::nullopt), 0.0), "Value must be at least 1e-05"},
        {"past exact integers, an exponent", verdict(RangeValidator<double>(std::nullopt, 1e16), 2e16), "Value must be at most 1e+16"},
        {"floats alike", verdict(RangeValidator<float>(0.0001f, 100000.0f), 0.0f), "Value must be between 0.0001 and 100000.0"},
        {"text bounds", verdict(RangeValidator<std::string>::range("b", "d"), std::string("a")), "Value must be between b and d"},
        {"no bounds given", SettingsValidationError::outOfRange(std::nullopt, std::nullopt).errorDescription(), "Value is out of range"},
    };
    // All rows share one assertion, so the streamed label is what names a failing row.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.label;
}

TEST(Validators, LengthsCountCharactersAsAReaderSeesThem) {
    StringLengthValidator threeToFive(3, 5);
    EXPECT_EQ(verdict(threeToFive, std::string("ab")), "Value must be at least 3 characters");
    EXPECT_EQ(verdict(threeToFive, std::string("abcdef")), "Value must be no more than 5 characters");
    EXPECT_EQ(verdict(threeToFive, std::string("abc")), "");
    EXPECT_EQ(verdict(threeToFive, std::string("abcde")), "");
    // An empty string counts zero characters, and the message keeps the plural even for a bound of
    // 1.
    EXPECT_EQ(verdict(StringLengthValidator(1, std::nullopt), std::string()), "Value must be at least 1 characters");
    // Each of these multi-byte strings must count as one character under a maximum of 1, so
    // counting bytes or code points would fail these rows.
    EXPECT_EQ(verdict(StringLengthValidator(std::nullopt, 1), std::string("e\xCC\x81")), "") << "e + combining acute";
    EXPECT_EQ(verdict(StringLengthValidator(std::nullopt, 1), std::string("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")), "") << "a flag";
    // With the minimum above the maximum, "abc" breaks both bounds, and only the minimum's message
    // comes back.
    EXPECT_EQ(verdict(StringLengthValidator(5, 2), std::string("abc")), "Value must be at least 5 characters");
}

TEST(Validators, PatternsMatchAnywhereAndBadOnesThrow) {
    RegexValidator digits("[0-9]+");
    // Matching is a search, not a full match: digits anywhere in "abc123" pass. Only anchors in
    // the pattern, as in the ^...$ row, make the whole value fit.
    EXPECT_EQ(verdict(digits, std::string("abc123")), "");
    EXPECT_EQ(verdict(digits, std::string("abc")), "Invalid format. Expected: [0-9]+");
    EXPECT_EQ(verdict(digits, std::string()), "Invalid format. Expected: [0-9]+");
    // A pattern that can match nothing accepts the empty string, unlike [0-9]+ above.
    EXPECT_EQ(verdict(RegexValidator("[0-9]*"), std::string()), "");
    EXPECT_EQ(verdict(RegexValidator("^[a-z]+$"), std::string("abc1")), "Invalid format. Expected: ^[a-z]+$");
    // An invalid pattern throws from the constructor, not later from validate.
    EXPECT_THROW(RegexValidator("["), RegexError);
}

TEST(Validators, RequiredCustomAndCompositeValidators) {
    EXPECT_EQ(verdict(RequiredValidator<std::string>(), std::optional<std::string>()), "Value is required");
    // Required looks only at presence: an engaged optional holding an empty string passes.
    EXPECT_EQ(verdict(RequiredValidator<std::string>(), std::optional<std::string>("")), "");
    EXPECT_EQ(SettingsValidationError::custom("").errorDescription(), "");

    // Counts calls of the second validator to show the composite never reaches it once the first
    // has failed.
    int secondCalls = 0;
    CompositeValidator<std::string> both(std::vector<AnyValidator<std::string>>{
        CustomValidator<std::string>([](const std::string&) -> ValidationResult { return SettingsValidationError::custom("first"); }),
        CustomValidator<std::string>([&secondCalls](const std::string&) -> ValidationResult {
            ++secondCalls;
            return SettingsValidationError::custom("second");
        }),
    });
    EXPECT_EQ(verdict(both, std::string("x")), "first");
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(verdict(CompositeValidator<std::string>(std::vector<AnyValidator<std::string>>{}), std::string("x")), "");

    using Builder = ValidatorBuilder<std::string>;
    // The lambda gives the composite its list; buildOptional(std::nullopt) adds no check, so only
    // the length and pattern rules run, in that order.
    CompositeValidator<std::string> built([] {
        return Builder::buildArray({Builder::buildBlock(StringLengthValidator(2, std::nullopt)),
                                    Builder::buildOptional(std::nullopt), Builder::buildBlock(RegexValidator("^a"))});
    });
    // "b" fails the length rule first, while "bb" passes it and then fails the pattern, so array
    // order is check order.
    EXPECT_EQ(verdict(built, std::string("b")), "Value must be at least 2 characters");
    EXPECT_EQ(verdict(built, std::string("bb")), "Invalid format. Expected: ^a");
}
