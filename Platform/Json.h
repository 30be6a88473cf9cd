#pragma once

// Strict JSON reading. Values are read as they are, never coerced: no Bool from 1, no integer
// from 1.5, no number from a string. Failures throw DecodingError with the path of the value.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform::json {

// Objects keep their keys in insertion order, so records are written in declared order.
using Json = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    DecodingError(Kind kind, std::string path, const std::string& detail, std::string typeName = {});
    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The detail alone, e.g. "Invalid number of keys found, expected one."
    const std::string& debugDescription() const { return detail_; }
    // The type being read, where the reader names it.
    const std::string& typeName() const { return typeName_; }

private:
    Kind kind_;
    std::string path_;
    std::string detail_;
    std::string typeName_;
};

// Nesting deeper than this is refused before parsing, so hostile input cannot exhaust the stack.
inline constexpr int kMaxDepth = 256;

// Parses text; malformed text, invalid UTF-8 or too-deep nesting is dataCorrupted.
Json parse(std::string_view text);
// Compact text; invalid UTF-8 inside strings is replaced, never thrown.
std::string dump(const Json& value);

// Where a value sits, for error messages: "behaviors[2].ruleGroup".
class Path {
public:
    Path() = default;
    Path key(std::string_view name) const;
    Path index(std::size_t i) const;
    const std::string& text() const { return text_; }

private:
    explicit Path(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

[[noreturn]] void fail(DecodingError::Kind kind, const Path& path, const std::string& detail);

const char* typeName(const Json& value);

// The object at `value`, else typeMismatch.
const Json& requireObject(const Json& value, const Path& path);
const Json& requireArray(const Json& value, const Path& path);

// Member `key`: keyNotFound when absent, valueNotFound when null.
const Json& requireMember(const Json& object, std::string_view key, const Path& path);
// Member `key`, or nothing when absent or null.
const Json* optionalMember(const Json& object, std::string_view key);

bool readBool(const Json& value, const Path& path);
std::string readString(const Json& value, const Path& path);
double readDouble(const Json& value, const Path& path);
// Integers of any width: a non-integral or out-of-range number is dataCorrupted.
std::int64_t readInt64(const Json& value, const Path& path, std::int64_t min, std::int64_t max);

// An enumeration coded as an object with exactly one member named after its case, e.g.
// {"repeat":{"interval":0.25}}. Members that name no case are ignored; none or several case
// members is a typeMismatch "Invalid number of keys found, expected one.". The member's value
// must be an object. Returns the case's index in `caseNames` and that value. `typeName`
// names the enumeration in the error.
struct SingleKeyCase {
    std::size_t index;
    const Json& payload;
};
SingleKeyCase readSingleKeyCase(const Json& value, std::span<const std::string_view> caseNames, const Path& path,
                                std::string_view typeName);
Json writeSingleKeyCase(std::string_view caseName, Json payload = Json::object());

template <typename Int>
Int readInteger(const Json& value, const Path& path) {
    static_assert(std::is_integral_v<Int> && sizeof(Int) <= 8);
    constexpr std::int64_t min = std::int64_t(std::numeric_limits<Int>::min());
    constexpr std::int64_t max = sizeof(Int) == 8 && std::is_unsigned_v<Int>
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : std::int64_t(std::numeric_limits<Int>::max());
    return Int(readInt64(value, path, min, max));
}

}  // namespace platform::json
