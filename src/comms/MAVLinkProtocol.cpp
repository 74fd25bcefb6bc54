#include "MAVLinkProtocol.h"

#include "CommsSettings.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "KVXTemporaryFile.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MAVLinkMessageMetaType.h"
#include "VehicleCountSource.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"
#include "msgs/setup_signing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(MAVLinkProtocolLog, "kvx.comms.mavlinkprotocol")

MAVLinkProtocol* MAVLinkProtocol::instance()
{
    return KVXProcessWide<MAVLinkProtocol>::instance();
}

MAVLinkProtocol::MAVLinkProtocol(QObject* parent)
    : QObject(parent)
    , _tempLogFile(new KVXTemporaryFile(
          QStringLiteral("%2.%3").arg(QLatin1String(tempLogFileTemplate), QLatin1String(tempLogFileExtension)), this))
    , _logFlushTimer(new QTimer(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _logFlushTimer->setInterval(logFlushIntervalMsecs);
    connect(_logFlushTimer, &QTimer::timeout, this, &MAVLinkProtocol::_flushLogFile);
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
    // Until init() no sender has been heard: nothing counts as lost.
    for (auto& row : _firstMessage) {
        row.fill(true);
    }
}

MAVLinkProtocol::~MAVLinkProtocol()
{
    _saveSettings();
    // A non-empty recording stays in the temporary directory; the next start recovers it.
    if (_tempLogFile->isOpen()) {
        _closeLogFile();
    }
}

void MAVLinkProtocol::init()
{
    if (_initialized) {
        return;
    }
    for (auto& row : _firstMessage) {
        row.fill(true);
    }
    if (VehicleCountSource* const source = VehicleCountSource::installed()) {
        connect(source, &VehicleCountSource::liveVehicleRemoved, this, &MAVLinkProtocol::_vehicleCountChanged);
    }

    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    enableVersionCheck(settings.value(QLatin1String(versionCheckEnabledKey), _versionCheckEnabled).toBool());
    bool ok = false;
    const uint storedId = settings.value(QLatin1String(systemIdKey), _systemId).toUInt(&ok);
    if (ok && storedId >= 1 && storedId <= 255 && int(storedId) != _systemId) {
        _systemId = int(storedId);
        emit systemIdChanged(_systemId);
    }
    settings.endGroup();
    _initialized = true;
}

void MAVLinkProtocol::_saveSettings() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    settings.setValue(QLatin1String(versionCheckEnabledKey), _versionCheckEnabled);
    settings.setValue(QLatin1String(systemIdKey), _systemId);
    settings.endGroup();
}

// A change is written at once: a run that ends without its tear-down must not lose it.
void MAVLinkProtocol::setSystemId(int id)
{
    if (id != _systemId) {
        _systemId = id;
        _saveSettings();
        emit systemIdChanged(_systemId);
    }
}

void MAVLinkProtocol::enableVersionCheck(bool enabled)
{
    if (enabled != _versionCheckEnabled) {
        _versionCheckEnabled = enabled;
        if (_initialized) {
            _saveSettings();
        }
        emit versionCheckChanged(_versionCheckEnabled);
    }
}

