#pragma once

// Validators look at one value and accept it or say in words what is wrong. In this library
// validation only reports: a wrapper warns and keeps the value.

#include <charconv>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace settingskit {

// How a bound is written in a message: integers in decimal, text as it is, floating-point
// numbers in their shortest exact form with at least one digit after the point (100000.0,
// 0.0001). Only numbers below 0.0001, or past the last integer the type holds exactly, take
// the exponent form (1e-05, 1e+16), as the usual printing of such numbers does.
template <typename T>
std::string boundText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
        const T magnitude = value < 0 ? -value : value;
        const bool exponent = magnitude != 0 && (magnitude < T(0.0001) ||
                                                 magnitude > std::ldexp(T(1), std::numeric_limits<T>::digits));
        char buffer[512];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          exponent ? std::chars_format::scientific : std::chars_format::fixed);
        std::string text(buffer, end);
        if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
        return text;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else {
        return std::string(value);
    }
}

class SettingsValidationError {
public:
    enum class Kind { custom, outOfRange, invalidFormat, tooShort, tooLong, required };

    static SettingsValidationError custom(std::string message) { return {Kind::custom, std::move(message)}; }
    // The bounds as their message text; either may be absent.
    static SettingsValidationError outOfRange(std::optional<std::string> min, std::optional<std::string> max) {
        SettingsValidationError error(Kind::outOfRange, {});
        error.min_ = std::move(min);
        error.max_ = std::move(max);
        return error;
    }
    template <typename T>
    static SettingsValidationError outOfRange(const std::optional<T>& min, const std::optional<T>& max) {
        auto text = [](const std::optional<T>& bound) -> std::optional<std::string> {
            if (!bound) return std::nullopt;
            return boundText(*bound);
        };
        return outOfRange(text(min), text(max));
    }
    static SettingsValidationError invalidFormat(std::string expected) { return {Kind::invalidFormat, std::move(expected)}; }
    static SettingsValidationError tooShort(int minLength) { return {Kind::tooShort, {}, minLength}; }
    static SettingsValidationError tooLong(int maxLength) { return {Kind::tooLong, {}, maxLength}; }
    static SettingsValidationError required() { return {Kind::required, {}}; }

    Kind kind() const { return kind_; }
    const std::optional<std::string>& min() const { return min_; }
    const std::optional<std::string>& max() const { return max_; }
    std::string errorDescription() const;

    friend bool operator==(const SettingsValidationError&, const SettingsValidationError&) = default;

private:
    SettingsValidationError(Kind kind, std::string text, int length = 0)
        : kind_(kind), text_(std::move(text)), length_(length) {}

    Kind kind_;
    std::string text_;  // the custom message, or the expected format
    int length_ = 0;
    std::optional<std::string> min_;
    std::optional<std::string> max_;
};

using ValidationResult = std::optional<SettingsValidationError>;

template <typename V, typename Value>
concept SettingsValidator = requires(const V& validator, const Value& value) {
    { validator.validate(value) } -> std::same_as<ValidationResult>;
};

// Any validator of `Value`, whatever its own type.
template <typename Value>
class AnyValidator {
public:
    template <typename V>
        requires SettingsValidator<V, Value> && (!std::same_as<std::decay_t<V>, AnyValidator>)
    AnyValidator(V validator) : validate_([validator = std::move(validator)](const Value& value) { return validator.validate(value); }) {}

    ValidationResult validate(const Value& value) const { return validate_(value); }

private:
    std::function<ValidationResult(const Value&)> validate_;
};

template <typename Value>
struct NoValidation {
    ValidationResult validate(const Value&) const { return std::nullopt; }
};

template <typename Value>
class CustomValidator {
public:
    explicit CustomValidator(std::function<ValidationResult(const Value&)> closure) : closure_(std::move(closure)) {}
    ValidationResult validate(const Value& value) const { return closure_(value); }

private:
    std::function<ValidationResult(const Value&)> closure_;
};

// Both bounds included. A closed range, when given, is the only thing consulted; otherwise
// the failing value reports both `min` and `max` as they were given.
template <typename Value>
class RangeValidator {
public:
    static RangeValidator range(Value lower, Value upper) {
        RangeValidator validator;
        validator.range_ = std::pair(std::move(lower), std::move(upper));
        return validator;
    }
    RangeValidator(std::optional<Value> min, std::optional<Value> max) : min_(std::move(min)), max_(std::move(max)) {}

    ValidationResult validate(const Value& value) const {
        if (range_) {
            const auto& [lower, upper] = *range_;
            if (value < lower || upper < value) {
                return SettingsValidationError::outOfRange(std::optional(lower), std::optional(upper));
            }
            return std::nullopt;
        }
        if ((min_ && value < *min_) || (max_ && *max_ < value)) return SettingsValidationError::outOfRange(min_, max_);
        return std::nullopt;
    }

private:
    RangeValidator() = default;
    std::optional<std::pair<Value, Value>> range_;
    std::optional<Value> min_;
    std::optional<Value> max_;
};

// Compiled once with default options; a match anywhere in the value is enough.
class RegexValidator {
public:
    // Throws RegexError when the pattern does not compile.
    explicit RegexValidator(std::string pattern);
    ValidationResult validate(const std::string& value) const;
    const std::string& pattern() const { return pattern_; }

private:
    std::shared_ptr<const icu::RegexPattern> regex_;
    std::string pattern_;
};

class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lengths count user-perceived characters (grapheme clusters); both bounds included, the
// minimum tested first.
class StringLengthValidator {
public:
    StringLengthValidator(std::optional<int> minLength, std::optional<int> maxLength)
        : minLength_(minLength), maxLength_(maxLength) {}
    ValidationResult validate(const std::string& value) const;

private:
    std::optional<int> minLength_;
    std::optional<int> maxLength_;
};

template <typename T>
struct RequiredValidator {
    ValidationResult validate(const std::optional<T>& value) const {
        if (!value) return SettingsValidationError::required();
        return std::nullopt;
    }
};

// The first error of its validators, in order; the ones after it are not asked.
template <typename Value>
class CompositeValidator {
public:
    explicit CompositeValidator(std::vector<AnyValidator<Value>> validators) : validators_(std::move(validators)) {}
    // The builder form: called once, here.
    explicit CompositeValidator(const std::function<std::vector<AnyValidator<Value>>()>& build) : validators_(build()) {}

    ValidationResult validate(const Value& value) const {
        for (const auto& validator : validators_) {
            if (auto error = validator.validate(value)) return error;
        }
        return std::nullopt;
    }

private:
    std::vector<AnyValidator<Value>> validators_;
};

// The list operations of a builder block: nothing is dropped, merged or reordered.
template <typename Value>
struct ValidatorBuilder {
    using List = std::vector<AnyValidator<Value>>;

    template <typename... V>
    static List buildBlock(V... validators) {
        return List{AnyValidator<Value>(std::move(validators))...};
    }
    static List buildOptional(std::optional<List> list) { return list ? std::move(*list) : List{}; }
    static List buildEither(List list) { return list; }
    static List buildArray(const std::vector<List>& lists) {
        List all;
        for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
        return all;
    }
};

}  // namespace settingskit
