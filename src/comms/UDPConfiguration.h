#pragma once

// The persisted description of a UDP link: the local port it listens on and the fixed targets
// (shown as servers on the settings page) that receive every outgoing message besides the peers
// the link learns. New configurations take their port and first target from the AutoConnect
// settings.
//
// Threading: GUI thread only. addHost and removeHost may block on a host-name lookup.

#include "LinkConfiguration.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

// One target or peer of a UDP link.
struct UDPClient {
    QHostAddress address;
    quint16 port = 0;

    bool operator==(const UDPClient& other) const { return address == other.address && port == other.port; }
};

class UDPConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(quint16 localPort READ localPort WRITE setLocalPort NOTIFY localPortChanged)
    Q_PROPERTY(QStringList hostList READ hostList NOTIFY hostListChanged)

public:
    explicit UDPConfiguration(const QString& name, QObject* parent = nullptr);
    UDPConfiguration(const UDPConfiguration& source, QObject* parent = nullptr);

    quint16 localPort() const { return _localPort; }
    void setLocalPort(quint16 port);
    // "address:port" per target, in target order.
    QStringList hostList() const { return _hostList; }
    QList<UDPClient> targets() const { return _targets; }

    // "host" (the local port is taken) or "host:port"; a host name is stored as the first IPv4
    // address of its lookup. An equal target already present is left alone.
    Q_INVOKABLE void addHost(const QString& host);
    Q_INVOKABLE void addHost(const QString& host, quint16 port);
    Q_INVOKABLE void removeHost(const QString& host);
    Q_INVOKABLE void removeHost(const QString& host, quint16 port);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return TypeUdp; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("UdpSettings.qml"); }
    QString settingsTitle() const override { return tr("UDP Link Settings"); }

    // The text of an IP address unchanged, else the first IPv4 address a blocking lookup of the
    // name gives; empty when there is none.
    static QString resolveHostAddress(const QString& host);

signals:
    void localPortChanged();
    void hostListChanged();

private:
    // The host text split into host and port as addHost and removeHost read it; false (with the
    // warning "Invalid host format:") when it has more than one colon or an unusable port.
    bool _splitHost(const QString& host, QString& hostPart, quint16& port) const;
    void _rebuildHostList();

    quint16 _localPort = 0;
    QList<UDPClient> _targets;
    QStringList _hostList;
};
