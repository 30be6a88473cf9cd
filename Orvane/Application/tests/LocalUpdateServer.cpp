/*
 * Implements the test HTTPS server and plain listener on the Qt event loop. The server's
 * certificate and key come from ORVANE_TEST_TLS_DIR. Each accepted socket is answered from its
 * readyRead handler by looking up the request path in the routes table. waitUntil drives the same
 * event loop, so a test can wait while these servers answer.
 */
#include "LocalUpdateServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvane::testing {

namespace {

// A file that cannot be opened is recorded as a test failure instead of stopping the test.
QByteArray readTestFile(const char* name) {
    QFile file(QStringLiteral(ORVANE_TEST_TLS_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing test file " << name;
    return file.readAll();
}

// Supplies the reason phrase for the status line. Only the statuses the routes use are named; any
// other status gets "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

QSslCertificate localServerCertificate() { return QSslCertificate(readTestFile("localhost.crt"), QSsl::Pem); }

// The guard is a single-shot timer whose timeout only sets expired. done is checked before each
// wait, so a condition that already holds returns true without running the loop. WaitForMoreEvents
// blocks until some event arrives, and the guard's own timeout counts as one, so the loop wakes
// when the limit passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&expired] { expired = true; });
    guard.start(limit);
    QEventLoop loop;
    while (!done()) {
        if (expired) return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Listening on port 0 lets the system choose a free port, which is then kept in port_. Peer
// verification is off because clients present no certificate.
LocalHttpsServer::LocalHttpsServer() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(localServerCertificate());
    tls.setPrivateKey(QSslKey(readTestFile("localhost.key"), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    if (!server_.listen(QHostAddress::LocalHost, 0)) ADD_FAILURE() << "cannot listen: " << server_.errorString().toStdString();
    port_ = server_.serverPort();
    // Every pending connection is drained on each signal, so several connections arriving together
    // are all served.
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
}

LocalHttpsServer::~LocalHttpsServer() { stop(); }

QString LocalHttpsServer::url(const QByteArray& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(QString::fromUtf8(path));
}

// Closing stops new connections. Sockets are parented to the server in serve, so walking its
// children aborts every open one.
void LocalHttpsServer::stop() {
    server_.close();
    for (QObject* child : server_.children()) {
        if (auto* socket = qobject_cast<QTcpSocket*>(child)) socket->abort();
    }
}

// The shared buffer lives as long as the readyRead handler and collects the request across reads.
// Only the request line is used: in "GET /feed HTTP/1.1" the second space-separated word, "/feed",
// is the path. The rest of the request is discarded.
void LocalHttpsServer::serve(QTcpSocket* socket) {
    socket->setParent(&server_);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (!buffer->contains("\r\n\r\n")) return;
        QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
        buffer->clear();
        QList<QByteArray> parts = requestLine.split(' ');
        QByteArray path = parts.size() > 1 ? parts[1] : QByteArray();
        requested.append(path);
        // A path with no route gets a 404 with the body "not here".
        CannedResponse response = routes_.value(path, CannedResponse{404, "not here", {}, std::nullopt, false});
        // A hanging response writes nothing and leaves the connection open until the client or
        // stop ends it.
        if (response.hang) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
        // Content-Length always announces the whole body, even when cutAfter or drip sends less or
        // sends it slowly.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        head += "\r\n";
        socket->write(head);
        // The drip timer is a child of the socket, so it goes away with the socket. Each tick
        // sends one byte, and the tick after the last byte stops the timer and hangs up. For
        // example, a 3-byte body with dripMs 10 sends bytes at 10, 20 and 30 ms and closes at 40
        // ms.
        if (response.dripMs) {
            auto* drip = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = response.body] {
                if (*sent >= body.size()) {
                    drip->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            drip->start(*response.dripMs);
            return;
        }
        // With cutAfter set to n, only the first n bytes are written before disconnecting.
        socket->write(response.cutAfter ? response.body.left(*response.cutAfter) : response.body);
        socket->disconnectFromHost();
    });
}

// Each connection is counted, then aborted at once, so no request is ever read or answered.
PlainHttpListener::PlainHttpListener() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) ADD_FAILURE() << "cannot listen";
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            socket->setParent(&server_);
            socket->abort();
        }
    });
}

QString PlainHttpListener::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromUtf8(path));
}

}  // namespace orvane::testing
