/*
 * Reads and writes profile files, which are JSON documents holding a format version, an export
 * time and one remap configuration. Export normalises the model's configuration, wraps it in a
 * document and prints it with sorted keys and escaped slashes. Import caps the size and parses the
 * text, then chooses between a full document and a bare configuration by which keys the top object
 * holds; it normalises the result and hands it to the model. Every failure leaves as an
 * OrvaneProfileTransferError, whose description is built once, in its constructor.
 */
#include "Orvane/Configuration/Profile.h"

#include "Orvane/Configuration/Coding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

using platform::json::DecodingError;
using platform::json::Json;
using platform::json::Path;

namespace {

std::string describe(OrvaneProfileTransferError::Kind kind, const std::string& path, std::int64_t version,
                     const std::string& written) {
    using Kind = OrvaneProfileTransferError::Kind;
    switch (kind) {
        case Kind::readFailed: return "Could not read profile file at " + path + ".";
        case Kind::writeFailed: return "Could not write profile file at " + path + ".";
        case Kind::unsupportedProfileVersion:
            // Example: a file that writes 2.5 shows "Profile version 2.5", while 3 written as an
            // integer shows "Profile version 3" from the number.
            return "Profile version " + (written.empty() ? std::to_string(version) : written) +
                   " is not supported by this build.";
        case Kind::encodingFailed: return "Failed to encode profile data.";
        case Kind::invalidProfileFormat: return "Profile file is not a valid Orvane profile.";
        case Kind::profileTooLarge: return "Profile file is larger than 4 MB, the most a profile may hold.";
    }
    return {};
}

// Any one of these at the top level marks the text as a profile document rather than a bare
// configuration.
constexpr std::array<std::string_view, 3> kDocumentKeys{"formatVersion", "exportedAt", "configuration"};

bool holdsAnyKey(const Json& object, std::span<const std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return object.contains(key); });
}

// A key that holds null says nothing: an object of nulls would otherwise import as the
// default configuration and wipe the user's.
bool holdsAnyNonNullKey(const Json& object, std::span<const std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](std::string_view key) { return platform::json::optionalMember(object, key) != nullptr; });
}

// The document's format version when it is any number above the one this build writes: a
// later format may well number itself 2.5 or 1e30, and such a file is still not ours to read.
std::optional<OrvaneProfileTransferError> newerFormatVersion(const Json& document) {
    const Json* version = platform::json::optionalMember(document, "formatVersion");
    // A missing or non-numeric version is not judged here; decodeDocument then decides whether the
    // document can be read.
    if (!version || !version->is_number()) return std::nullopt;
    if (version->is_number_integer()) {
        // For an unsigned integer, 3 reports version 3, while 2^64-1 lies past the int64 range and
        // so reports the int64 maximum together with its written text.
        if (version->is_number_unsigned()) {
            auto value = version->get<std::uint64_t>();
            if (value <= std::uint64_t(OrvaneProfileDocument::kFormatVersion)) return std::nullopt;
            if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return OrvaneProfileTransferError::unsupportedProfileVersion(std::numeric_limits<std::int64_t>::max(),
                                                                             version->dump());
            return OrvaneProfileTransferError::unsupportedProfileVersion(std::int64_t(value));
        }
        // Signed integers, such as a negative version, are compared directly; any value at or
        // below 1 passes.
        auto value = version->get<std::int64_t>();
        if (value <= OrvaneProfileDocument::kFormatVersion) return std::nullopt;
        return OrvaneProfileTransferError::unsupportedProfileVersion(value);
    }
    double value = version->get<double>();
    // Written as a negated comparison so that a NaN, which compares false with everything, also
    // counts as not newer.
    if (!(value > double(OrvaneProfileDocument::kFormatVersion))) return std::nullopt;
    // As a double this literal rounds to 2^63, so the floor of any smaller value fits in an int64.
    // Example: 2.5 reports 2 with text "2.5", and 1e30 reports the int64 maximum.
    const double largest = 9223372036854775807.0;
    auto whole = value >= largest ? std::numeric_limits<std::int64_t>::max() : std::int64_t(std::floor(value));
    return OrvaneProfileTransferError::unsupportedProfileVersion(whole, version->dump());
}

platform::Date decodeDate(const Json& value, const Path& path) {
    auto text = platform::json::readString(value, path);
    if (auto date = platform::parseIso8601(text)) return *date;
    platform::json::fail(DecodingError::Kind::dataCorrupted, path, "Expected date string to be ISO8601-formatted.");
}

OrvaneProfileDocument decodeDocument(const Json& value) {
    Path path;
    // Each of the three keys goes through coding::required; any DecodingError thrown here becomes
    // invalidProfileFormat in decodeConfiguration.
    platform::json::requireObject(value, path);
    OrvaneProfileDocument document;
    document.formatVersion = coding::required(value, "formatVersion", path, coding::readInt64);
    document.exportedAt = coding::required(value, "exportedAt", path, decodeDate);
    auto decodeConfiguration = [](const Json& v, const Path& at) { return RemapConfiguration::decode(v, at); };
    document.configuration = coding::required(value, "configuration", path, decodeConfiguration);
    return document;
}

