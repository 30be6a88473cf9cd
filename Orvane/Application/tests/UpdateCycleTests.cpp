// The whole update cycle against a local HTTPS server: the feed, the window's pages, the
// download with its length and signature checks, and what the update manager makes of it.

#include "CoreApplication.h"
#include "LocalUpdateServer.h"
#include "Orvane/Application/UpdateManager.h"
#include "Orvane/Application/Updates/FeedSoftwareUpdater.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sodium.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using updatekit::UpdateState;

namespace {


// Encodes with libsodium's original base64 alphabet. sodium_base64_ENCODED_LEN counts a
// terminating NUL, so the string is cut at the first NUL to drop it.
std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

// A fresh key pair per fixture, made with libsodium's crypto_sign. sign returns a detached
// signature over the whole byte array in base64, the form the feed's signature attribute carries.
struct SigningKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    SigningKey() {
        // sodium_init must succeed before keys are made; a failure is recorded on the test but
        // construction goes on.
        if (sodium_init() < 0) ADD_FAILURE() << "libsodium";
        crypto_sign_keypair(publicKey, secretKey);
    }
    std::string publicBase64() const { return base64(publicKey, sizeof publicKey); }
    std::string sign(const QByteArray& data) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), secretKey);
        return base64(signature, sizeof signature);
    }
};

// One feed item. An empty shortVersion or description is left out of the XML, and url, length and
// signature become the enclosure's attributes.
struct FeedItem {
    std::string version;
    std::string shortVersion;
    std::string description;
    QString url;
    std::uint64_t length = 0;
    std::string signature;
    bool critical = false;
};

// Builds an RSS 2.0 feed with the items in the given order, using an orvane-prefixed namespace for
// the version, short version, critical flag and signature. The description goes in CDATA so its
// markup stays text, and the URL is HTML-escaped because it sits inside an attribute.
QByteArray feedOf(const std::vector<FeedItem>& items) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:orvane=\"urn:orvane:update-feed\"><channel><title>Orvane</title>";
    for (const auto& item : items) {
        xml += "<item><title>Orvane " + QByteArray::fromStdString(item.version) + "</title>";
        xml += "<pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate>";
        if (!item.description.empty()) xml += "<description><![CDATA[" + QByteArray::fromStdString(item.description) + "]]></description>";
        xml += "<orvane:version>" + QByteArray::fromStdString(item.version) + "</orvane:version>";
        if (!item.shortVersion.empty()) {
            xml += "<orvane:shortVersion>" + QByteArray::fromStdString(item.shortVersion) + "</orvane:shortVersion>";
        }
        if (item.critical) xml += "<orvane:criticalUpdate/>";
        xml += "<enclosure url=\"" + item.url.toHtmlEscaped().toUtf8() + "\" length=\"" + QByteArray::number(item.length) +
               "\" type=\"application/octet-stream\" orvane:edSignature=\"" + QByteArray::fromStdString(item.signature) +
               "\"/></item>";
    }
    return xml + "</channel></rss>";
}

// The updater's window, recorded; the test answers in its place.
struct RecordingWindow final : UpdateUserDriver {
    // Records the page and keeps the choice callback so the test can answer later through choose.
    void showUpdateFound(const UpdateOffer& o, std::function<void(UpdateChoice)> choose) override {
        pages.push_back("found " + o.displayVersion);
        offer = o;
        choose_ = std::move(choose);
    }
    void showUpToDate(const std::string& version) override { pages.push_back("up to date " + version); }
    void showDownloadProgress(const std::string&, std::int64_t received, std::int64_t total,
                              std::function<void()> cancel) override {
        // Repeated progress reports add only one downloading page; only the latest received and
        // total counts and cancel callback are kept.
        if (pages.empty() || pages.back() != "downloading") pages.push_back("downloading");
        lastProgress = {received, total};
        cancel_ = std::move(cancel);
    }
    void showDownloadOpened(const std::string& version, const std::string& path) override {
        pages.push_back("opened " + version);
        openedPath = path;
    }
    void showError(const std::string& message) override { pages.push_back("error: " + message); }
    // Dropping both callbacks makes a later choose or cancel fail its assertion, showing nothing
    // is left to answer.
    void dismiss() override {
        choose_ = nullptr;
        cancel_ = nullptr;
    }

