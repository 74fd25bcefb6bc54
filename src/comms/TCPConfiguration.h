#pragma once

// The persisted description of a TCP link: the server's address (address text only, no host
// names) and port, 5760 by default.
//
// Threading: GUI thread only.

#include "LinkConfiguration.h"

#include <QtNetwork/QHostAddress>

class TCPConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(quint16 port READ port WRITE setPort NOTIFY portChanged)

public:
    explicit TCPConfiguration(const QString& name, QObject* parent = nullptr);
    TCPConfiguration(const TCPConfiguration& source, QObject* parent = nullptr);

    // The address as text; empty for none. A text that is not an IPv4 or IPv6 address leaves none.
    QString host() const { return _address.isNull() ? QString() : _address.toString(); }
    void setHost(const QString& host);
    QHostAddress address() const { return _address; }
    quint16 port() const { return _port; }
    void setPort(quint16 port);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return TypeTcp; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("TcpSettings.qml"); }
    QString settingsTitle() const override { return tr("TCP Link Settings"); }

    static constexpr quint16 defaultPort = 5760;

signals:
    void hostChanged();
    void portChanged();

private:
    QHostAddress _address;
    quint16 _port = defaultPort;
};
