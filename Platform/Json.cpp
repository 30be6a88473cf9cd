#include "Platform/Json.h"

#include <cmath>

namespace platform::json {

namespace {

const char* kindText(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::keyNotFound: return "key not found";
        case DecodingError::Kind::valueNotFound: return "value not found";
        case DecodingError::Kind::typeMismatch: return "type mismatch";
        case DecodingError::Kind::dataCorrupted: return "data corrupted";
    }
    return "decoding error";
}

// Deepest nesting of arrays and objects, counted outside strings. Stops counting once past
// the limit.
int nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > kMaxDepth) return deepest;
        } else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string path, const std::string& detail, std::string typeName)
    : std::runtime_error(std::string(kindText(kind)) + (path.empty() ? "" : " at " + path) +
                         (detail.empty() ? "" : ": " + detail)),
      kind_(kind),
      path_(std::move(path)),
      detail_(detail),
      typeName_(std::move(typeName)) {}

Json parse(std::string_view text) {
    if (nestingDepth(text) > kMaxDepth)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "", "nesting too deep");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON.");
    }
}

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Path Path::key(std::string_view name) const {
    return Path(text_.empty() ? std::string(name) : text_ + "." + std::string(name));
}

Path Path::index(std::size_t i) const { return Path(text_ + "[" + std::to_string(i) + "]"); }

void fail(DecodingError::Kind kind, const Path& path, const std::string& detail) {
    throw DecodingError(kind, path.text(), detail);
}

const char* typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "object";
        case Json::value_t::array: return "array";
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::binary: return "binary";
        case Json::value_t::discarded: return "discarded";
    }
    return "unknown";
}

namespace {
[[noreturn]] void mismatch(const char* expected, const Json& value, const Path& path) {
    if (value.is_null()) fail(DecodingError::Kind::valueNotFound, path, std::string("expected ") + expected);
    fail(DecodingError::Kind::typeMismatch, path,
         std::string("expected ") + expected + " but found " + typeName(value));
}
}  // namespace

const Json& requireObject(const Json& value, const Path& path) {
    if (!value.is_object()) mismatch("object", value, path);
    return value;
}

const Json& requireArray(const Json& value, const Path& path) {
    if (!value.is_array()) mismatch("array", value, path);
    return value;
}

const Json& requireMember(const Json& object, std::string_view key, const Path& path) {
    auto it = object.find(key);
    if (it == object.end()) fail(DecodingError::Kind::keyNotFound, path, "no key \"" + std::string(key) + "\"");
    if (it->is_null()) fail(DecodingError::Kind::valueNotFound, path.key(key), "value is null");
    return *it;
}

const Json* optionalMember(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool readBool(const Json& value, const Path& path) {
    if (!value.is_boolean()) mismatch("boolean", value, path);
    return value.get<bool>();
}

std::string readString(const Json& value, const Path& path) {
    if (!value.is_string()) mismatch("string", value, path);
    return value.get<std::string>();
}

double readDouble(const Json& value, const Path& path) {
    if (!value.is_number()) mismatch("number", value, path);
    return value.get<double>();
}

std::int64_t readInt64(const Json& value, const Path& path, std::int64_t min, std::int64_t max) {
    if (!value.is_number()) mismatch("integer", value, path);
    auto outOfRange = [&]() {
        fail(DecodingError::Kind::dataCorrupted, path, "number " + value.dump() + " does not fit");
    };
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(max)) outOfRange();
        return std::int64_t(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < min || v > max) outOfRange();
        return v;
    }
    double v = value.get<double>();
    if (!std::isfinite(v) || std::trunc(v) != v || v < double(min) || v >= std::ldexp(1.0, 63) || v > double(max))
        outOfRange();
    return std::int64_t(v);
}

SingleKeyCase readSingleKeyCase(const Json& value, std::span<const std::string_view> caseNames, const Path& path,
                                std::string_view typeName) {
    requireObject(value, path);
    const Json* payload = nullptr;
    std::size_t found = 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        auto it = value.find(caseNames[i]);
        if (it == value.end()) continue;
        ++found;
        index = i;
        payload = &*it;
    }
    if (found != 1)
        throw DecodingError(DecodingError::Kind::typeMismatch, path.text(), "Invalid number of keys found, expected one.",
                            std::string(typeName));
    requireObject(*payload, path.key(caseNames[index]));
    return {index, *payload};
}

Json writeSingleKeyCase(std::string_view caseName, Json payload) {
    Json object = Json::object();
    object[std::string(caseName)] = std::move(payload);
    return object;
}

}  // namespace platform::json
