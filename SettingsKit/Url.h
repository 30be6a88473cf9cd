#pragma once

// An absolute address, kept as its text ("https://example.com/a", "file:///tmp/a%20b"). The
// storages keep it as text; a file address in the user defaults as its plain path.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace settingskit {

class Url {
public:
    // `text` when it is an absolute address: a scheme, a colon and no blank or control
    // character; a file address must name an absolute local path. Nothing otherwise.
    static std::optional<Url> parse(std::string_view text);
    // The file address of an absolute path; nothing for a relative one or one holding NUL.
    static std::optional<Url> fileUrl(std::string_view path);
    // What a stored text means as an address: an absolute path is that file's address, and
    // an absolute address is itself. A relative path or a "~" path means nothing: it would
    // depend on where and as whom the process runs.
    static std::optional<Url> fromStored(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    bool isFileUrl() const;
    // The local path of a file address, its escapes decoded; "" for any other address.
    std::string path() const;

    friend bool operator==(const Url&, const Url&) = default;

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace settingskit

// As its text; read back with the rule of Url::fromStored.
template <>
struct nlohmann::adl_serializer<settingskit::Url> {
    static void to_json(nlohmann::json& json, const settingskit::Url& url);
    static settingskit::Url from_json(const nlohmann::json& json);
};
