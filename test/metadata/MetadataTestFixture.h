#pragma once

// Fixtures of the FTP and component information tests: a live Vehicle connected to a scripted test
// vehicle over UDP on 127.0.0.1 (the vehicle tests' process set-up), and a small HTTP server on
// 127.0.0.1 that serves files from memory.

#include "../vehicle/VehicleTestFixture.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>

namespace MetadataTest {

// The FTP acknowledgement timeout of the loss tests: short, yet wide enough that a loaded machine
// does not turn a slow answer into a lost one.
constexpr int fastAckTimeoutMsecs = 100;

// A vehicle of the multi-vehicle manager for the test vehicle, which is started and linked here.
inline Vehicle* connectVehicle(TestVehicle& testVehicle, VehicleTest::Links& links, bool highLatency = false)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()), highLatency);
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(3000)) {
        return nullptr;
    }
    return added.first().first().value<Vehicle*>();
}

// HTTP/1.0 GET of in-memory files; unknown paths get 404. Each request is recorded.
class HttpServer : public QObject
{
public:
    HttpServer()
    {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* const socket = _server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    void setFile(const QString& path, const QByteArray& body) { _files.insert(path, body); }
    const QStringList& requests() const { return _requests; }

private:
    void _read(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        _buffers.remove(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        _requests << path;
        QByteArray response;
        if (_files.contains(path)) {
            const QByteArray body = _files.value(path);
            response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                       "Cache-Control: public, max-age=3600\r\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
                       "Content-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer _server;
    QHash<QString, QByteArray> _files;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QStringList _requests;
};

} // namespace MetadataTest