    // The callback is moved into a local before it runs. A new offer shown while it runs can then
    // set choose_ without replacing the function being called.
    void choose(UpdateChoice choice) {
        ASSERT_TRUE(choose_) << "no offer on screen";
        auto answer = std::move(choose_);
        answer(choice);
    }
    void cancel() {
        ASSERT_TRUE(cancel_) << "no download on screen";
        auto cancel = std::move(cancel_);
        cancel();
    }

    std::vector<std::string> pages;
    UpdateOffer offer;
    std::pair<std::int64_t, std::int64_t> lastProgress;
    std::string openedPath;
    std::function<void(UpdateChoice)> choose_;
    std::function<void()> cancel_;
};

// Stands between the updater and the manager to count the ends of cycles.
struct CountingDelegate final : platform::SoftwareUpdaterDelegate {
    explicit CountingDelegate(OrvaneUpdateManager& m) : manager(m) {}
    std::string feedAddress() override { return manager.feedAddress(); }
    void foundValidUpdate(const platform::UpdateFeedItem& item) override { manager.foundValidUpdate(item); }
    void finishedUpdateCycle(const std::optional<platform::UpdaterError>& error) override {
        ++cycleEnds;
        lastEnd = error;
        manager.finishedUpdateCycle(error);
    }
    OrvaneUpdateManager& manager;
    int cycleEnds = 0;
    std::optional<platform::UpdaterError> lastEnd;
};

