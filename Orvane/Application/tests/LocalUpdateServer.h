#pragma once

// A small HTTPS server on 127.0.0.1 for the updater's tests, with the test certificate kept
// beside these tests, and a plain HTTP listener that only counts who reached it. Both run on
// the test thread's Qt event loop.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace orvane::testing {

// The certificate the tests' client trusts, and nothing else.
QSslCertificate localServerCertificate();

// Runs the Qt event loop until `done` holds or `limit` passes; false when it timed out.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

struct CannedResponse {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sends only this many bytes of the body, announcing all of it, then hangs up.
    std::optional<qsizetype> cutAfter;
    // Never answers.
    bool hang = false;
    // Sends the body one byte at a time, this many milliseconds apart.
    std::optional<int> dripMs;

    static CannedResponse redirect(const QString& location) {
        return CannedResponse{302, {}, {{"Location", location.toUtf8()}}, std::nullopt, false, std::nullopt};
    }
};

class LocalHttpsServer {
public:
    LocalHttpsServer();
    ~LocalHttpsServer();

    void route(const QByteArray& path, CannedResponse response) { routes_[path] = std::move(response); }
    QString url(const QByteArray& path) const;
    // Stops listening and drops every connection: the server is gone.
    void stop();
    // The paths asked for, in order.
    QList<QByteArray> requested;

private:
    void serve(QTcpSocket* socket);

    QSslServer server_;
    QMap<QByteArray, CannedResponse> routes_;
    quint16 port_ = 0;
};

// Plain HTTP: only counts the connections that reached it, and answers none.
class PlainHttpListener {
public:
    PlainHttpListener();
    QString url(const QByteArray& path) const;
    int connections = 0;

private:
    QTcpServer server_;
};

}  // namespace orvane::testing
