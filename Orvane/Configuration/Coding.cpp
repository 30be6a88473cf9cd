/*
 * Reads and writes UUIDs as JSON text and reads 64-bit integers for the configuration records.
 */
#include "Orvane/Configuration/Coding.h"

#include <limits>

namespace orvane::coding {

Json encodeUuid(const platform::Uuid& id) { return id.uuidString(); }

platform::Uuid decodeUuid(const Json& value, const Path& path) {
    auto text = platform::json::readString(value, path);
    // A non-string value already fails in readString, so only text that does not parse reaches the
    // failure below.
    if (auto id = platform::Uuid::parse(text)) return *id;
    platform::json::fail(platform::json::DecodingError::Kind::dataCorrupted, path,
                         "Attempted to decode UUID from invalid UUID string.");
}

std::int64_t readInt64(const Json& value, const Path& path) {
    return platform::json::readInteger<std::int64_t>(value, path);
}

}  // namespace orvane::coding