class UpdateCycle : public ::testing::Test {
protected:
    UpdateCycle() {
        // A payload of 65553 bytes whose values vary with position, so a truncated or substituted
        // body differs from it and fails the length or signature check.
        file = QByteArray(64 * 1024 + 17, 'x');
        for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 7919) & 0xff);
        server.route("/files/Orvane-1.1.0.deb", CannedResponse{200, file, {}, std::nullopt, false});
    }

    // Every release, whatever its version, points at the same served file with its real length and
    // a valid signature. A case therefore breaks only what it changes.
    FeedItem release(std::string version = "1.1.0") {
        return FeedItem{version, "", "Faster start.\n<b>Not markup</b>", server.url("/files/Orvane-1.1.0.deb"),
                        std::uint64_t(file.size()), key.sign(file), false};
    }
    void serveFeed(const std::vector<FeedItem>& items) {
        server.route("/appcast.xml", CannedResponse{200, feedOf(items), {}, std::nullopt, false});
    }

    // Makes the updater and the manager as the application does, automatic checks as given.
    void launch(bool automaticChecks = false, FeedUpdaterOptions options = {}) {
        // The automatic-check setting is written before the updater is built, so the updater
        // starts with it.
        defaults.set(FeedSoftwareUpdater::kAutomaticChecksKey, automaticChecks);
        // Options left empty get the current version 1.0.0 and the fixture's public key. The
        // download folder is always the temporary one.
        if (options.currentVersion.empty()) options.currentVersion = "1.0.0";
        if (options.publicKeyBase64.empty()) options.publicKeyBase64 = key.publicBase64();
        options.downloadDirectory = QString::fromStdString(folder.file("Updates"));
        if (trustTestCertificate) options.trustedCertificates = {localServerCertificate()};
        // Built in this order so each object it is handed already exists; setDelegate comes last,
        // once the manager can receive callbacks.
        updater = std::make_unique<FeedSoftwareUpdater>(options, defaults, workspace, window);
        manager = std::make_unique<OrvaneUpdateManager>(*updater, loop, server.url("/appcast.xml").toStdString());
        delegate = std::make_unique<CountingDelegate>(*manager);
        updater->setDelegate(delegate.get());
    }
    // A check the user asked for, run until its window answers (or its cycle ends).
    void userCheck() {
        // The check counts as answered when a cycle ends or the window shows another page. On
        // time-out the message lists the paths the server saw.
        int ends = delegate->cycleEnds;
        std::size_t pages = window.pages.size();
        manager->checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return delegate->cycleEnds > ends || window.pages.size() > pages; }))
        << "requests: " << QByteArrayList(server.requested).join(",").toStdString();
    }
    void waitForCycleEnd(int ends) { ASSERT_TRUE(waitUntil([&] { return delegate->cycleEnds >= ends; })); }

    QStringList filesInDownloadFolder() {
        QDir dir(QString::fromStdString(folder.file("Updates")));
        // Hidden files are counted too, so a leftover hidden file would also show up.
        return dir.entryList(QDir::Files | QDir::Hidden);
    }
    std::int64_t lastErrorCode() {
        const auto& error = manager->lastError().get();
        // The code of the manager's last error's underlying error, or 0 when either is absent.
        return error && error->underlyingError() ? error->underlyingError()->code : 0;
    }

    // First: every Qt object below needs the application object.
    QCoreApplication& app = application();
    testkit::TemporaryFolder folder;
    LocalHttpsServer server;
    SigningKey key;
    QByteArray file;
    platform::MemoryDefaults defaults;
    platform::SimulatedWorkspace workspace;
    RecordingWindow window;
    platform::VirtualMainLoop loop;
    // Cleared by the failure case that expects the certificate check to fail.
    bool trustTestCertificate = true;
    // Declared last, so they are destroyed first, delegate then manager then updater, before the
    // window, loop, defaults and workspace they refer to.
    std::unique_ptr<FeedSoftwareUpdater> updater;
    std::unique_ptr<OrvaneUpdateManager> manager;
    std::unique_ptr<CountingDelegate> delegate;
};

}  // namespace