// A copy whose objects list their keys in ascending order. Recurses only through our own
// encoded document, whose depth the configuration's layout bounds.
Json sortedKeys(const Json& value) {
    if (value.is_array()) {
        Json array = Json::array();
        for (const auto& element : value) array.push_back(sortedKeys(element));
        return array;
    }
    if (!value.is_object()) return value;
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    Json object = Json::object();
    // Keys are inserted in sorted order, so the printed object lists them alphabetically whatever
    // order the source object held.
    for (const auto& key : keys) object[key] = sortedKeys(value.at(key));
    return object;
}

// A slash occurs in JSON text only inside strings, so escaping every one is safe.
std::string escapingSlashes(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Example: "a/b" becomes "a\/b", which a JSON reader decodes back to the same string.
        if (c == '/') result += '\\';
        result += c;
    }
    return result;
}

}  // namespace

OrvaneProfileTransferError::OrvaneProfileTransferError(Kind kind, std::string path, std::int64_t version,
                                                       const std::string& written)
    : kind_(kind), path_(std::move(path)), version_(version), description_(describe(kind_, path_, version_, written)) {}

OrvaneProfileTransferError OrvaneProfileTransferError::readFailed(std::string path) {
    return {Kind::readFailed, std::move(path), 0};
}
OrvaneProfileTransferError OrvaneProfileTransferError::writeFailed(std::string path) {
    return {Kind::writeFailed, std::move(path), 0};
}
OrvaneProfileTransferError OrvaneProfileTransferError::unsupportedProfileVersion(std::int64_t version,
                                                                                std::string written) {
    return {Kind::unsupportedProfileVersion, {}, version, written};
}
OrvaneProfileTransferError OrvaneProfileTransferError::encodingFailed() { return {Kind::encodingFailed, {}, 0}; }
OrvaneProfileTransferError OrvaneProfileTransferError::invalidProfileFormat() {
    return {Kind::invalidProfileFormat, {}, 0};
}
OrvaneProfileTransferError OrvaneProfileTransferError::profileTooLarge() { return {Kind::profileTooLarge, {}, 0}; }

std::string OrvaneProfileDocument::encodedText() const {
    try {
        Json document = Json::object();
        document["formatVersion"] = formatVersion;
        document["exportedAt"] = platform::iso8601String(exportedAt);
        document["configuration"] = configuration.encode();
        // Keys are sorted before the two-space-indented dump, and slashes are escaped after it, so
        // equal configurations give identical text.
        return escapingSlashes(sortedKeys(document).dump(2));
    } catch (const nlohmann::json::exception&) {
        throw OrvaneProfileTransferError::encodingFailed();
    }
}

// Something that looks like a profile document is read only as one: a version too new fails
// whatever else it holds, and a damaged one never falls back to the defaults. Anything else
// must give at least one configuration key a non-null value to be read as a bare configuration.
RemapConfiguration OrvaneProfileDocument::decodeConfiguration(std::string_view bytes) {
    // The size is checked on the raw bytes before parsing, so an oversized file costs no parse.
    if (bytes.size() > kMaxBytes) throw OrvaneProfileTransferError::profileTooLarge();
    try {
        Json root = platform::json::parse(bytes);
        if (!root.is_object()) throw OrvaneProfileTransferError::invalidProfileFormat();
        if (holdsAnyKey(root, kDocumentKeys)) {
            // The version is checked before decoding, so a newer file reports its version instead
            // of an invalid-format error caused by fields it may lay out differently.
            if (auto newer = newerFormatVersion(root)) throw *newer;
            return decodeDocument(root).configuration.normalized();
        }
        if (!holdsAnyNonNullKey(root, kRemapConfigurationKeys)) throw OrvaneProfileTransferError::invalidProfileFormat();
        // Missing or null keys here take the defaults, including the preset behaviour list when
        // behaviors is absent.
        return RemapConfiguration::decode(root).normalized();
    } catch (const DecodingError&) {
        throw OrvaneProfileTransferError::invalidProfileFormat();
    } catch (const nlohmann::json::exception&) {
        throw OrvaneProfileTransferError::invalidProfileFormat();
    }
}

std::string exportProfile(ConfigurationModel& model, const platform::Clock& clock) {
    // Writing the normalised configuration back first makes the model hold exactly what the file
    // will contain.
    model.setRemapConfiguration(model.remapConfiguration().normalized());
    OrvaneProfileDocument document;
    document.exportedAt = platform::Date{clock.wallNanos()};
    document.configuration = model.remapConfiguration();
    return document.encodedText();
}

ProfileImportSummary importProfile(ConfigurationModel& model, std::string_view bytes) {
    // Decoding and normalising happen before the model is touched, so a throw here leaves the
    // model as it was; normalising again changes nothing because normalized is idempotent.
    auto configuration = OrvaneProfileDocument::decodeConfiguration(bytes).normalized();
    // A file from outside must not be able to switch on a log of every keystroke.
    configuration.debugLoggingEnabled = model.remapConfiguration().debugLoggingEnabled;
    model.setRemapConfiguration(std::move(configuration));
    model.syncEngineState();
    model.persistConfiguration();

    // Counted from the model after the set, so the summary reflects the configuration in force.
    const auto& behaviors = model.remapConfiguration().behaviors;
    auto enabled = std::count_if(behaviors.begin(), behaviors.end(), [](const auto& b) { return b.isEnabled(); });
    return {std::int64_t(behaviors.size()), std::int64_t(enabled)};
}

}  // namespace orvane
