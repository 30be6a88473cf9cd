/*
 * Turns a validation error into its message, and does the two text checks that need ICU or the
 * platform's text helpers. A regular expression is compiled when its validator is made and
 * searched on each call. A length is counted in grapheme clusters. Each check returns no error
 * when the value passes, or an error from a SettingsValidationError factory, whose kind chooses
 * the message.
 */
#include "SettingsKit/Validators.h"

#include "Platform/Text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace settingskit {

std::string SettingsValidationError::errorDescription() const {
    switch (kind_) {
        case Kind::custom:
            return text_;
        case Kind::outOfRange:
            // The bounds are already text, so a range of 1 to 10 reads "Value must be between 1
            // and 10".
            if (min_ && max_) return "Value must be between " + *min_ + " and " + *max_;
            if (min_) return "Value must be at least " + *min_;
            if (max_) return "Value must be at most " + *max_;
            return "Value is out of range";
        case Kind::invalidFormat:
            return "Invalid format. Expected: " + text_;
        case Kind::tooShort:
            return "Value must be at least " + std::to_string(length_) + " characters";
        case Kind::tooLong:
            return "Value must be no more than " + std::to_string(length_) + " characters";
        case Kind::required:
            return "Value is required";
    }
    // Reached only for a kind value outside the listed enumerators, and gives empty text.
    return {};
}

RegexValidator::RegexValidator(std::string pattern) : pattern_(std::move(pattern)) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern_), 0, parseError, status));
    // A failed compile throws, so every constructed validator holds a compiled pattern and
    // validate can use regex_ without a check.
    if (U_FAILURE(status) || !compiled) {
        throw RegexError("The pattern \"" + pattern_ + "\" is not a valid regular expression: " + u_errorName(status));
    }
    regex_ = std::move(compiled);
}

ValidationResult RegexValidator::validate(const std::string& value) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(value);
    std::unique_ptr<icu::RegexMatcher> matcher(regex_->matcher(text, status));
    // Any ICU failure, in making the matcher or in searching, counts as a mismatch and reports the
    // pattern as the expected format.
    if (U_SUCCESS(status) && matcher && matcher->find(status) && U_SUCCESS(status)) return std::nullopt;
    return SettingsValidationError::invalidFormat(pattern_);
}

ValidationResult StringLengthValidator::validate(const std::string& value) const {
    // The cluster count is widened to 64 bits before it is compared with the int bounds.
    auto length = platform::text::graphemeCount(value);
    if (minLength_ && std::int64_t(length) < *minLength_) return SettingsValidationError::tooShort(*minLength_);
    if (maxLength_ && std::int64_t(length) > *maxLength_) return SettingsValidationError::tooLong(*maxLength_);
    return std::nullopt;
}

}  // namespace settingskit
