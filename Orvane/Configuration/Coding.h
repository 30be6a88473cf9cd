#pragma once

// JSON pieces shared by the configuration records.

#include "Orvane/Configuration/Hashing.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::coding {

using platform::json::Json;
using platform::json::Path;

// Canonical upper-case text; either case is read. Anything else is dataCorrupted.
Json encodeUuid(const platform::Uuid& id);
platform::Uuid decodeUuid(const Json& value, const Path& path);

std::int64_t readInt64(const Json& value, const Path& path);

// Member `key` of `object`, required and not null, read with `read(value, path)`.
template <typename Read>
auto required(const Json& object, std::string_view key, const Path& path, Read read) {
    return read(platform::json::requireMember(object, key, path), path.key(key));
}

// Every element read in order; the first failing element fails the list.
template <typename Read>
auto decodeList(const Json& value, const Path& path, Read read) {
    const Json& array = platform::json::requireArray(value, path);
    std::vector<decltype(read(array.front(), path))> result;
    result.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) result.push_back(read(array[i], path.index(i)));
    return result;
}

template <typename T, typename Write>
Json encodeList(const std::vector<T>& values, Write write) {
    Json array = Json::array();
    for (const auto& value : values) array.push_back(write(value));
    return array;
}

}  // namespace orvane::coding

namespace orvane {
inline void hashAppend(Hasher& hasher, const platform::Uuid& id) {
    hasher.add(std::uint64_t(std::hash<platform::Uuid>{}(id)));
}
}  // namespace orvane
