/*
 * Implements the software updater over a signed update feed. A check fetches the feed, picks the
 * newest entry that is newer than the running version and not skipped, and validates its download.
 * Background checks only report to the delegate. User checks show the offer in the window;
 * choosing download fetches into a temporary file, checks its length and signature, then renames
 * and opens it. activity_ decides which calls are accepted, and endCycle returns to idle and
 * reports to the delegate when one is set. fetch_, download_ and offered_ hold one cycle's work
 * and are reset when it ends.
 */
#include "Orvane/Application/Updates/FeedSoftwareUpdater.h"

#include "Orvane/Application/Updates/VersionComparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include <span>

namespace orvane {

namespace {

// The file name the download is kept under: the address's last segment (or a name made of the
// version, which comes from the feed just as well) with anything but plain name characters
// replaced, so nothing the server says can reach outside the download folder.
QString safeFileName(const QUrl& url, const std::string& version) {
    // Decoded first, so percent escapes become characters and are filtered like any other
    // character.
    QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty()) name = QStringLiteral("Orvane-update-") + QString::fromStdString(version);
    QString safe;
    for (QChar c : name) {
        bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                     c == u'-' || c == u'_' || c == u'+';
        // For example, "Orvane 1.2.dmg" becomes "Orvane_1.2.dmg".
        safe += plain ? c : QChar(u'_');
    }
    while (safe.startsWith(u'.')) safe.remove(0, 1);
    if (safe.isEmpty()) safe = QStringLiteral("Orvane-update");
    // Capped at 120 characters.
    return safe.left(120);
}

}  // namespace

const UpdateFeedEntry* newestOffer(const std::vector<UpdateFeedEntry>& entries, const std::string& currentVersion,
                                   const std::optional<std::string>& skippedVersion) {
    const UpdateFeedEntry* newest = nullptr;
    for (const auto& entry : entries) {
        // Ties keep the earlier entry, since only a strictly greater version replaces it.
        if (!newest || compareVersions(entry.version, newest->version) > 0) newest = &entry;
    }
    // Only the single newest entry is considered. For example, with current 1.1, a feed of 1.2 and
    // 1.3, and 1.3 skipped, nothing is offered even though 1.2 is newer than current.
    if (!newest || compareVersions(newest->version, currentVersion) <= 0) return nullptr;
    // A skipped version stays skipped, and so does anything not newer than it.
    if (skippedVersion && compareVersions(newest->version, *skippedVersion) <= 0) return nullptr;
    return newest;
}

FeedSoftwareUpdater::FeedSoftwareUpdater(FeedUpdaterOptions options, platform::Defaults& defaults,
                                         platform::Workspace& workspace, UpdateUserDriver& window)
    : options_(std::move(options)), defaults_(defaults), workspace_(workspace), window_(window) {
    // Without certificates in the options, tls_ keeps its initial value.
    if (!options_.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(options_.trustedCertificates);
        tls_ = tls;
    }
}

FeedSoftwareUpdater::~FeedSoftwareUpdater() {
    // The fetch is destroyed first, since its callbacks write into download_.
    fetch_.reset();
    download_.reset();
    window_.dismiss();
}

std::optional<platform::UpdaterError> FeedSoftwareUpdater::start() {
    // The key is decoded on every start. An invalid key leaves started_ as it was, so after a
    // first failure no check can begin.
    publicKey_ = updatePublicKeyFromBase64(options_.publicKeyBase64);
    if (!publicKey_) return error(UpdaterErrorCode::invalidSigningKey, "This build's update signing key is not valid.");
    // The network manager is kept across later starts.
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    started_ = true;
    return std::nullopt;
}

bool FeedSoftwareUpdater::canCheckForUpdates() const {
    // Checks are accepted while idle or while an offer awaits a choice, and refused while fetching
    // or downloading.
    return started_ && (activity_ == Activity::idle || activity_ == Activity::awaitingChoice);
}

bool FeedSoftwareUpdater::automaticallyChecksForUpdates() const {
    // With no stored value, automatic checks are on.
    if (!defaults_.object(kAutomaticChecksKey)) return true;
    return defaults_.boolean(kAutomaticChecksKey);
}

void FeedSoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled) { defaults_.set(kAutomaticChecksKey, enabled); }

