/*
 * Implements the part every link shares: its MAVLink channel, the signing on that channel, the
 * count of vehicles using it and the thread hop for writes. The channel comes from the link
 * manager and goes back to it, and signing is set up as soon as one is held. When the vehicle
 * count falls to zero the link starts its own closing through the subclass's disconnect().
 */
#include "LinkInterface.h"

#include "CommsSettings.h"
#include "KVXLoggingCategory.h"
#include "LinkManager.h"
#include "MAVLinkSigning.h"
#include "mavlink_wire.h"

#include <QtCore/QThread>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(LinkInterfaceLog, "kvx.comms.linkinterface")

LinkInterface::LinkInterface(const SharedLinkConfigurationPtr& config, QObject* parent)
    : QObject(parent)
    , _config(config)
{
    // Links live in shared pointers; without this the QML engine could take one for its own and
    // delete it a second time.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

LinkInterface::~LinkInterface()
{
    if (_vehicleReferenceCount != 0) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "still have vehicle references:" << _vehicleReferenceCount;
    }
    _config.reset();
}

uint8_t LinkInterface::mavlinkChannel() const
{
    if (!mavlinkChannelIsSet()) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "mavlinkChannelIsSet() == false";
    }
    return _mavlinkChannel;
}

void LinkInterface::addVehicleReference()
{
    _vehicleReferenceCount++;
}

void LinkInterface::removeVehicleReference()
{
    if (_vehicleReferenceCount == 0) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "called with no vehicle references";
        return;
    }
    // Only the step from 1 to 0 closes the link; a link that never had a vehicle stays open.
    if (--_vehicleReferenceCount == 0) {
        disconnect();
    }
}

void LinkInterface::sendBytes(const uint8_t* data, uint16_t length)
{
    // A deep copy, because a queued write runs after this call has returned and the caller may
    // have reused its buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), length);
    if (QThread::currentThread() == thread()) {
        _writeBytes(bytes);
    } else {
        // With the link as context, a write still queued when the link is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, bytes] { _writeBytes(bytes); }, Qt::QueuedConnection);
    }
}

void LinkInterface::_clearSigning()
{
    // The state a set-up with an empty key leaves: no signing record, no stream table, whatever an
    // earlier holder of the channel had set.
    MAVLinkSigning::initSigning(static_cast<mavlink_channel_t>(_mavlinkChannel), QByteArrayView(), nullptr);
}

bool LinkInterface::initMavlinkSigning()
{
    if (!mavlinkChannelIsSet()) {
        return false;
    }
    if (isSecureConnection()) {
        _clearSigning();
        return true;
    }
    const QByteArray key = CommsSettings::mavlink2SigningKey();
    if (!MAVLinkSigning::initSigning(
            static_cast<mavlink_channel_t>(_mavlinkChannel), key, MAVLinkSigning::acceptUnsignedCallback)) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "Failed To enable Signing on channel" << _mavlinkChannel;
        return false;
    }
    qCDebug(LinkInterfaceLog) << "Signing" << (key.isEmpty() ? "off" : "on") << "for channel" << _mavlinkChannel;
    return true;
}

bool LinkInterface::_allocateMavlinkChannel()
{
    // Holding a channel already counts as success, and signing is not set up again.
    if (mavlinkChannelIsSet()) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "already have" << _mavlinkChannel;
        return true;
    }
    LinkManager* const manager = LinkManager::instance();
    const uint8_t channel = manager ? manager->allocateMavlinkChannel() : invalidChannel;
    if (channel == invalidChannel) {
        qCWarning(LinkInterfaceLog) << Q_FUNC_INFO << "failed";
        return false;
    }
    _mavlinkChannel = channel;
    qCDebug(LinkInterfaceLog) << "Channel" << _mavlinkChannel << "taken";
    // A signing failure is only logged: the link works, unsigned.
    initMavlinkSigning();
    return true;
}

void LinkInterface::freeMavlinkChannel()
{
    // A second call stops here, so a channel that has since gone to another link is not freed
    // under it.
    if (!mavlinkChannelIsSet()) {
        return;
    }
    if (LinkManager* const manager = LinkManager::instance()) {
        manager->freeMavlinkChannel(_mavlinkChannel);
    }
    _mavlinkChannel = invalidChannel;
}
