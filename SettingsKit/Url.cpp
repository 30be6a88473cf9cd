/*
 * Parses, builds and inspects absolute addresses kept as their text. Parsing checks the scheme and
 * rejects blanks and controls anywhere; for a file address it also checks the host, the path and
 * the escapes. Building from a path escapes each byte outside a kept set, and path() decodes those
 * escapes, so a path without NUL survives the round trip. The JSON serializer reads addresses by
 * the same rule as the storages.
 */
#include "SettingsKit/Url.h"

#include <cctype>

namespace settingskit {

namespace {

bool isSchemeStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}
bool isBlankOrControl(char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}
// Characters a path keeps as they are inside a file address.
bool keptInPath(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~/!$&'()*+,;=:@").find(c) != std::string_view::npos;
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `text` with its %XX escapes decoded; nothing for a broken escape or a NUL.
std::optional<std::string> decoded(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // In "a%2", i is 1 and i + 2 equals the size 3, so the escape is broken; in "a%20b" the
        // escape adds a space and i moves past both digits.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        result += char(high * 16 + low);
        i += 2;
    }
    return result;
}

bool startsWithFileScheme(std::string_view text) {
    if (text.size() < 5) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        // The comparison is case-insensitive, so "FILE:" counts as a file address.
        if (std::tolower(static_cast<unsigned char>(text[i])) != "file"[i]) return false;
    }
    return text[4] == ':';
}

// The path part of a file address: after "file://" and an empty or "localhost" host.
std::optional<std::string_view> filePathPart(std::string_view text) {
    auto rest = text.substr(5);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    return rest;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || !isSchemeStart(text.front())) return std::nullopt;
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(text[i])) return std::nullopt;
    }
    for (char c : text) {
        if (isBlankOrControl(c)) return std::nullopt;
    }
    if (startsWithFileScheme(text)) {
        auto path = filePathPart(text);
        if (!path || !decoded(*path)) return std::nullopt;
    }
    return Url(std::string(text));
}

std::optional<Url> Url::fileUrl(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string text = "file://";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : path) {
        if (keptInPath(c)) {
            text += c;
        } else {
            auto u = static_cast<unsigned char>(c);
            text += '%';
            text += kHex[u >> 4];
            text += kHex[u & 0xf];
        }
    }
    return Url(std::move(text));
}

std::optional<Url> Url::fromStored(std::string_view text) {
    // Anything else must parse as an absolute address, so "~/x" and "docs/x" yield nothing.
    if (!text.empty() && text.front() == '/') return fileUrl(text);
    return parse(text);
}

bool Url::isFileUrl() const { return startsWithFileScheme(text_); }

std::string Url::path() const {
    if (!isFileUrl()) return {};
    auto part = filePathPart(text_);
    if (!part) return {};
    // A broken escape gives "", just as a non-file address does.
    return decoded(*part).value_or(std::string());
}

}  // namespace settingskit

void nlohmann::adl_serializer<settingskit::Url>::to_json(nlohmann::json& json, const settingskit::Url& url) {
    json = url.absoluteString();
}

settingskit::Url nlohmann::adl_serializer<settingskit::Url>::from_json(const nlohmann::json& json) {
    auto read = settingskit::Url::fromStored(json.get<std::string>());
    // The throw reaches the storage's structure read, which catches it and returns nothing.
    if (!read) throw nlohmann::json::other_error::create(501, "not an address", &json);
    return *read;
}
