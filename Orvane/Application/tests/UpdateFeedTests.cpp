// Reading the update feed, ordering versions and choosing what to offer.

#include "Orvane/Application/Updates/FeedSoftwareUpdater.h"
#include "Orvane/Application/Updates/UpdateFeed.h"
#include "Orvane/Application/Updates/VersionComparison.h"

#include <gtest/gtest.h>

using namespace orvane;

// Exercises the update feed path from text to choice: compareVersions orders version strings,
// readUpdateFeed turns an RSS document into entries or an UpdateFeedError, and newestOffer picks
// among entries by that ordering. Each comparison case is checked in both directions, so the
// ordering must be antisymmetric. Malformed documents must be refused as a whole rather than
// partly read.
TEST(VersionComparison, OrdersVersions) {
    struct Case {
        const char* older;
        const char* newer;
    };
    const Case newerThan[] = {
        {"1.0.0", "1.0.1"},     {"1.0.9", "1.0.10"},   {"1.9", "1.10"},      {"1.2.3", "2"},
        {"1.0", "1.0.1"},       {"1.0b2", "1.0"},      {"1.0a1", "1.0b1"},   {"1.0beta", "1.0rc1"},
        {"1.0rc1", "1.0rc2"},   {"1.0.0b1", "1.0"},    {"1.0b9", "1.0.1"},   {"0.9", "1.0-beta"},
        {"99999999999999999999", "100000000000000000000"},                   {"", "0.1"},
        {"1.0", "1.0.0.1"},     {"2.0-alpha", "2.0-Beta"},
    };
    for (const auto& c : newerThan) {
        EXPECT_LT(compareVersions(c.older, c.newer), 0) << c.older << " < " << c.newer;
        EXPECT_GT(compareVersions(c.newer, c.older), 0) << c.newer << " > " << c.older;
    }
    // These must compare equal: trailing zero parts, leading zeros, the separators -, + and _, and
    // a leading v in either case are ignored.
    const std::pair<const char*, const char*> same[] = {
        {"1.0", "1.0.0"}, {"1.02", "1.2"}, {"1.0-rc1", "1.0rc1"}, {"v1.0", "V1.0.0"}, {"1.0+build", "1.0_build"}, {"", ""},
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(compareVersions(a, b), 0) << a << " == " << b;
        EXPECT_EQ(compareVersions(b, a), 0) << b << " == " << a;
    }
}

