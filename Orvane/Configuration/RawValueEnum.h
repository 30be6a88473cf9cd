#pragma once

// Enumerations whose JSON and text form is the case name. Each one provides a RawValueCases
// with its case names in declaration order; the enumerators count up from zero in that order.

#include "Platform/Json.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

template <typename E>
struct RawValueCases;  // static constexpr std::array<std::string_view, N> names;

template <typename E>
concept RawValueEnum = requires { RawValueCases<E>::names; };

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
    return RawValueCases<E>::names[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive; nothing for any other text.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    const auto& names = RawValueCases<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

template <RawValueEnum E>
constexpr auto allCases() {
    std::array<E, RawValueCases<E>::names.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}

template <RawValueEnum E>
platform::json::Json encodeRawValue(E value) {
    return std::string(rawValue(value));
}

// A string naming a case; any other text is dataCorrupted, a non-string a type mismatch.
template <RawValueEnum E>
E decodeRawValue(const platform::json::Json& value, const platform::json::Path& path) {
    auto text = platform::json::readString(value, path);
    if (auto result = fromRawValue<E>(text)) return *result;
    platform::json::fail(platform::json::DecodingError::Kind::dataCorrupted, path,
                         "Cannot initialize from invalid raw value " + platform::json::dump(value));
}

}  // namespace orvane
