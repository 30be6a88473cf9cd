#pragma once

// One bounded HTTPS request for the updater: plain http is refused, and so is a redirect to it;
// the body is handed on in chunks and cut off once it passes its limit.

#include <QByteArray>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvane {

enum class FetchFailureKind {
    insecureAddress,   // not https, or a redirect to something that is not
    network,           // no connection, TLS refused, time-out, an HTTP error status
    tooLarge,          // more bytes than the limit
    sinkFailed,        // the receiver could not take a chunk (a full disk)
};

struct FetchFailure {
    FetchFailureKind kind;
    std::string message;
};

// Whether `url` is an https address with a host.
bool isSecureAddress(const QUrl& url);

class SecureFetch {
public:
    struct Request {
        QUrl url;
        // The body may have at most this many bytes.
        std::int64_t limit = 0;
        // Idle time without a byte ends the request, and so does this much time in all: a
        // server that drips a byte a second is no less stuck.
        std::chrono::milliseconds timeout{60'000};
        std::chrono::milliseconds deadline{600'000};
        // Trust only these certificates when set; the system's otherwise.
        std::optional<QSslConfiguration> tls;
        QByteArray userAgent;
    };
    // False stops the fetch as sinkFailed.
    using Sink = std::function<bool(const QByteArray& chunk)>;
    using Progress = std::function<void(std::int64_t received, std::optional<std::int64_t> total)>;
    using Done = std::function<void(std::optional<FetchFailure>)>;

    // Starts at once; `done` runs exactly once, on a later turn of the event loop, unless the
    // fetch is destroyed first. `done` may destroy the fetch.
    SecureFetch(QNetworkAccessManager& network, Request request, Sink sink, Progress progress, Done done);
    // Aborts a running request without calling `done`.
    ~SecureFetch();
    SecureFetch(const SecureFetch&) = delete;
    SecureFetch& operator=(const SecureFetch&) = delete;

private:
    void readAvailable();
    void fail(FetchFailure failure);
    void finish();
    void end(std::optional<FetchFailure> failure);

    Request request_;
    Sink sink_;
    Progress progress_;
    Done done_;
    QPointer<QNetworkReply> reply_;
    std::int64_t received_ = 0;
    int redirects_ = 0;
    std::optional<FetchFailure> failure_;
    bool finished_ = false;
    // Shared with the queued start, which must not run after the fetch is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
