#pragma once

// A small HTTP/1.1 responder on 127.0.0.1 for the download and map tile tests: one response per path, each
// request recorded, every connection closed after its response. A path may hold a list of
// responses, served in turn (the last one repeats), or a handler that forms each response from the
// request's target (path and query). While holding, responses wait until the test releases them, so a
// test sees which requests a client sends before it has any answer. It speaks HTTPS when given a
// certificate.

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

#include <functional>
#include <memory>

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

    using Handler = std::function<Response(const QString& target)>;

    void setResponses(const QString& path, const QList<Response>& responses) { _responses[path] = responses; }
    void setHandler(const QString& path, const Handler& handler) { _handlers[path] = handler; }
    // Responses formed while holding are kept until released, oldest first.
    void setHolding(bool holding) { _holding = holding; }
    int heldCount() const { return int(_held.count()); }
    void releaseHeld()
    {
        if (_held.isEmpty()) {
            return;
        }
        const Held held = _held.takeFirst();
        if (held.socket) {
            _write(held.socket, held.response);
        }
    }
    // Held requests whose connection is still open, and the most there were at once.
    int held()
    {
        _dropClosed();
        return int(_held.count());
    }
    int maxHeld() const { return _maxHeld; }
    // Answers the oldest held request whose connection is open; false when none waits.
    bool releaseOne()
    {
        _dropClosed();
        if (_held.isEmpty()) {
            return false;
        }
        releaseHeld();
        return true;
    }
    // Served for every path without a handler or responses of its own (else 404).
    void setFallbackResponse(const Response& response)
    {
        setFallback([response](const QString&) { return response; });
    }
    // The number of responses written before each request arrived, in request order.
    const QList<int>& answeredBeforeRequest() const { return _answeredBefore; }
    void setResponse(const QString& path, const Response& response) { _responses[path] = { response }; }
    // Answers every path that has no response of its own (a tile server drawing tiles on demand).
    void setFallback(std::function<Response(const QString& path)> fallback) { _fallback = std::move(fallback); }
    int count(const QString& path) const { return int(_requests.count(path)); }
    const QStringList& requests() const { return _requests; }
    // Path and query of every request, as sent.
    const QStringList& targets() const { return _targets; }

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
        _targets.append(target);
        _answeredBefore.append(_answered);
        QList<Response>& responses = _responses[path];
        Response response;
        if (_handlers.contains(path)) {
            response = _handlers.value(path)(target);
        } else if (responses.isEmpty() && _fallback) {
            response = _fallback(path);
        } else if (responses.isEmpty()) {
            response.status = 404;
            response.body = "not here";
        } else {
            response = responses.size() > 1 ? responses.takeFirst() : responses.first();
        }
        if (response.silent) {
            return;
        }
        if (_holding) {
            _held.append({ socket, response });
            _dropClosed();
            _maxHeld = qMax(_maxHeld, int(_held.count()));
            return;
        }
        _write(socket, response);
    }

    void _dropClosed()
    {
        _held.removeIf(
            [](const Held& held) { return !held.socket || held.socket->state() != QAbstractSocket::ConnectedState; });
    }

    void _write(QTcpSocket* socket, const Response& response)
    {
        _answered++;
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
    struct Held {
        QPointer<QTcpSocket> socket;
        Response response;
    };

    QHash<QString, QList<Response>> _responses;
    QHash<QString, Handler> _handlers;
    std::function<Response(const QString& path)> _fallback;
    QStringList _requests;
    QStringList _targets;
    QList<int> _answeredBefore;
    int _answered = 0;
    bool _holding = false;
    QList<Held> _held;
    int _maxHeld = 0;
};