void MAVLinkProtocol::setProtocolVersion(int version)
{
    if (LinkManager* const manager = LinkManager::instance()) {
        for (const SharedLinkInterfacePtr& link : manager->links()) {
            if (!link->mavlinkChannelIsSet()) {
                continue;
            }
            mavlink_status_t* const status = mavlink_get_channel_status(link->mavlinkChannel());
            if (version < 200) {
                status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
            } else {
                status->flags &= uint8_t(~MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
            }
        }
    }
    _currentVersion = version;
}

void MAVLinkProtocol::resetMetadataForLink(LinkInterface* link)
{
    if (!link) {
        return;
    }
    if (link->mavlinkChannelIsSet()) {
        const uint8_t channel = link->mavlinkChannel();
        _totalReceiveCounter[channel] = 0;
        _totalLossCounter[channel] = 0;
        _runningLossPercent[channel] = 0;
    }
    link->setDecodedFirstMavlinkPacket(false);
}

void MAVLinkProtocol::receiveBytes(LinkInterface* link, const QByteArray& data)
{
    LinkManager* const manager = LinkManager::instance();
    if (!manager) {
        return;
    }
    // Keeps the link alive while its bytes are handled, even if a handler drops it.
    const SharedLinkInterfacePtr sharedLink = manager->sharedPointerForLink(link);
    if (!sharedLink || !link->mavlinkChannelIsSet()) {
        return;
    }
    // Read once for all the messages of these bytes: they arrived together, and the clock and
    // the settings cost more per message than the parse does.
    // The support copy is the operator's "Connect" on the support page and depends on that alone,
    // not on the forwarding setting.
    const ReceivedBytes received { manager, link, data.constData(), link->mavlinkChannel(),
        quint64(QDateTime::currentMSecsSinceEpoch()) * 1000, CommsSettings::forwardMavlink(),
        manager->mavlinkSupportForwardingEnabled() };

    // Frames that came whole in these bytes are taken whole, the rest byte by byte; everything a
    // message brings is done out of line. A handler that closed the link stops the parse: the rest
    // of its bytes are not ours to handle any more.
    mavlink_message_t message;
    mavlink_channel_parser_t* const parser = &mavlink_channel_parsers[received.channel];
    const auto* const begin = reinterpret_cast<const uint8_t*>(received.begin);
    mavlink_parse_bytes(parser, begin, begin + data.size(), &message,
        [this, &received](const mavlink_message_t& good, const uint8_t* frameEnd) {
            return _handleMessage(received, reinterpret_cast<const char*>(frameEnd), good);
        });
}

bool MAVLinkProtocol::_handleMessage(
    const ReceivedBytes& received, const char* frameEnd, const mavlink_message_t& message)
{
    LinkInterface* const link = received.link;
    const uint8_t channel = received.channel;
    if (!link->decodedFirstMavlinkPacket()) {
        link->setDecodedFirstMavlinkPacket(true);
        const mavlink_status_t* const channelStatus = mavlink_get_channel_status(channel);
        const bool heardMavlink2 = !(channelStatus->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1);
        const bool sendingMavlink1 = channelStatus->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        if (heardMavlink2 && sendingMavlink1) {
            qCDebug(MAVLinkProtocolLog) << "MAVLink 2 heard: switching every link to MAVLink 2";
            setProtocolVersion(200);
        }
    }

    _updateStatistics(channel, message);
    if ((received.forwarding || received.supportForwarding) && message.msgid != MAVLINK_MSG_ID_SETUP_SIGNING) {
        _forward(received, message);
    }
    _logMessage(message, received.usecs, received.begin, frameEnd);
    _handleHeartbeats(link, message);

    if (_totalReceiveCounter[channel] % statusMessageInterval == 0) {
        const uint64_t count = _totalReceiveCounter[channel];
        const uint64_t lost = _totalLossCounter[channel];
        emit mavlinkMessageStatus(message.sysid, count + lost, count, lost, _runningLossPercent[channel]);
    }

    emit messageReceived(link, message);

    return received.manager->containsLink(link);
}

void MAVLinkProtocol::_updateStatistics(uint8_t channel, const mavlink_message_t& message)
{
    _totalReceiveCounter[channel]++;
    bool& first = _firstMessage[message.sysid][message.compid];
    uint8_t& last = _lastIndex[message.sysid][message.compid];
    if (first) {
        first = false;
    } else {
        const uint8_t expected = uint8_t(last + 1);
        if (message.seq != expected) {
            // Out-of-order and repeated frames count as large losses: the counter is modulo 256.
            _totalLossCounter[channel] += uint8_t(message.seq - expected);
        }
    }
    last = message.seq;

    const uint64_t lost = _totalLossCounter[channel];
    float& running = _runningLossPercent[channel];
    if (lost == 0) {
        // The same value as below, whose first term is then 0, without the division that costs
        // more than the rest of the accounting; a link that loses nothing takes this path only.
        if (running != 0.0f) {
            running = float(double(running) * 0.5);
        }
        return;
    }
    const double loss = double(lost);
    const double received = double(_totalReceiveCounter[channel]);
    running = float((loss / (loss + received)) * 100.0 * 0.5 + double(running) * 0.5);
}

void MAVLinkProtocol::_forward(const ReceivedBytes& received, const mavlink_message_t& message)
{
    LinkManager* const manager = received.manager;
    const SharedLinkInterfacePtr forwardingLink
        = received.forwarding ? manager->mavlinkForwardingLink() : SharedLinkInterfacePtr();
    const SharedLinkInterfacePtr supportLink
        = received.supportForwarding ? manager->mavlinkForwardingSupportLink() : SharedLinkInterfacePtr();
    if (!forwardingLink && !supportLink) {
        return;
    }
    // As received: same sequence number, ids, checksum and signature.
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
    if (forwardingLink) {
        forwardingLink->sendBytes(buffer, length);
    }
    if (supportLink) {
        supportLink->sendBytes(buffer, length);
    }
}

void MAVLinkProtocol::_handleHeartbeats(LinkInterface* link, const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT: {
        _startLogging();
        mavlink_heartbeat_t heartbeat;
        mavlink_decode_heartbeat(&message, &heartbeat);
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, heartbeat.autopilot, heartbeat.type);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY:
        _startLogging();
        // The message carries neither autopilot nor vehicle type.
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, 0, 0);
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        _startLogging();
        mavlink_high_latency2_t highLatency2;
        mavlink_decode_high_latency2(&message, &highLatency2);
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, highLatency2.autopilot, highLatency2.type);
        break;
    }
    default:
        break;
    }
}

void MAVLinkProtocol::_vehicleCountChanged()
{
    if (VehicleCountSource::liveVehicleCount() == 0) {
        _stopLogging();
    }
}
