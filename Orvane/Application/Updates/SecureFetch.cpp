/*
 * Runs one HTTPS GET through a QNetworkReply, vetting every redirect itself, capping the body both
 * by the announced Content-Length and by the bytes actually received, and holding the whole
 * transfer to a deadline beside Qt's idle timeout. Every ending runs through the reply's finished
 * signal into finish(): fail() records the first failure and aborts the reply, and finish() then
 * chooses what to report from that record, the reply's error and the HTTP status. end() hands that
 * result to done once and touches nothing afterwards. An address refused up front never makes a
 * reply and reports through a zero-delay timer.
 */
#include "Orvane/Application/Updates/SecureFetch.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace orvane {

namespace {

// Redirects that are followed; the sixth counts as a loop.
constexpr int kMaximumRedirects = 5;

// Shared by the redirect counter, Qt's TooManyRedirectsError and a status-less ending after
// redirects, so a loop always reads the same.
FetchFailure redirectLoop() {
    return {FetchFailureKind::network,
            "The server redirected more than " + std::to_string(kMaximumRedirects) + " times, in a loop."};
}

}  // namespace

bool isSecureAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

SecureFetch::SecureFetch(QNetworkAccessManager& network, Request request, Sink sink, Progress progress, Done done)
    : request_(std::move(request)), sink_(std::move(sink)), progress_(std::move(progress)), done_(std::move(done)) {
    if (!isSecureAddress(request_.url)) {
        // Reported on a later turn, like every other ending, so callers see one order.
        std::weak_ptr<bool> alive = alive_;
        // lock() yields null once the fetch and its alive_ are gone, so a fetch destroyed before
        // this turn never touches its freed this.
        QTimer::singleShot(0, [this, alive] {
            if (alive.lock()) end(FetchFailure{FetchFailureKind::insecureAddress, "The address is not a secure (https) address."});
        });
        return;
    }
    QNetworkRequest http(request_.url);
    // With this policy Qt waits for redirectAllowed before following, which gives the redirected
    // handler below a veto over each target.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Counted here, where a loop is named as one: Qt's own limit ends the request without an
    // error, as if the server had answered with no status at all.
    http.setMaximumRedirectsAllowed(kMaximumRedirects + 2);
    // Qt's transfer timeout only measures idle time; the deadline timer below bounds the total.
    http.setTransferTimeout(int(request_.timeout.count()));
    // A cached copy is never used.
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!request_.userAgent.isEmpty()) http.setHeader(QNetworkRequest::UserAgentHeader, request_.userAgent);
    if (request_.tls) http.setSslConfiguration(*request_.tls);

    QNetworkReply* reply = network.get(http);
    reply_ = reply;
    // The reply is the context of each connection, so these lambdas stop with the reply.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this](const QUrl& target) {
        if (!isSecureAddress(target)) {
            fail({FetchFailureKind::insecureAddress, "The server redirected to an address that is not secure."});
        } else if (++redirects_ > kMaximumRedirects) {
            fail(redirectLoop());
        } else {
            emit reply_->redirectAllowed();
        }
    });
    // Parented to the reply, the timer is deleted with it and cannot fire after the reply is gone.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [this] {
        // Whole seconds, at least one: a 500 ms deadline reads "1 second", and 120000 ms reads
        // "120 seconds".
        auto seconds = std::max<long long>(std::chrono::duration_cast<std::chrono::seconds>(request_.deadline).count(), 1);
        fail({FetchFailureKind::network, "The transfer did not finish within " + std::to_string(seconds) +
                                             (seconds == 1 ? " second." : " seconds.")});
    });
    deadline->start(request_.deadline);
    // Refuses from the headers, before any body: with a limit of 1048576, an announced 2000000
    // bytes fails as tooLarge.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] {
        bool known = false;
        qlonglong announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A missing or unreadable Content-Length skips this check; the byte count in readAvailable
        // still holds.
        if (known && announced > request_.limit) fail({FetchFailureKind::tooLarge, "The server sent more than was expected."});
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { readAvailable(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finish(); });
}

SecureFetch::~SecureFetch() {
    *alive_ = false;
    if (QNetworkReply* reply = reply_.data()) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void SecureFetch::readAvailable() {
    if (failure_ || !reply_) return;
    QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty()) return;
    // The body of an error answer is no part of what was asked for; the status ends the fetch.
    QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Data is taken while no status is known yet.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) return;
    // Checked before counting: with a limit of 100 and 90 received, a 20-byte chunk fails and is
    // never given to the sink.
    if (received_ + chunk.size() > request_.limit) {
        fail({FetchFailureKind::tooLarge, "The server sent more than was expected."});
        return;
    }
    received_ += chunk.size();
    if (!sink_(chunk)) {
        fail({FetchFailureKind::sinkFailed, "The received data could not be stored."});
        return;
    }
    if (progress_) {
        bool known = false;
        qlonglong total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        progress_(received_, known ? std::optional<std::int64_t>(total) : std::nullopt);
    }
}

// Only the first failure is kept; later ones are dropped.
void SecureFetch::fail(FetchFailure failure) {
    if (failure_) return;
    failure_ = std::move(failure);
    // Inside finish() the reply is already done, so the failure is only recorded for finish to
    // report.
    if (finished_) return;
    // abort() finishes the reply, which ends the fetch with the failure recorded here.
    if (reply_) reply_->abort();
}

void SecureFetch::finish() {
    if (finished_) return;
    finished_ = true;
    // Bytes still buffered when the reply finishes are drained.
    if (!failure_) readAvailable();
    if (!failure_ && reply_->error() == QNetworkReply::TooManyRedirectsError) failure_ = redirectLoop();
    if (!failure_ && reply_->error() != QNetworkReply::NoError) {
        failure_ = FetchFailure{FetchFailureKind::network, reply_->errorString().toStdString()};
    }
    if (!failure_) {
        int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status of 0 after redirects is Qt's own limit ending the request without an error.
        if (status < 200 && redirects_ > 0) {
            failure_ = redirectLoop();
        } else if (status < 200 || status > 299) {
            // A 404, for example, ends as "The server answered with status 404."
            failure_ = FetchFailure{FetchFailureKind::network, "The server answered with status " + std::to_string(status) + "."};
        }
    }
    QNetworkReply* reply = reply_.data();
    // Disconnected before deletion so no later signal reaches this fetch; clearing reply_ keeps
    // the destructor from aborting it again.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();
    reply_.clear();
    end(failure_);
}

void SecureFetch::end(std::optional<FetchFailure> failure) {
    // The callback may destroy this fetch: nothing of it is touched afterwards.
    Done done = std::move(done_);
    // Cleared so a second end() does nothing.
    done_ = nullptr;
    if (done) done(std::move(failure));
}

}  // namespace orvane
