#pragma once

// The software-update framework of this build: it reads the update feed over HTTPS, offers the
// newest version above the running one (unless the user skipped it) and, when the user asks,
// downloads it, checks its length and its Ed25519 signature against the key built into the
// application, and hands the checked file to the desktop's opener. It never runs anything it
// downloaded. A check the user asked for shows the updater's own window; a background check
// shows nothing and tells only its delegate.

#include "Orvane/Application/Updates/SecureFetch.h"
#include "Orvane/Application/Updates/UpdateFeed.h"
#include "Orvane/Application/Updates/UpdateSignature.h"
#include "Orvane/Application/Updates/UpdateUserDriver.h"
#include "Platform/Defaults.h"
#include "Platform/SoftwareUpdater.h"
#include "Platform/Workspace.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QTemporaryFile;

namespace orvane {

enum class UpdaterErrorCode : std::int64_t {
    invalidSigningKey = 1,
    insecureAddress,
    network,
    tooLarge,
    malformedFeed,
    invalidUpdate,
    incompleteDownload,
    badSignature,
    saveFailed,
    openFailed,
};

struct FeedUpdaterOptions {
    // The running application's version, compared with the feed's versions.
    std::string currentVersion;
    // The publisher's Ed25519 public key, base64 of its 32 bytes.
    std::string publicKeyBase64;
    // Where checked downloads are kept; made (owner only) when first needed.
    QString downloadDirectory;
    // When not empty, the only certificates trusted for every connection; else the system's.
    QList<QSslCertificate> trustedCertificates;
    std::int64_t maximumFeedBytes = 1 << 20;
    std::int64_t maximumDownloadBytes = std::int64_t(512) << 20;
    // Idle time that ends a transfer, and the whole time a check and a download may take.
    std::chrono::milliseconds timeout{60'000};
    std::chrono::milliseconds checkDeadline{120'000};
    std::chrono::milliseconds downloadDeadline{1'800'000};
};

// What a feed offers against the running version and the version the user skipped: the
// newest entry, when it is newer than both. Null when there is nothing to offer.
const UpdateFeedEntry* newestOffer(const std::vector<UpdateFeedEntry>& entries, const std::string& currentVersion,
                                   const std::optional<std::string>& skippedVersion);

class FeedSoftwareUpdater final : public platform::SoftwareUpdater {
public:
    static constexpr const char* kErrorDomain = "OrvaneUpdater";
    static constexpr const char* kAutomaticChecksKey = platform::UnconfiguredSoftwareUpdater::kAutomaticChecksKey;
    static constexpr const char* kSkippedVersionKey = "skippedUpdateVersion";

    FeedSoftwareUpdater(FeedUpdaterOptions options, platform::Defaults& defaults, platform::Workspace& workspace,
                        UpdateUserDriver& window);
    ~FeedSoftwareUpdater() override;
    FeedSoftwareUpdater(const FeedSoftwareUpdater&) = delete;
    FeedSoftwareUpdater& operator=(const FeedSoftwareUpdater&) = delete;

    void setDelegate(platform::SoftwareUpdaterDelegate* delegate) override { delegate_ = delegate; }
    std::optional<platform::UpdaterError> start() override;
    // True once started while no feed or download is on its way.
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;
    void checkForUpdateInformation() override;

    std::optional<std::string> skippedVersion() const;

private:
    enum class Activity { idle, fetchingFeed, awaitingChoice, downloading };

    void beginCheck(bool userInitiated);
    void feedArrived(bool userInitiated, std::optional<FetchFailure> failure);
    void offer(const UpdateFeedEntry& entry);
    void choose(UpdateChoice choice);
    void beginDownload();
    void downloadArrived(std::optional<FetchFailure> failure);
    std::optional<platform::UpdaterError> keepAndOpenDownload();
    void cancelDownload();
    // Ends the cycle: the window shows the error of a check the user asked for, and the
    // delegate hears of the end either way.
    void endCycle(bool userInitiated, std::optional<platform::UpdaterError> error);
    platform::UpdateFeedItem feedItem(const UpdateFeedEntry& entry) const;
    static platform::UpdaterError error(UpdaterErrorCode code, std::string message);
    static platform::UpdaterError fetchError(const FetchFailure& failure, const char* what);

    FeedUpdaterOptions options_;
    platform::Defaults& defaults_;
    platform::Workspace& workspace_;
    UpdateUserDriver& window_;
    platform::SoftwareUpdaterDelegate* delegate_ = nullptr;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<QSslConfiguration> tls_;
    std::optional<UpdatePublicKey> publicKey_;
    bool started_ = false;
    Activity activity_ = Activity::idle;
    std::unique_ptr<SecureFetch> fetch_;
    QByteArray feed_;
    std::optional<UpdateFeedEntry> offered_;
    std::unique_ptr<QTemporaryFile> download_;
};

}  // namespace orvane
