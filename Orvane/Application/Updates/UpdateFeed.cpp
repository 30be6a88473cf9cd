/*
 * Parses the update feed with a streaming QXmlStreamReader into UpdateFeedEntry values kept in
 * document order. read() requires an rss root, walks the channel children and, within each item,
 * fills an entry from plain RSS elements and from elements in kUpdateFeedNamespace; any other
 * element is skipped whole. Failures are ranked: XML that is not well-formed is reported first,
 * then the first item without a version, then a missing channel.
 */
#include "Orvane/Application/Updates/UpdateFeed.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <charconv>

namespace orvane {

namespace {

std::string text(QStringView view) { return view.toString().toStdString(); }

// Only ASCII digits count: "", "12a" and "-5" give 0, and so does "18446744073709551616", which
// from_chars reports as out of range.
std::uint64_t wholeNumber(QStringView view) {
    std::string digits = text(view);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

std::optional<platform::Date> rfc2822Date(const QString& value) {
    QDateTime date = QDateTime::fromString(value.trimmed(), Qt::RFC2822Date);
    if (!date.isValid()) return std::nullopt;
    // Milliseconds to nanoseconds: 1500 ms becomes 1500000000.
    return platform::Date{std::int64_t(date.toMSecsSinceEpoch()) * 1'000'000};
}

class FeedReader {
public:
    explicit FeedReader(const QByteArray& document) : xml_(document) {}

    std::variant<std::vector<UpdateFeedEntry>, UpdateFeedError> read() {
        // The root must be an rss element with no namespace.
        if (!xml_.readNextStartElement() || !isPlain(u"rss")) return fail("the document is no RSS feed");
        bool sawChannel = false;
        // Several channels are all read into the same list.
        while (xml_.readNextStartElement()) {
            if (isPlain(u"channel")) {
                sawChannel = true;
                readChannel();
            } else {
                xml_.skipCurrentElement();
            }
        }
        // Whatever follows the root must still be well-formed.
        while (!xml_.atEnd() && !xml_.hasError()) xml_.readNext();
        if (xml_.hasError()) return fail(text(xml_.errorString()));
        if (error_) return UpdateFeedError{*error_};
        if (!sawChannel) return fail("the feed has no channel");
        return std::move(entries_);
    }

private:
    UpdateFeedError fail(std::string reason) { return UpdateFeedError{std::move(reason)}; }

    // Requires no namespace, so an element named title in another namespace is not taken as the
    // title.
    bool isPlain(std::u16string_view name) const { return xml_.namespaceUri().isEmpty() && xml_.name() == name; }
    bool isOurs(std::u16string_view name) const {
        return xml_.namespaceUri() == QLatin1String(kUpdateFeedNamespace) && xml_.name() == name;
    }

    void readChannel() {
        while (xml_.readNextStartElement()) {
            if (isPlain(u"item")) readItem();
            else xml_.skipCurrentElement();
        }
    }

    void readItem() {
        UpdateFeedEntry entry;
        while (xml_.readNextStartElement()) {
            if (isPlain(u"title")) entry.title = text(elementText());
            else if (isPlain(u"description")) entry.description = text(elementText());
            else if (isPlain(u"pubDate")) entry.publicationDate = rfc2822Date(elementText());
            else if (isOurs(u"version")) entry.version = text(elementText().trimmed());
            else if (isOurs(u"shortVersion")) entry.shortVersion = text(elementText().trimmed());
            else if (isOurs(u"minimumSystemVersion")) entry.minimumSystemVersion = text(elementText().trimmed());
            else if (isOurs(u"releaseNotesLink")) entry.releaseNotesLink = text(elementText().trimmed());
            else if (isOurs(u"criticalUpdate")) {
                entry.critical = true;
                xml_.skipCurrentElement();
            } else if (isPlain(u"enclosure")) {
                entry.enclosure = readEnclosure();
            } else {
                xml_.skipCurrentElement();
            }
        }
        // After an XML error the partial item is dropped and read() reports the error.
        if (xml_.hasError()) return;
        if (entry.version.empty()) {
            // Only the first reason is kept; later items are still read, and those without a
            // version are left out.
            if (!error_) error_ = "an item has no version";
            return;
        }
        entries_.push_back(std::move(entry));
    }

    UpdateEnclosure readEnclosure() {
        // Read before skipCurrentElement moves the reader on.
        const auto attributes = xml_.attributes();
        UpdateEnclosure enclosure;
        enclosure.url = text(attributes.value(QStringLiteral("url")).trimmed());
        enclosure.length = wholeNumber(attributes.value(QStringLiteral("length")).trimmed());
        enclosure.type = text(attributes.value(QStringLiteral("type")));
        // Only the namespaced attribute counts; an unprefixed edSignature is ignored.
        enclosure.edSignature = text(attributes.value(QString::fromLatin1(kUpdateFeedNamespace), QStringLiteral("edSignature")).trimmed());
        xml_.skipCurrentElement();
        return enclosure;
    }

    // Child elements are skipped instead of failing the read, so markup nested inside a
    // description does not stop the feed.
    QString elementText() { return xml_.readElementText(QXmlStreamReader::SkipChildElements); }

    QXmlStreamReader xml_;
    std::vector<UpdateFeedEntry> entries_;
    std::optional<std::string> error_;
};

}  // namespace

std::variant<std::vector<UpdateFeedEntry>, UpdateFeedError> readUpdateFeed(const QByteArray& document) {
    return FeedReader(document).read();
}

}  // namespace orvane