TEST_F(UpdateCycle, FoundUpdateIsDownloadedCheckedAndHandedToTheOpener) {
    // Both releases serve the same file. The newer, listed first, has a short version 1.1, which
    // is what the offer shows.
    auto older = release("1.0.5");
    auto newer = release("1.1.0");
    newer.shortVersion = "1.1";
    // Reached through an https redirect, which is allowed.
    newer.url = server.url("/download/latest");
    // The enclosure points at an address that redirects over HTTPS to the real file.
    server.route("/download/latest", CannedResponse::redirect(server.url("/files/Orvane-1.1.0.deb")));
    serveFeed({newer, older});
    launch();

    userCheck();
    ASSERT_EQ(window.pages, std::vector<std::string>{"found 1.1"});
    // The offer carries the short version, the current 1.0.0, the description with its markup kept
    // as text, and no critical flag.
    EXPECT_EQ(window.offer, (UpdateOffer{"1.1", "1.0.0", "Faster start.\n<b>Not markup</b>", false}));
    ASSERT_EQ(manager->state().get().kind(), UpdateState::Kind::updateAvailable);
    EXPECT_EQ(manager->state().get().manifest()->version, "1.1");
    EXPECT_EQ(manager->state().get().manifest()->fileSize, file.size());
    EXPECT_EQ(delegate->cycleEnds, 0) << "the cycle lasts until the user answers";

    window.choose(UpdateChoice::download);
    EXPECT_FALSE(updater->canCheckForUpdates()) << "no second check while downloading";
    waitForCycleEnd(1);
    EXPECT_FALSE(delegate->lastEnd);
    ASSERT_EQ(window.pages, (std::vector<std::string>{"found 1.1", "downloading", "opened 1.1"}));
    // The last progress report has received equal to total, both the full file size.
    EXPECT_EQ(window.lastProgress, std::make_pair(std::int64_t(file.size()), std::int64_t(file.size())));

    ASSERT_EQ(workspace.openedAddresses.size(), 1u);
    // The opened address is a file URL. Turned back into a local path, it must be the path the
    // window reported.
    QString path = QUrl(QString::fromStdString(workspace.openedAddresses[0])).toLocalFile();
    EXPECT_EQ(path.toStdString(), window.openedPath);
    // The kept file is named after the last part of the enclosure address, not the address it
    // redirected to.
    EXPECT_TRUE(path.endsWith("/Updates/latest")) << path.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), file);
    EXPECT_FALSE(kept.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) << "never made runnable";
    EXPECT_EQ(filesInDownloadFolder(), QStringList{"latest"}) << "no partial file left behind";
    // The state stays update-available after the file is opened, and checking is possible again
    // now that the cycle is over.
    EXPECT_EQ(manager->state().get().kind(), UpdateState::Kind::updateAvailable);
    EXPECT_FALSE(manager->lastError().get());
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(UpdateCycle, UpToDateWhenNothingIsNewer) {
    // Neither 1.0.0 nor 0.9.8 is newer than the current 1.0.0.
    serveFeed({release("1.0.0"), release("0.9.8")});
    launch();
    userCheck();
    waitForCycleEnd(1);
    EXPECT_EQ(window.pages, std::vector<std::string>{"up to date 1.0.0"});
    EXPECT_EQ(manager->state().get(), UpdateState::idle());
    EXPECT_FALSE(manager->lastError().get());

    // An empty feed also counts as up to date rather than as an error.
    serveFeed({});
    userCheck();
    waitForCycleEnd(2);
    EXPECT_EQ(window.pages.back(), "up to date 1.0.0");
    EXPECT_TRUE(workspace.openedAddresses.empty());
}

TEST_F(UpdateCycle, SkipThisVersionIsRememberedUntilANewerOneAppears) {
    serveFeed({release("1.1.0")});
    launch();
    userCheck();
    // Skipping ends the cycle at once without error and stores the offered version 1.1.0.
    window.choose(UpdateChoice::skipThisVersion);
    EXPECT_EQ(delegate->cycleEnds, 1);
    EXPECT_FALSE(delegate->lastEnd);
    EXPECT_EQ(defaults.string(FeedSoftwareUpdater::kSkippedVersionKey), "1.1.0");

    // With 1.1.0 skipped, the same feed now reads as up to date.
    userCheck();
    waitForCycleEnd(2);
    EXPECT_EQ(window.pages.back(), "up to date 1.0.0");
    EXPECT_EQ(manager->state().get(), UpdateState::idle());

    // 1.2.0 is newer than the skipped version, so it is offered.
    serveFeed({release("1.1.0"), release("1.2.0")});
    userCheck();
    EXPECT_EQ(window.pages.back(), "found 1.2.0");
    window.choose(UpdateChoice::remindMeLater);
    EXPECT_EQ(defaults.string(FeedSoftwareUpdater::kSkippedVersionKey), "1.1.0") << "reminding later skips nothing";
    // Reminding later stored nothing, so the next check offers 1.2.0 again.
    userCheck();
    EXPECT_EQ(window.pages.back(), "found 1.2.0");
    EXPECT_TRUE(workspace.openedAddresses.empty());
}

TEST_F(UpdateCycle, CancelledDownloadLeavesNothing) {
    server.route("/files/Orvane-1.1.0.deb", CannedResponse{200, {}, {}, std::nullopt, true});
    serveFeed({release()});
    launch();
    userCheck();
    window.choose(UpdateChoice::download);
    // Waiting until the server has seen the file request puts the cancel in the middle of the
    // download.
    ASSERT_TRUE(waitUntil([&] { return server.requested.contains("/files/Orvane-1.1.0.deb"); }));
    // Cancelling ends the cycle right away without error, leaves no file and allows a new check.
    window.cancel();
    EXPECT_EQ(delegate->cycleEnds, 1);
    EXPECT_FALSE(delegate->lastEnd);
    EXPECT_TRUE(filesInDownloadFolder().isEmpty());
    EXPECT_TRUE(workspace.openedAddresses.empty());
    EXPECT_TRUE(updater->canCheckForUpdates());
}