std::optional<std::string> FeedSoftwareUpdater::skippedVersion() const {
    auto version = defaults_.string(kSkippedVersionKey);
    // An empty stored version counts as nothing skipped.
    if (version && version->empty()) return std::nullopt;
    return version;
}

void FeedSoftwareUpdater::checkForUpdates() { beginCheck(true); }

void FeedSoftwareUpdater::checkForUpdateInformation() { beginCheck(false); }

void FeedSoftwareUpdater::beginCheck(bool userInitiated) {
    // Without a delegate there is no feed address and nobody to answer, so the call does nothing.
    if (!canCheckForUpdates() || !delegate_) return;
    if (activity_ == Activity::awaitingChoice) {
        if (!userInitiated) {
            // The user is looking at an offer: the background answer is that offer.
            delegate_->foundValidUpdate(feedItem(*offered_));
            delegate_->finishedUpdateCycle(std::nullopt);
            return;
        }
        // A new check the user asked for replaces the offer on screen.
        window_.dismiss();
        offered_.reset();
    }
    activity_ = Activity::fetchingFeed;
    feed_.clear();
    // The address is parsed strictly, the body is limited by maximumFeedBytes, and the user agent
    // is "Orvane/" followed by the running version.
    SecureFetch::Request request{QUrl(QString::fromStdString(delegate_->feedAddress()), QUrl::StrictMode),
                                 options_.maximumFeedBytes, options_.timeout, options_.checkDeadline, tls_,
                                 QByteArray("Orvane/") + QByteArray::fromStdString(options_.currentVersion)};
    fetch_ = std::make_unique<SecureFetch>(
        *network_, std::move(request),
        [this](const QByteArray& chunk) {
            // Chunks are appended as they come; the request carries the size limit.
            feed_ += chunk;
            return true;
        },
        nullptr, [this, userInitiated](std::optional<FetchFailure> failure) { feedArrived(userInitiated, std::move(failure)); });
}

void FeedSoftwareUpdater::feedArrived(bool userInitiated, std::optional<FetchFailure> failure) {
    fetch_.reset();
    // Moved out and cleared, so the next check starts from an empty buffer.
    QByteArray document = std::move(feed_);
    feed_.clear();
    if (failure) {
        endCycle(userInitiated, fetchError(*failure, "the update feed"));
        return;
    }
    auto read = readUpdateFeed(document);
    if (auto* problem = std::get_if<UpdateFeedError>(&read)) {
        endCycle(userInitiated, error(UpdaterErrorCode::malformedFeed, "The update feed could not be read: " + problem->reason + "."));
        return;
    }
    const auto& entries = std::get<std::vector<UpdateFeedEntry>>(read);
    // The skipped version is read fresh from the defaults on every check.
    const UpdateFeedEntry* newest = newestOffer(entries, options_.currentVersion, skippedVersion());
    if (!newest) {
        // "Up to date" is shown only for a user check; a background check ends quietly.
        if (userInitiated) window_.showUpToDate(options_.currentVersion);
        endCycle(userInitiated, std::nullopt);
        return;
    }
    const auto& enclosure = newest->enclosure;
    // The download must use a secure address, announce a length from 1 up to maximumDownloadBytes,
    // and carry a signature that decodes. The signature is verified against the bytes only after
    // the download.
    if (!enclosure || !isSecureAddress(QUrl(QString::fromStdString(enclosure->url), QUrl::StrictMode)) ||
        enclosure->length == 0 || enclosure->length > std::uint64_t(options_.maximumDownloadBytes) ||
        !updateSignatureFromBase64(enclosure->edSignature)) {
        endCycle(userInitiated, error(UpdaterErrorCode::invalidUpdate,
                                      "The newest update in the feed has no valid, signed, secure download."));
        return;
    }
    // The delegate hears of the update in both modes, before the paths split.
    if (delegate_) delegate_->foundValidUpdate(feedItem(*newest));
    if (!userInitiated) {
        // A background cycle ends here and never touches the window.
        endCycle(false, std::nullopt);
        return;
    }
    offer(*newest);
}

