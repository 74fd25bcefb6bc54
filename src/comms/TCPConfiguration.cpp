/*
 * Keeps the server address and port of a TCP link and carries them between the editor, copies and
 * stored settings. Loading and copying go through setHost and setPort, so listeners hear of new
 * values as they do after an edit; the copy constructor fills the fields directly and signals
 * nothing.
 */
#include "TCPConfiguration.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QSettings>

KVX_DECLARE_LOGGING_CATEGORY(TCPLinkLog)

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
    // The test compares text with the address's own spelling: with ::1 stored, 0:0:0:0:0:0:0:1
    // counts as different and is signalled, though it is the same address.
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
    // Read with the editor's rule: a port outside 1 to 65535, or not a number, keeps the current one.
    bool ok = false;
    const QVariant stored = settings.value(root + QStringLiteral("/port"), _port);
    const uint port = stored.toUInt(&ok);
    // The range is tested on the full uint, before the narrowing: 70000 would otherwise become
    // port 4464. A missing key yields the current port.
    if (ok && port >= 1 && port <= 65535) {
        setPort(quint16(port));
    } else {
        qCWarning(TCPLinkLog) << "Link Configuration" << root << "has an invalid port:" << stored << "- keeping"
                              << _port;
    }
}

void TCPConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    settings.setValue(root + QStringLiteral("/host"), host());
    settings.setValue(root + QStringLiteral("/port"), uint(_port));
}