TEST(UpdateFeed, ReadsEveryFieldOfAnItem) {
    // Elements with the same local name in a second namespace, and version elements at channel
    // level, must be ignored, so matching goes by namespace URI, not prefix; the CDATA markup must
    // come through as literal text.
    auto read = readUpdateFeed(R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:orvane="urn:orvane:update-feed" xmlns:other="urn:other">
  <channel>
    <title>Orvane</title>
    <other:version>9.9</other:version>
    <item>
      <title>Orvane 1.1</title>
      <pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate>
      <description><![CDATA[Line one.
<b>kept as text</b>]]></description>
      <orvane:version> 1.1.0 </orvane:version>
      <orvane:shortVersion>1.1</orvane:shortVersion>
      <orvane:minimumSystemVersion>6.1</orvane:minimumSystemVersion>
      <orvane:releaseNotesLink>https://example.org/notes</orvane:releaseNotesLink>
      <orvane:criticalUpdate/>
      <other:version>7.0</other:version>
      <enclosure url="https://example.org/Orvane-1.1.0.deb" length="12345" type="application/x-deb"
                 orvane:edSignature="c2ln" other:edSignature="nope"/>
    </item>
    <item><orvane:version>1.0.5</orvane:version><enclosure url="https://e.org/f" length="12x"/></item>
  </channel>
</rss>)");
    ASSERT_TRUE(std::holds_alternative<std::vector<UpdateFeedEntry>>(read)) << std::get<UpdateFeedError>(read).reason;
    const auto& entries = std::get<std::vector<UpdateFeedEntry>>(read);
    ASSERT_EQ(entries.size(), 2u);
    const auto& first = entries[0];
    EXPECT_EQ(first.title, "Orvane 1.1");
    // The version text is trimmed of the spaces around it in the document.
    EXPECT_EQ(first.version, "1.1.0");
    EXPECT_EQ(first.displayVersion(), "1.1");
    EXPECT_EQ(first.description, "Line one.\n<b>kept as text</b>");
    ASSERT_TRUE(first.publicationDate);
    // The expected value is the pubDate in whole seconds since the epoch, scaled to nanoseconds.
    EXPECT_EQ(first.publicationDate->nanosSinceEpoch, std::int64_t(1796119200) * 1'000'000'000);
    EXPECT_EQ(first.minimumSystemVersion, "6.1");
    EXPECT_EQ(first.releaseNotesLink, "https://example.org/notes");
    EXPECT_TRUE(first.critical);
    // Only the signature attribute in the feed's own namespace is taken; the one from the other
    // namespace is ignored.
    EXPECT_EQ(first.enclosure, (UpdateEnclosure{"https://example.org/Orvane-1.1.0.deb", 12345, "application/x-deb", "c2ln"}));

    const auto& second = entries[1];
    EXPECT_EQ(second.displayVersion(), "1.0.5") << "the version stands in for a missing short version";
    EXPECT_FALSE(second.critical);
    EXPECT_FALSE(second.description);
    EXPECT_FALSE(second.publicationDate);
    ASSERT_TRUE(second.enclosure);
    EXPECT_EQ(second.enclosure->length, 0u) << "a length that is no whole number";
    // With no signature attribute the field reads as empty.
    EXPECT_EQ(second.enclosure->edSignature, "");
}

TEST(UpdateFeed, RefusesDocumentsThatAreNoFeed) {
    // Each must fail as a whole: wrong root, no channel, broken or unclosed XML, trailing content,
    // a versionless item, or an undeclared prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"empty", ""},
        {"not XML", "appcast"},
        {"another root", "<feed><channel/></feed>"},
        {"no channel", "<rss version=\"2.0\"></rss>"},
        {"cut short", "<rss><channel><item><title>Orvane"},
        {"item without a version", "<rss><channel><item><title>Orvane</title></item></channel></rss>"},
        {"version in another namespace", "<rss xmlns:x=\"urn:x\"><channel><item><x:version>1</x:version></item></channel></rss>"},
        {"mismatched tags", "<rss><channel></rss></channel>"},
        {"content after the root", "<rss><channel/></rss><rss/>"},
        {"undeclared prefix", "<rss><channel><item><orvane:version>1</orvane:version></item></channel></rss>"},
    };
    for (const auto& [name, document] : cases) {
        EXPECT_TRUE(std::holds_alternative<UpdateFeedError>(readUpdateFeed(document))) << name;
    }
    // A channel with no items is valid and yields an empty list.
    auto empty = readUpdateFeed("<rss version=\"2.0\"><channel><title>Orvane</title></channel></rss>");
    ASSERT_TRUE(std::holds_alternative<std::vector<UpdateFeedEntry>>(empty)) << "a feed with no items is a feed";
    EXPECT_TRUE(std::get<std::vector<UpdateFeedEntry>>(empty).empty());
}

TEST(UpdateFeed, OffersTheNewestVersionAboveTheRunningAndTheSkippedOne) {
    auto entry = [](std::string version) {
        UpdateFeedEntry e;
        e.version = std::move(version);
        return e;
    };
    // The feed is not sorted, so the choice must come from comparing versions, not from position.
    const std::vector<UpdateFeedEntry> feed{entry("1.0.5"), entry("1.2.0"), entry("1.1.0"), entry("1.2.0b1")};
    struct Case {
        const char* current;
        std::optional<std::string> skipped;
        const char* offered;  // null: nothing
    };
    // An offer must be newer than both the running and the skipped version: skipping 1.2.0, or the
    // equal 1.2, leaves nothing, and a skipped 2.0 blocks every entry. A pre-release running
    // version still gets its final release.
    const Case cases[] = {
        {"1.0.0", std::nullopt, "1.2.0"}, {"1.2.0", std::nullopt, nullptr}, {"1.3", std::nullopt, nullptr},
        {"1.2.0b1", std::nullopt, "1.2.0"}, {"1.0.0", "1.2.0", nullptr},    {"1.0.0", "1.1.0", "1.2.0"},
        {"1.0.0", "1.2", nullptr},          {"1.0.0", "2.0", nullptr},
    };
    for (const auto& c : cases) {
        const UpdateFeedEntry* offered = newestOffer(feed, c.current, c.skipped);
        // Null on either side becomes "nothing", so a missing offer and an expected miss compare
        // as equal strings.
        EXPECT_EQ(offered ? offered->version : "nothing", c.offered ? c.offered : "nothing")
            << c.current << " skipped " << c.skipped.value_or("-");
    }
    EXPECT_EQ(newestOffer({}, "1.0", std::nullopt), nullptr);
}