void FeedSoftwareUpdater::offer(const UpdateFeedEntry& entry) {
    activity_ = Activity::awaitingChoice;
    offered_ = entry;
    UpdateOffer offer{entry.displayVersion(), options_.currentVersion, entry.description.value_or(""), entry.critical};
    // The window's answer comes back through choose.
    window_.showUpdateFound(offer, [this](UpdateChoice choice) { choose(choice); });
}

void FeedSoftwareUpdater::choose(UpdateChoice choice) {
    // A choice that arrives after the offer is gone, or after the cycle has moved on, is ignored.
    if (activity_ != Activity::awaitingChoice || !offered_) return;
    switch (choice) {
    case UpdateChoice::download:
        beginDownload();
        return;
    case UpdateChoice::skipThisVersion:
        // The internal version is stored, because newestOffer compares the skipped value against
        // entry versions.
        defaults_.set(kSkippedVersionKey, offered_->version);
        break;
    case UpdateChoice::remindMeLater:
        break;
    }
    offered_.reset();
    endCycle(true, std::nullopt);
}

void FeedSoftwareUpdater::beginDownload() {
    const UpdateFeedEntry& entry = *offered_;
    // The cast fits, because feedArrived refused lengths above maximumDownloadBytes.
    const std::int64_t length = std::int64_t(entry.enclosure->length);
    if (!QDir().mkpath(options_.downloadDirectory)) {
        offered_.reset();
        endCycle(true, error(UpdaterErrorCode::saveFailed, "The downloaded update could not be saved."));
        return;
    }
    // The download folder is limited to its owner.
    QFile::setPermissions(options_.downloadDirectory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QTemporaryFile replaces the XXXXXX with unique characters, and the leading dot keeps the
    // partial file hidden.
    download_ = std::make_unique<QTemporaryFile>(QDir(options_.downloadDirectory).filePath(".download-XXXXXX"));
    if (!download_->open()) {
        download_.reset();
        offered_.reset();
        endCycle(true, error(UpdaterErrorCode::saveFailed, "The downloaded update could not be saved."));
        return;
    }
    activity_ = Activity::downloading;
    const std::string version = entry.displayVersion();
    window_.showDownloadProgress(version, 0, length, [this] { cancelDownload(); });
    // The announced length is the fetch's byte limit, so a larger body ends as a failure instead
    // of growing the file.
    SecureFetch::Request request{QUrl(QString::fromStdString(entry.enclosure->url), QUrl::StrictMode), length,
                                 options_.timeout, options_.downloadDeadline, tls_,
                                 QByteArray("Orvane/") + QByteArray::fromStdString(options_.currentVersion)};
    fetch_ = std::make_unique<SecureFetch>(
        *network_, std::move(request),
        [this](const QByteArray& chunk) { return download_->write(chunk) == chunk.size(); },
        [this, version, length](std::int64_t received, std::optional<std::int64_t>) {
            // Progress uses the announced length as the total and ignores the server's own total.
            window_.showDownloadProgress(version, received, length, [this] { cancelDownload(); });
        },
        [this](std::optional<FetchFailure> failure) { downloadArrived(std::move(failure)); });
}

void FeedSoftwareUpdater::cancelDownload() {
    // Only a download in progress can be cancelled; later presses from the window are ignored.
    if (activity_ != Activity::downloading) return;
    fetch_.reset();
    // Resetting the temporary file removes the partial download.
    download_.reset();
    offered_.reset();
    window_.dismiss();
    endCycle(true, std::nullopt);
}

void FeedSoftwareUpdater::downloadArrived(std::optional<FetchFailure> failure) {
    fetch_.reset();
    std::optional<platform::UpdaterError> problem;
    if (failure) {
        // An oversize body gets its own message, naming the announced size.
        problem = failure->kind == FetchFailureKind::tooLarge
                      ? error(UpdaterErrorCode::tooLarge, "The download is larger than the update announced.")
                      : fetchError(*failure, "the update");
    } else {
        problem = keepAndOpenDownload();
    }
    // A file that failed any check is removed with its temporary handle.
    download_.reset();
    offered_.reset();
    endCycle(true, std::move(problem));
}

std::optional<platform::UpdaterError> FeedSoftwareUpdater::keepAndOpenDownload() {
    const UpdateFeedEntry& entry = *offered_;
    const auto expected = std::int64_t(entry.enclosure->length);
    // Flushed so that size() counts every byte written.
    if (!download_->flush()) return error(UpdaterErrorCode::saveFailed, "The downloaded update could not be saved.");
    const std::int64_t received = download_->size();
    // For example, 1000 bytes announced and 990 received gives "990 of 1000 bytes arrived."
    if (received != expected) {
        return error(UpdaterErrorCode::incompleteDownload, "The download is incomplete: " + std::to_string(received) +
                                                               " of " + std::to_string(expected) + " bytes arrived.");
    }
    // Checked in place, from the very bytes that will be handed on.
    uchar* mapped = download_->map(0, received);
    if (!mapped) return error(UpdaterErrorCode::saveFailed, "The downloaded update could not be read back.");
    auto signature = updateSignatureFromBase64(entry.enclosure->edSignature);
    // The signature is decoded again from the feed text, and both it and the key must be present.
    bool genuine = signature && publicKey_ &&
                   verifyUpdateSignature(std::as_bytes(std::span(mapped, std::size_t(received))), *signature, *publicKey_);
    // Unmapped before the file is renamed and closed.
    download_->unmap(mapped);
    if (!genuine) {
        return error(UpdaterErrorCode::badSignature, "The downloaded update's signature is not valid, so it was discarded.");
    }
    const QString path = QDir(options_.downloadDirectory)
                             .filePath(safeFileName(QUrl(QString::fromStdString(entry.enclosure->url)), entry.version));
    // An existing file with the same name is replaced.
    if (QFileInfo::exists(path)) QFile::remove(path);
    if (!download_->rename(path)) return error(UpdaterErrorCode::saveFailed, "The downloaded update could not be saved.");
    // Auto-removal is turned off after the rename, so the kept file survives download_.reset() in
    // downloadArrived.
    download_->setAutoRemove(false);
    download_->close();
    // Opened through its fully encoded local file address.
    if (!workspace_.openAddress(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString())) {
        return error(UpdaterErrorCode::openFailed, "The downloaded update could not be opened.");
    }
    window_.showDownloadOpened(entry.displayVersion(), path.toStdString());
    return std::nullopt;
}

void FeedSoftwareUpdater::endCycle(bool userInitiated, std::optional<platform::UpdaterError> failure) {
    activity_ = Activity::idle;
    // Errors are shown in the window only for user-initiated cycles.
    if (userInitiated && failure) window_.showError(failure->localizedDescription);
    if (delegate_) delegate_->finishedUpdateCycle(failure);
}

platform::UpdateFeedItem FeedSoftwareUpdater::feedItem(const UpdateFeedEntry& entry) const {
    platform::UpdateFeedItem item;
    item.displayVersion = entry.displayVersion();
    item.internalVersion = entry.version;
    item.publicationDate = entry.publicationDate;
    if (entry.enclosure) {
        item.fileAddress = entry.enclosure->url;
        item.contentLength = entry.enclosure->length;
    }
    item.minimumSystemVersion = entry.minimumSystemVersion;
    item.critical = entry.critical;
    item.itemDescription = entry.description;
    item.releaseNotesAddress = entry.releaseNotesLink;
    return item;
}

platform::UpdaterError FeedSoftwareUpdater::error(UpdaterErrorCode code, std::string message) {
    // Every updater error carries kErrorDomain and the code's number.
    return platform::UpdaterError{kErrorDomain, std::int64_t(code), std::move(message)};
}

platform::UpdaterError FeedSoftwareUpdater::fetchError(const FetchFailure& failure, const char* what) {
    switch (failure.kind) {
    case FetchFailureKind::insecureAddress:
        return error(UpdaterErrorCode::insecureAddress, std::string("Could not load ") + what + ": " + failure.message);
    case FetchFailureKind::tooLarge:
        return error(UpdaterErrorCode::tooLarge, std::string("The server sent more than allowed for ") + what + ".");
    case FetchFailureKind::sinkFailed:
        return error(UpdaterErrorCode::saveFailed, std::string("Could not store ") + what + ".");
    case FetchFailureKind::network:
        return error(UpdaterErrorCode::network, std::string("Could not load ") + what + ": " + failure.message);
    }
    // Reached only for a kind outside the listed cases.
    return error(UpdaterErrorCode::network, std::string("Could not load ") + what + ".");
}

}  // namespace orvane
