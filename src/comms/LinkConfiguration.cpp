#include "LinkConfiguration.h"

#include "BluetoothConfiguration.h"
#include "LinkFactory.h"
#include "LinkInterface.h"
#include "LogReplayConfiguration.h"
#include "SerialConfiguration.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"

namespace {

// Null when the source is of another class that reports the same type.
template <class Config> LinkConfiguration* copyOf(const LinkConfiguration* source)
{
    const auto* typed = qobject_cast<const Config*>(source);
    return typed ? new Config(*typed) : nullptr;
}

} // namespace

LinkConfiguration::LinkConfiguration(const QString& name, QObject* parent)
    : QObject(parent)
    , _name(name)
{
}

LinkConfiguration::LinkConfiguration(const LinkConfiguration& source, QObject* parent)
    : QObject(parent)
    , _name(source._name)
    , _dynamic(source._dynamic)
    , _autoConnect(source._autoConnect)
    , _highLatency(source._highLatency)
{
    // Through setLink, so the copy also learns when the link goes down.
    setLink(source._link.lock());
}

LinkConfiguration::~LinkConfiguration() = default;

void LinkConfiguration::setName(const QString& name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged(_name);
    }
}

LinkInterface* LinkConfiguration::link() const
{
    return _link.lock().get();
}

void LinkConfiguration::setLink(const SharedLinkInterfacePtr& link)
{
    if (link == _link.lock()) {
        return;
    }
    QObject::disconnect(_linkDisconnectedConnection);
    QObject::disconnect(_linkDestroyedConnection);
    _link = link;
    emit linkChanged();
    if (link) {
        // Queued: QML bound to "link" reads it again once the link object has been dropped.
        _linkDisconnectedConnection = connect(
            link.get(), &LinkInterface::disconnected, this, &LinkConfiguration::linkChanged, Qt::QueuedConnection);
        // Vehicles may hold a disconnected link a while longer; its end is the last change.
        _linkDestroyedConnection
            = connect(link.get(), &QObject::destroyed, this, &LinkConfiguration::linkChanged, Qt::QueuedConnection);
    }
}

void LinkConfiguration::setDynamic(bool dynamic)
{
    if (dynamic != _dynamic) {
        _dynamic = dynamic;
        emit dynamicChanged();
    }
}

void LinkConfiguration::setAutoConnect(bool autoConnect)
{
    if (autoConnect != _autoConnect) {
        _autoConnect = autoConnect;
        emit autoConnectChanged();
    }
}

void LinkConfiguration::setHighLatency(bool highLatency)
{
    if (highLatency != _highLatency) {
        _highLatency = highLatency;
        emit highLatencyChanged();
    }
}

void LinkConfiguration::copyFrom(const LinkConfiguration* source)
{
    if (!source) {
        return;
    }
    setLink(source->_link.lock());
    setName(source->name());
    setDynamic(source->isDynamic());
    setAutoConnect(source->isAutoConnect());
    setHighLatency(source->isHighLatency());
}

LinkConfiguration* LinkConfiguration::createSettings(int type, const QString& name)
{
    if (LinkFactory* const factory = LinkFactory::installed()) {
        if (LinkConfiguration* const config = factory->createConfiguration(type, name)) {
            return config;
        }
    }
    // The serial, UDP, TCP, Bluetooth and log replay configurations are made here by type.
    switch (type) {
    case TypeSerial:
        return new SerialConfiguration(name);
    case TypeUdp:
        return new UDPConfiguration(name);
    case TypeTcp:
        return new TCPConfiguration(name);
    case TypeBluetooth:
        return new BluetoothConfiguration(name);
    case TypeLogReplay:
        return new LogReplayConfiguration(name);
    default:
        return nullptr;
    }
}

LinkConfiguration* LinkConfiguration::duplicateSettings(const LinkConfiguration* source)
{
    if (!source) {
        return nullptr;
    }
    if (LinkFactory* const factory = LinkFactory::installed()) {
        if (LinkConfiguration* const config = factory->duplicateConfiguration(*source)) {
            return config;
        }
    }
    // The built-in kinds are copied here with their own copy constructors.
    switch (source->type()) {
    case TypeSerial:
        return copyOf<SerialConfiguration>(source);
    case TypeUdp:
        return copyOf<UDPConfiguration>(source);
    case TypeTcp:
        return copyOf<TCPConfiguration>(source);
    case TypeBluetooth:
        return copyOf<BluetoothConfiguration>(source);
    case TypeLogReplay:
        return copyOf<LogReplayConfiguration>(source);
    default:
        return nullptr;
    }
}