namespace {

// One failure scenario. arrange edits the server, the plain-HTTP listener or the feed item before
// launch; code and message prefix describe how the cycle must end.
struct FailureCase {
    const char* name;
    // Sets the server up; the feed offers release() unless the case serves its own.
    std::function<void(UpdateCycle&, LocalHttpsServer&, PlainHttpListener&, FeedItem&)> arrange;
    UpdaterErrorCode code;
    const char* message;  // the start of the error's text
    bool downloads;       // the user reached Download before it failed
};

}  // namespace

class UpdateCycleFailures : public UpdateCycle, public ::testing::WithParamInterface<FailureCase> {
public:
    // Makes the local server's certificate untrusted for this launch only.
    void distrust() { trustTestCertificate = false; }
    // Options a case may set; launch fills in the rest.
    FeedUpdaterOptions options;
};

TEST_P(UpdateCycleFailures, EndsInAnErrorAndOpensNothing) {
    const FailureCase& c = GetParam();
    PlainHttpListener plain;
    FeedItem item = release();
    c.arrange(*this, server, plain, item);
    // A case that empties the version serves its own feed, or none at all.
    if (!item.version.empty()) serveFeed({item});
    launch(false, options);

    userCheck();
    // Only cases that get past the feed see an offer and press Download; the others fail during
    // the check itself.
    if (c.downloads) {
        ASSERT_EQ(window.pages.back(), "found 1.1.0");
        window.choose(UpdateChoice::download);
    }
    waitForCycleEnd(1);

    ASSERT_TRUE(delegate->lastEnd);
    EXPECT_EQ(delegate->lastEnd->code, std::int64_t(c.code)) << delegate->lastEnd->localizedDescription;
    // rfind at position 0 checks that the description starts with the case's message.
    EXPECT_EQ(delegate->lastEnd->localizedDescription.rfind(c.message, 0), 0u) << delegate->lastEnd->localizedDescription;
    EXPECT_EQ(window.pages.back(), "error: " + delegate->lastEnd->localizedDescription);
    EXPECT_EQ(manager->state().get().kind(), UpdateState::Kind::error);
    EXPECT_EQ(lastErrorCode(), std::int64_t(c.code));
    EXPECT_TRUE(workspace.openedAddresses.empty());
    EXPECT_TRUE(filesInDownloadFolder().isEmpty()) << filesInDownloadFolder().join(",").toStdString();
    EXPECT_EQ(plain.connections, 0) << "plain http is never contacted";
    EXPECT_TRUE(updater->canCheckForUpdates());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCycleFailures,
    ::testing::Values(
        FailureCase{"BadSignature",
                    [](UpdateCycle&, LocalHttpsServer&, PlainHttpListener&, FeedItem& item) {
                        // A signature from a key the updater does not know, so the check fails
                        // whatever bytes arrive.
                        SigningKey stranger;
                        item.signature = stranger.sign(QByteArray(item.length, 'x'));
                    },
                    UpdaterErrorCode::badSignature, "The downloaded update's signature is not valid", true},
        FailureCase{"TamperedFile",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // Same length, different bytes: only the signature check can catch this.
                        QByteArray other(qsizetype(item.length), 'y');
                        server.route("/files/Orvane-1.1.0.deb", CannedResponse{200, other, {}, std::nullopt, false});
                    },
                    UpdaterErrorCode::badSignature, "The downloaded update's signature is not valid", true},
        FailureCase{"TruncatedDownload",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // Half the announced length.
                        server.route("/files/Orvane-1.1.0.deb",
                                     CannedResponse{200, QByteArray(qsizetype(item.length / 2), 'x'), {}, std::nullopt, false});
                    },
                    UpdaterErrorCode::incompleteDownload, "The download is incomplete", true},
        FailureCase{"DownloadLargerThanAnnounced",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // One byte more than announced.
                        server.route("/files/Orvane-1.1.0.deb",
                                     CannedResponse{200, QByteArray(qsizetype(item.length + 1), 'x'), {}, std::nullopt, false});
                    },
                    UpdaterErrorCode::tooLarge, "The download is larger than the update announced.", true},
        FailureCase{"MalformedFeed",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // With the version emptied the usual feed is not served, so this truncated
                        // XML is what the updater reads.
                        item.version = "";
                        server.route("/appcast.xml", CannedResponse{200, "<rss><channel><item><title>Or", {}, std::nullopt, false});
                    },
                    UpdaterErrorCode::malformedFeed, "The update feed could not be read", false},
        FailureCase{"NotAFeed",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        item.version = "";
                        server.route("/appcast.xml", CannedResponse{200, "<html><body>Hello</body></html>", {}, std::nullopt, false});
                    },
                    UpdaterErrorCode::malformedFeed, "The update feed could not be read", false},
        FailureCase{"ServerGone",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem&) { server.stop(); },
                    UpdaterErrorCode::network, "Could not load the update feed", false},
        FailureCase{"FeedMissing",
                    [](UpdateCycle&, LocalHttpsServer&, PlainHttpListener&, FeedItem& item) { item.version = ""; },
                    UpdaterErrorCode::network, "Could not load the update feed", false},
        FailureCase{"UntrustedCertificate",
                    [](UpdateCycle& cycle, LocalHttpsServer&, PlainHttpListener&, FeedItem&) {
                        // arrange receives the base fixture; the object under test is the
                        // parameterised fixture, so the cast reaches distrust.
                        static_cast<UpdateCycleFailures&>(cycle).distrust();
                    },
                    UpdaterErrorCode::network, "Could not load the update feed", false},
        FailureCase{"FeedRedirectedToPlainHttp",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener& plain, FeedItem& item) {
                        item.version = "";
                        // The HTTPS feed redirects to the plain-HTTP listener; the redirect must
                        // be refused before that listener is contacted.
                        server.route("/appcast.xml", CannedResponse::redirect(plain.url("/appcast.xml")));
                    },
                    UpdaterErrorCode::insecureAddress, "Could not load the update feed: The server redirected", false},
        FailureCase{"DownloadRedirectedToPlainHttp",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener& plain, FeedItem&) {
                        server.route("/files/Orvane-1.1.0.deb", CannedResponse::redirect(plain.url("/Orvane-1.1.0.deb")));
                    },
                    UpdaterErrorCode::insecureAddress, "Could not load the update: The server redirected", true},
        FailureCase{"PlainHttpEnclosure",
                    [](UpdateCycle&, LocalHttpsServer&, PlainHttpListener& plain, FeedItem& item) {
                        // An enclosure with a plain-HTTP address makes the item itself invalid, so
                        // no offer is shown.
                        item.url = plain.url("/Orvane-1.1.0.deb");
                    },
                    UpdaterErrorCode::invalidUpdate, "The newest update in the feed has no valid", false},
        FailureCase{"FeedDripsForever",
                    [](UpdateCycle& cycle, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // Never idle long enough for the idle time-out, never done.
                        static_cast<UpdateCycleFailures&>(cycle).options.checkDeadline = std::chrono::milliseconds(400);
                        item.version = "";
                        server.route("/appcast.xml", CannedResponse{200, QByteArray(4096, ' '), {}, std::nullopt, false, 20});
                    },
                    UpdaterErrorCode::network, "Could not load the update feed: The transfer did not finish within 1 second.", false},
        FailureCase{"DownloadDripsForever",
                    [](UpdateCycle& cycle, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        // The same slow delivery for the download, against its own 400 ms
                        // deadline.
                        static_cast<UpdateCycleFailures&>(cycle).options.downloadDeadline = std::chrono::milliseconds(400);
                        server.route("/files/Orvane-1.1.0.deb",
                                     CannedResponse{200, QByteArray(qsizetype(item.length), 'x'), {}, std::nullopt, false, 20});
                    },
                    UpdaterErrorCode::network, "Could not load the update: The transfer did not finish", true},
        FailureCase{"FeedRedirectLoop",
                    [](UpdateCycle&, LocalHttpsServer& server, PlainHttpListener&, FeedItem& item) {
                        item.version = "";
                        // Two addresses redirecting to each other, so following them never ends;
                        // the cycle must stop after five redirects with a network error.
                        server.route("/appcast.xml", CannedResponse::redirect(server.url("/elsewhere.xml")));
                        server.route("/elsewhere.xml", CannedResponse::redirect(server.url("/appcast.xml")));
                    },
                    UpdaterErrorCode::network,
                    "Could not load the update feed: The server redirected more than 5 times, in a loop.", false},
        FailureCase{"UnsignedEnclosure",
                    [](UpdateCycle&, LocalHttpsServer&, PlainHttpListener&, FeedItem& item) { item.signature = "c2hvcnQ="; },
                    UpdaterErrorCode::invalidUpdate, "The newest update in the feed has no valid", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// An address with no file name leaves the name to the version, which comes from the feed too:
// only plain name characters of it reach the file system.
TEST_F(UpdateCycle, AVersionNamesTheDownloadOnlyWithPlainCharacters) {
    // The version carries slashes and parent references. Because the address ends in a slash, the
    // file name comes from the version, and the expected name shows the slashes turned into
    // underscores, keeping the file inside the download folder.
    auto item = release("1.1.0/../../../escaped");
    item.url = server.url("/download/");
    server.route("/download/", CannedResponse{200, file, {}, std::nullopt, false});
    serveFeed({item});
    launch();
    userCheck();
    ASSERT_FALSE(window.pages.empty());
    ASSERT_EQ(window.pages.back().rfind("found ", 0), 0u) << window.pages.back();
    window.choose(UpdateChoice::download);
    waitForCycleEnd(1);
    ASSERT_EQ(workspace.openedAddresses.size(), 1u) << (delegate->lastEnd ? delegate->lastEnd->localizedDescription : "");
    EXPECT_EQ(filesInDownloadFolder(), QStringList{"Orvane-update-1.1.0_.._.._.._escaped"});
    // Nothing was written where the parent references would have led.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.file("escaped"))));
}

TEST_F(UpdateCycle, ConnectionCutMidDownloadIsAnError) {
    server.route("/files/Orvane-1.1.0.deb", CannedResponse{200, file, {}, qsizetype(1000), false});
    serveFeed({release()});
    launch();
    userCheck();
    window.choose(UpdateChoice::download);
    waitForCycleEnd(1);
    ASSERT_TRUE(delegate->lastEnd);
    // The cut may surface as a network error or as a short download; either code is accepted, but
    // nothing may be opened or kept.
    EXPECT_TRUE(delegate->lastEnd->code == std::int64_t(UpdaterErrorCode::network) ||
                delegate->lastEnd->code == std::int64_t(UpdaterErrorCode::incompleteDownload))
        << delegate->lastEnd->localizedDescription;
    EXPECT_TRUE(workspace.openedAddresses.empty());
    EXPECT_TRUE(filesInDownloadFolder().isEmpty());
}

TEST_F(UpdateCycle, OversizedFeedIsRefused) {
    // 8192 leading spaces push an otherwise valid feed past the 4096-byte limit set below.
    server.route("/appcast.xml", CannedResponse{200, QByteArray(8192, ' ') + feedOf({release()}), {}, std::nullopt, false});
    FeedUpdaterOptions options;
    options.maximumFeedBytes = 4096;
    launch(false, options);
    userCheck();
    waitForCycleEnd(1);
    ASSERT_TRUE(delegate->lastEnd);
    EXPECT_EQ(delegate->lastEnd->code, std::int64_t(UpdaterErrorCode::tooLarge));
}

TEST_F(UpdateCycle, BackgroundChecksShowNoWindowAndRunEverySixHours) {
    serveFeed({release("1.0.0")});
    launch(true);
    // With automatic checks on, launch starts a check at once, before any loop time passes.
    EXPECT_EQ(manager->state().get(), UpdateState::checking()) << "probed at launch";
    waitForCycleEnd(1);
    EXPECT_EQ(manager->state().get(), UpdateState::idle());

    serveFeed({release("1.1.0")});
    // One nanosecond short of six hours, no second request has been made; the final nanosecond
    // makes the next background check due.
    loop.advanceBy(6h - 1ns);
    EXPECT_EQ(server.requested.size(), 1);
    loop.advanceBy(1ns);
    waitForCycleEnd(2);
    EXPECT_EQ(server.requested.size(), 2);
    ASSERT_EQ(manager->state().get().kind(), UpdateState::Kind::updateAvailable);
    EXPECT_EQ(manager->state().get().manifest()->version, "1.1.0");

    // The feed now answers 404. Turning automatic checks off and on must not probe, because an
    // update is already announced.
    server.route("/appcast.xml", CannedResponse{404, "gone", {}, std::nullopt, false});
    manager->setAutomaticChecksEnabled(false);
    manager->setAutomaticChecksEnabled(true);
    EXPECT_EQ(server.requested.size(), 2) << "no probe while an update is announced";
    EXPECT_TRUE(window.pages.empty()) << "background checks show nothing";
    EXPECT_TRUE(workspace.openedAddresses.empty());
}

TEST_F(UpdateCycle, InvalidSigningKeyMeansTheUpdaterCannotStart) {
    FeedUpdaterOptions options;
    // A key that cannot be used for signature checks leaves the manager uninitialised, records the
    // error and disables checks.
    options.publicKeyBase64 = "c2hvcnQ=";
    launch(false, options);
    EXPECT_FALSE(manager->isInitialized().get());
    ASSERT_TRUE(manager->lastError().get());
    EXPECT_EQ(manager->lastError().get()->message(), "This build's update signing key is not valid.");
    EXPECT_FALSE(updater->canCheckForUpdates());
}

TEST_F(UpdateCycle, AnOfferOnScreenAnswersBackgroundChecksAndANewUserCheckReplacesIt) {
    serveFeed({release("1.1.0")});
    launch();
    userCheck();
    ASSERT_EQ(window.pages.back(), "found 1.1.0");
    auto requests = server.requested.size();

    // A background check while an offer is open ends its cycle at once without fetching the feed;
    // the open offer stays answerable.
    updater->checkForUpdateInformation();
    EXPECT_EQ(server.requested.size(), requests) << "the offer on screen is the answer";
    EXPECT_EQ(delegate->cycleEnds, 1);
    EXPECT_EQ(manager->state().get().kind(), UpdateState::Kind::updateAvailable);
    EXPECT_TRUE(window.choose_) << "the offer stays open";

    serveFeed({release("1.2.0")});
    // A user check fetches the feed again and replaces the open offer. Answering the new offer
    // ends the second cycle.
    userCheck();
    EXPECT_EQ(window.pages.back(), "found 1.2.0");
    EXPECT_EQ(manager->state().get().manifest()->version, "1.2.0");
    window.choose(UpdateChoice::remindMeLater);
    EXPECT_EQ(delegate->cycleEnds, 2);
}
