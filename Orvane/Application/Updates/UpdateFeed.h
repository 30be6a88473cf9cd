#pragma once

// The update feed: an RSS document whose items each describe one release and its signed
// download. Our own elements and attributes live in the namespace kUpdateFeedNamespace:
//
//   <rss version="2.0" xmlns:orvane="urn:orvane:update-feed">
//     <channel>
//       <item>
//         <title>Orvane 1.1.0</title>
//         <pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate>
//         <description>What changed, as plain text.</description>
//         <orvane:version>1.1.0</orvane:version>             compared with the running version
//         <orvane:shortVersion>1.1</orvane:shortVersion>      shown to people; the version if absent
//         <orvane:minimumSystemVersion>…</orvane:minimumSystemVersion>
//         <orvane:releaseNotesLink>https://…</orvane:releaseNotesLink>
//         <orvane:criticalUpdate/>
//         <enclosure url="https://…/Orvane-1.1.0.deb" length="123456"
//                    type="application/vnd.debian.binary-package" orvane:edSignature="<base64>"/>
//       </item>
//     </channel>
//   </rss>

#include "Platform/Date.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

inline constexpr const char* kUpdateFeedNamespace = "urn:orvane:update-feed";

struct UpdateEnclosure {
    std::string url;
    // 0 when the attribute is missing or no whole number.
    std::uint64_t length = 0;
    std::string type;
    // As written in the feed: base64 of the 64-byte Ed25519 signature of the whole file.
    std::string edSignature;
    friend bool operator==(const UpdateEnclosure&, const UpdateEnclosure&) = default;
};

struct UpdateFeedEntry {
    std::string title;
    std::string version;
    std::optional<std::string> shortVersion;
    std::optional<std::string> description;
    std::optional<platform::Date> publicationDate;
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> releaseNotesLink;
    bool critical = false;
    std::optional<UpdateEnclosure> enclosure;

    const std::string& displayVersion() const { return shortVersion ? *shortVersion : version; }
    friend bool operator==(const UpdateFeedEntry&, const UpdateFeedEntry&) = default;
};

struct UpdateFeedError {
    std::string reason;
};

// The feed's items in document order, or why the document is no feed: not well-formed XML,
// no <rss><channel>, or an item without a version.
std::variant<std::vector<UpdateFeedEntry>, UpdateFeedError> readUpdateFeed(const QByteArray& document);

}  // namespace orvane
