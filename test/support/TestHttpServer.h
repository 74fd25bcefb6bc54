#pragma once

// A small HTTP/1.1 responder on 127.0.0.1 for the download and map tile tests: one response per path, each
// request recorded, every connection closed after its response. A path may hold a list of
// responses, served in turn (the last one repeats). It speaks HTTPS when given a certificate.
// Held, it answers only when the test releases a request, so the requests in flight can be counted.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <optional>

class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool silent = false; // never answers
        QByteArray reason = "Status"; // the status line's reason phrase
    };

    explicit TestHttpServer(QObject* parent = nullptr)
        : QObject(parent)
        , _server(std::make_unique<QTcpServer>())
    {
        _connectServer();
    }

    // Serves HTTPS with this certificate and key instead of HTTP.
    void useTls(const QSslCertificate& certificate, const QSslKey& key)
    {
        auto tlsServer = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tlsServer->setSslConfiguration(configuration);
        _server = std::move(tlsServer);
        _scheme = QStringLiteral("https");
        _connectServer();
    }

    bool listen() { return _server->listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return _server->serverPort(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(_scheme).arg(port()).arg(path);
    }

    void setResponses(const QString& path, const QList<Response>& responses) { _responses[path] = responses; }
    void setResponse(const QString& path, const Response& response) { _responses[path] = { response }; }
    // Served for every path without responses of its own (else 404).
    void setFallbackResponse(const Response& response) { _fallback = response; }
    int count(const QString& path) const { return int(_requests.count(path)); }
    const QStringList& requests() const { return _requests; }

    // Requests wait unanswered until released.
    void setHoldResponses(bool hold) { _hold = hold; }
    // Held requests whose connection is still open, and the most there were at once.
    int held()
    {
        _dropClosed();
        return int(_held.size());
    }
    int maxHeld() const { return _maxHeld; }
    // Answers the oldest held request; false when none waits.
    bool releaseOne()
    {
        _dropClosed();
        if (_held.isEmpty()) {
            return false;
        }
        const auto [socket, response] = _held.takeFirst();
        _respond(socket, response);
        return true;
    }

private slots:
    void _newConnection()
    {
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    void _connectServer()
    {
        // Emitted for plain and for encrypted connections once they are ready to read.
        connect(_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::_newConnection);
    }

    void _read(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        _buffers.remove(socket);
        const QString target = QString::fromLatin1(requestLine.value(1));
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        _requests.append(path);
        QList<Response>& responses = _responses[path];
        Response response;
        if (responses.isEmpty() && _fallback) {
            response = *_fallback;
        } else if (responses.isEmpty()) {
            response.status = 404;
            response.body = "not here";
        } else {
            response = responses.size() > 1 ? responses.takeFirst() : responses.first();
        }
        if (response.silent) {
            return;
        }
        if (_hold) {
            _held.append({ socket, response });
            _dropClosed();
            _maxHeld = qMax(_maxHeld, int(_held.size()));
            return;
        }
        _respond(socket, response);
    }

    void _dropClosed()
    {
        _held.removeIf([](const QPair<QPointer<QTcpSocket>, Response>& entry) {
            return !entry.first || entry.first->state() != QAbstractSocket::ConnectedState;
        });
    }

    void _respond(QTcpSocket* socket, const Response& response)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " " + response.reason + "\r\n";
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Connection: close\r\n";
        for (const auto& header : std::as_const(response.headers)) {
            reply += header.first + ": " + header.second + "\r\n";
        }
        reply += "\r\n" + response.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> _server;
    QString _scheme = QStringLiteral("http");
    QHash<QTcpSocket*, QByteArray> _buffers;
    QHash<QString, QList<Response>> _responses;
    QStringList _requests;
    std::optional<Response> _fallback;
    bool _hold = false;
    QList<QPair<QPointer<QTcpSocket>, Response>> _held;
    int _maxHeld = 0;
};
