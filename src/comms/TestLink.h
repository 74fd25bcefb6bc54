#pragma once

// An in-process link for tests and benchmarks: bytes handed to receive() come out of
// bytesReceived as a transport's worker would deliver them; written bytes are kept and, when a UDP
// target is set, sent there as one datagram each. TestLinkFactory makes these links and their
// configurations for any link type, so the link manager can be driven without a transport.
//
// Threading: GUI thread, like every link; sendBytes from any thread.

#include "LinkFactory.h"
#include "LinkInterface.h"

#include <QtCore/QList>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>

class QUdpSocket;

class TestLinkConfiguration : public LinkConfiguration
{
    Q_OBJECT

public:
    TestLinkConfiguration(const QString& name, LinkType type = TypeUdp, QObject* parent = nullptr);
    TestLinkConfiguration(const TestLinkConfiguration& source, QObject* parent = nullptr);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return _type; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("TestLinkSettings.qml"); }
    QString settingsTitle() const override { return tr("Test Link Settings"); }

    // Stored under root + "/port", to show the subclass's own keys.
    int port = 0;
    bool secure = false;
    bool refuseConnect = false;
    // When set, every write also goes to this UDP address.
    QHostAddress udpTargetAddress;
    quint16 udpTargetPort = 0;

private:
    LinkType _type;
};

class TestLink : public LinkInterface
{
    Q_OBJECT

public:
    explicit TestLink(const SharedLinkConfigurationPtr& config, QObject* parent = nullptr);
    ~TestLink() override;

    void disconnect() override;
    bool isConnected() const override { return _connected; }
    bool isSecureConnection() const override;
    bool connect() override;

    // As if the transport had read the bytes.
    void receive(const QByteArray& bytes) { emit bytesReceived(this, bytes); }

    QList<QByteArray> written;
    QList<QThread*> writeThreads;
    int disconnectCalls = 0;

protected slots:
    void _writeBytes(const QByteArray& bytes) override;

private:
    bool _connected = false;
    QUdpSocket* _udpSocket = nullptr; // child
};

class TestLinkFactory : public LinkFactory
{
public:
    LinkConfiguration* createConfiguration(int type, const QString& name) override;
    LinkConfiguration* duplicateConfiguration(const LinkConfiguration& source) override;
    SharedLinkInterfacePtr createLink(const SharedLinkConfigurationPtr& config) override;
};
