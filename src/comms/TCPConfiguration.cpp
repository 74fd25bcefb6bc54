#include "TCPConfiguration.h"

#include <QtCore/QSettings>

TCPConfiguration::TCPConfiguration(const QString& name, QObject* parent)
    : LinkConfiguration(name, parent)
{
}

TCPConfiguration::TCPConfiguration(const TCPConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
    , _address(source.host())
    , _port(source._port)
{
}

void TCPConfiguration::setHost(const QString& host)
{
    if (host == this->host()) {
        return;
    }
    _address = QHostAddress(host);
    emit hostChanged();
}

void TCPConfiguration::setPort(quint16 port)
{
    if (port != _port) {
        _port = port;
        emit portChanged();
    }
}

void TCPConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    if (const auto* tcpSource = qobject_cast<const TCPConfiguration*>(source)) {
        setHost(tcpSource->host());
        setPort(tcpSource->port());
    }
}

void TCPConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    setHost(settings.value(root + QStringLiteral("/host"), host()).toString());
    bool ok = false;
    const uint port = settings.value(root + QStringLiteral("/port"), _port).toUInt(&ok);
    if (ok && port <= 65535) {
        setPort(quint16(port));
    }
}

void TCPConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    settings.setValue(root + QStringLiteral("/host"), host());
    settings.setValue(root + QStringLiteral("/port"), uint(_port));
}
