#include "Platform/Json.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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

namespace {

// SipHash-1-3 under a key drawn once per process: keys crafted to collide cannot be made
// ahead of time, so a hostile file cannot turn the table below back into a linear search.
std::uint64_t keyedHash(std::string_view text) {
    static const auto [k0, k1] = [] {
        std::random_device random;
        auto word = [&] { return (std::uint64_t(random()) << 32) | random(); };
        return std::pair{word(), word()};
    }();
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
    auto round = [&] {
        v0 += v1, v1 = std::rotl(v1, 13), v1 ^= v0, v0 = std::rotl(v0, 32);
        v2 += v3, v3 = std::rotl(v3, 16), v3 ^= v2;
        v0 += v3, v3 = std::rotl(v3, 21), v3 ^= v0;
        v2 += v1, v1 = std::rotl(v1, 17), v1 ^= v2, v2 = std::rotl(v2, 32);
    };
    std::size_t whole = text.size() - text.size() % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m;
        std::memcpy(&m, text.data() + i, 8);
        v3 ^= m;
        round();
        v0 ^= m;
    }
    std::uint64_t last = std::uint64_t(text.size()) << 56;
    for (std::size_t i = whole; i < text.size(); ++i) last |= std::uint64_t(std::uint8_t(text[i])) << (8 * (i - whole));
    v3 ^= last;
    round();
    v0 ^= last;
    v2 ^= 0xff;
    round(), round(), round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// Builds the document as nlohmann's own reader would, but finds repeated keys through a hash
// table instead of the ordered map's linear search, which made wide objects quadratic. Keys
// keep the order of the text; a repeated key keeps its first place and its last value.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    Json& result() { return root_; }

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t& v) override { return value(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override {
        value(Json::object());
        frames_.push_back(Frame{target_, {}});
        return true;
    }
    bool key(string_t& name) override {
        auto& frame = frames_.back();
        auto& members = static_cast<Members&>(frame.container->get_ref<Json::object_t&>());
        if (auto* found = frame.find(members, name)) {
            target_ = found;
            return true;
        }
        members.emplace_back(std::move(name), nullptr);
        frame.added(members);
        target_ = &members.back().second;
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        value(Json::array());
        frames_.push_back(Frame{target_, {}});
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    using Members = Json::object_t::Container;

    // An open object or array. An object past a few members gets an open-addressing table of
    // member positions, hashed by key, kept at most half full.
    struct Frame {
        static constexpr std::size_t kLinearMembers = 8;
        static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);

        Json* container;
        std::vector<std::uint32_t> slots;

        static std::size_t hash(std::string_view key) { return std::size_t(keyedHash(key)); }

        Json* find(Members& members, const std::string& key) {
            if (slots.empty()) {
                for (auto& member : members)
                    if (member.first == key) return &member.second;
                return nullptr;
            }
            std::size_t mask = slots.size() - 1;
            for (std::size_t i = hash(key) & mask; slots[i] != kEmpty; i = (i + 1) & mask)
                if (members[slots[i]].first == key) return &members[slots[i]].second;
            return nullptr;
        }
        // Records the member just appended.
        void added(const Members& members) {
            if (members.size() <= kLinearMembers) return;
            if (members.size() * 2 > slots.size()) {
                slots.assign(std::max<std::size_t>(64, slots.size() * 2), kEmpty);
                for (std::size_t m = 0; m < members.size(); ++m) place(members, m);
            } else {
                place(members, members.size() - 1);
            }
        }
        void place(const Members& members, std::size_t m) {
            std::size_t mask = slots.size() - 1;
            std::size_t i = hash(members[m].first) & mask;
            while (slots[i] != kEmpty) i = (i + 1) & mask;
            slots[i] = std::uint32_t(m);
        }
    };

    // Places a value: the document itself, the next element of the open array, or the member
    // whose key came last. Leaves target_ at it.
    bool value(Json v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            target_ = &root_;
        } else if (frames_.back().container->is_array()) {
            auto& elements = frames_.back().container->get_ref<Json::array_t&>();
            elements.push_back(std::move(v));
            target_ = &elements.back();
        } else {
            *target_ = std::move(v);
        }
        return true;
    }

    Json root_;
    Json* target_ = nullptr;
    std::vector<Frame> frames_;
};

}  // namespace

Json parse(std::string_view text) {
    auto corrupted = [] {
        return DecodingError(DecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON.");
    };
    if (nestingDepth(text) > kMaxDepth)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "", "nesting too deep");
    // The reader takes a NUL byte for the end of the text and would ignore what follows it. A
    // raw NUL is never valid JSON, inside a string or out.
    if (text.find('\0') != std::string_view::npos) throw corrupted();
    DocumentBuilder builder;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) throw corrupted();
    } catch (const nlohmann::json::exception&) {
        throw corrupted();
    }
    return std::move(builder.result());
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
    // Both ends are open: text just past either end rounds onto ±2^63 as a double.
    if (!std::isfinite(v) || std::trunc(v) != v || v <= -std::ldexp(1.0, 63) || v >= std::ldexp(1.0, 63) ||
        v < double(min) || v > double(max))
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
