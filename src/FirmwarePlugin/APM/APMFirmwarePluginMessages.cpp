// APMFirmwarePlugin: the corrections of ArduPilot's MAVLink habits, on the way in (integer parameter
// values sent as converted floats, RSSI on a 0-254 scale, calibration prompts sent as warnings, the
// "Frame:" text, the telemetry watch) and on the way out (PARAM_SET values in ArduPilot's float
// form).
//
// Incoming messages are re-encoded on a channel of their own that no link uses, keeping the
// vehicle's system and component ids and sequence number: a link's channel would hand them the
// ground station's outgoing sequence numbers and signing timestamps. Outgoing PARAM_SET messages
// are finished again in place with their own header, so they take no second sequence number.

#include "APMFirmwarePlugin.h"
#include "APMFirmwarePluginInstanceData.h"
#include "KVXLoggingCategory.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "Vehicle.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/battery_status.h"
#include "msgs/heartbeat.h"
#include "msgs/home_position.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"
#include "msgs/rc_channels.h"
#include "msgs/rc_channels_raw.h"
#include "msgs/statustext.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

KVX_DECLARE_LOGGING_CATEGORY(APMFirmwarePluginLog)

namespace {

constexpr int componentUdpBridge = MAV_COMP_ID_UDP_BRIDGE; // never ArduPilot code
constexpr uint8_t noChannel = 255;

// Process-wide, shared by every ArduPilot plugin: allocated once, kept for the run.
QMutex gReencodeChannelAllocationMutex;
QMutex gReencodeMutex;
uint8_t gReencodeChannel = noChannel;

uint8_t reencodeChannel(LinkManager* manager)
{
    QMutexLocker lock(&gReencodeChannelAllocationMutex);
    if (gReencodeChannel == noChannel) {
        if (manager) {
            gReencodeChannel = manager->allocateMavlinkChannel();
        }
    }
    return gReencodeChannel;
}

// Runs encode on the re-encode channel with the message's own sequence number; false (message left
// alone) when no channel could be had.
// links: where the channel is allocated the first time.
template <typename Encode> bool reencode(LinkManager* links, mavlink_message_t* message, Encode encode)
{
    const uint8_t channel = reencodeChannel(links);
    if (channel == noChannel) {
        return false;
    }
    QMutexLocker lock(&gReencodeMutex);
    mavlink_status_t* const status = mavlink_get_channel_status(channel);
    if (!status) {
        return false;
    }
    status->current_tx_seq = message->seq;
    encode(message->sysid, message->compid, channel);
    return true;
}

// A float from the vehicle as an integer; values no integer holds (NaN, infinities, beyond 64 bits)
// become 0 rather than undefined behaviour.
int64_t toInteger(float value)
{
    constexpr double limit = 9.2e18;
    if (!std::isfinite(value) || std::abs(double(value)) >= limit) {
        return 0;
    }
    return int64_t(value);
}

void warnUnsupportedType(int type)
{
    qCCritical(APMFirmwarePluginLog) << "Invalid/Unsupported data type used in parameter:" << type;
}

// Integer parameter types travel bit for bit in the 4-byte value field (the parameter union).
float unionFromArduPilotFloat(float value, int type, bool& changed)
{
    uint8_t bytes[4] = { 0, 0, 0, 0 };
    changed = true;
    switch (type) {
    case MAV_PARAM_TYPE_UINT8:
    case MAV_PARAM_TYPE_INT8:
        bytes[0] = uint8_t(toInteger(value));
        break;
    case MAV_PARAM_TYPE_UINT16:
    case MAV_PARAM_TYPE_INT16: {
        const uint16_t low = uint16_t(toInteger(value));
        std::memcpy(bytes, &low, 2);
        break;
    }
    case MAV_PARAM_TYPE_UINT32:
    case MAV_PARAM_TYPE_INT32: {
        const uint32_t low = uint32_t(toInteger(value));
        std::memcpy(bytes, &low, 4);
        break;
    }
    case MAV_PARAM_TYPE_REAL32:
        changed = false;
        return value;
    default:
        warnUnsupportedType(type);
        changed = false;
        return value;
    }
    float result = 0;
    std::memcpy(&result, bytes, 4);
    return result;
}

float arduPilotFloatFromUnion(float value, int type, bool& changed)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    changed = true;
    switch (type) {
    case MAV_PARAM_TYPE_UINT8:
        return float(bytes[0]);
    case MAV_PARAM_TYPE_INT8:
        return float(int8_t(bytes[0]));
    case MAV_PARAM_TYPE_UINT16: {
        uint16_t v;
        std::memcpy(&v, bytes, 2);
        return float(v);
    }
    case MAV_PARAM_TYPE_INT16: {
        int16_t v;
        std::memcpy(&v, bytes, 2);
        return float(v);
    }
    case MAV_PARAM_TYPE_UINT32: {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return float(v);
    }
    case MAV_PARAM_TYPE_INT32: {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        return float(v);
    }
    case MAV_PARAM_TYPE_REAL32:
        changed = false;
        return value;
    default:
        warnUnsupportedType(type);
        changed = false;
        return value;
    }
}

bool coaxialFrameName(const QString& frame)
{
    static const QStringList coaxial
        = { QStringLiteral("Y6"), QStringLiteral("OCTA_QUAD"), QStringLiteral("COAX"), QStringLiteral("QUAD/PLUS") };
    return coaxial.contains(frame);
}

} // namespace

bool APMFirmwarePlugin::isArduPilotComponent(int systemId, int componentId) const
{
    QMutexLocker lock(&_componentsMutex);
    const auto system = _ardupilotComponents.constFind(systemId);
    return system != _ardupilotComponents.constEnd() && system->value(componentId, false);
}

bool APMFirmwarePlugin::filterIncomingMessage(Vehicle* vehicle, mavlink_message_t* message)
{
    APMFirmwarePluginInstanceData* const data = instanceData(vehicle);
    switch (message->msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT:
        _handleIncomingHeartbeat(vehicle, *message);
        break;
    case MAVLINK_MSG_ID_BATTERY_STATUS:
    case MAVLINK_MSG_ID_HOME_POSITION:
        if (data) {
            if (message->msgid == MAVLINK_MSG_ID_BATTERY_STATUS) {
                data->batteryStatusSeen.start();
                data->batteryStatusHeard = true;
            } else {
                data->homePositionSeen.start();
                data->homePositionHeard = true;
            }
            break;
        }
        [[fallthrough]];
    default:
        if (!isArduPilotComponent(vehicle->id(), message->compid)) {
            break;
        }
        switch (message->msgid) {
        case MAVLINK_MSG_ID_PARAM_VALUE:
            _handleIncomingParamValue(vehicle, message);
            break;
        case MAVLINK_MSG_ID_RC_CHANNELS_RAW:
            _handleRCChannelsRaw(vehicle, message);
            break;
        case MAVLINK_MSG_ID_RC_CHANNELS:
            _handleRCChannels(vehicle, message);
            break;
        case MAVLINK_MSG_ID_STATUSTEXT:
            _handleStatusText(vehicle, message);
            return true;
        default:
            break;
        }
        break;
    }

    if (data && data->telemetryWatched) {
        const qint64 silence = telemetrySilenceMsecs();
        const bool batterySilent = data->batteryStatusSeen.elapsed() > silence;
        const bool homeSilent = data->homePositionSeen.elapsed() > silence;
        if (batterySilent || homeSilent) {
            // A stream that flowed since the last request and then stopped is always asked for again;
            // the bound holds for streams that never came (no battery monitor, no home yet), even
            // while the other one flows.
            if ((batterySilent && data->batteryStatusHeard) || (homeSilent && data->homePositionHeard)) {
                data->streamReRequests = 0;
            }
            if (data->streamReRequests < APMFirmwarePluginInstanceData::maxStreamReRequests) {
                data->streamReRequests++;
                initTelemetryStreams(vehicle);
            }
        }
    }
    return true;
}

void APMFirmwarePlugin::_handleIncomingHeartbeat(Vehicle* vehicle, const mavlink_message_t& message)
{
    mavlink_heartbeat_t heartbeat {};
    mavlink_decode_heartbeat(&message, &heartbeat);
    if (message.compid == MAV_COMP_ID_AUTOPILOT1) {
        const bool armed = heartbeat.base_mode & MAV_MODE_FLAG_SAFETY_ARMED;
        const bool active = heartbeat.system_status == MAV_STATE_ACTIVE || heartbeat.system_status == MAV_STATE_CRITICAL
            || heartbeat.system_status == MAV_STATE_EMERGENCY;
        vehicle->setFlying(armed && active);
    }
    QMutexLocker lock(&_componentsMutex);
    QMap<int, bool>& components = _ardupilotComponents[message.sysid];
    components[message.compid] = heartbeat.autopilot == MAV_AUTOPILOT_ARDUPILOTMEGA;
    components[componentUdpBridge] = false;
}

void APMFirmwarePlugin::_handleIncomingParamValue(Vehicle* vehicle, mavlink_message_t* message)
{
    mavlink_param_value_t paramValue {};
    mavlink_decode_param_value(message, &paramValue);
    bool changed = false;
    paramValue.param_value = unionFromArduPilotFloat(paramValue.param_value, paramValue.param_type, changed);
    if (!changed) {
        return;
    }
    reencode(vehicle->services().linkManager(), message,
        [message, &paramValue](uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_encode_param_value(systemId, componentId, channel, message, &paramValue);
        });
}

void APMFirmwarePlugin::_handleRCChannelsRaw(Vehicle* vehicle, mavlink_message_t* message)
{
    mavlink_rc_channels_raw_t channels {};
    mavlink_decode_rc_channels_raw(message, &channels);
    // 255 is the top of ArduPilot's scale here, not "unknown".
    if (channels.rssi != 0) {
        channels.rssi = uint8_t(double(channels.rssi) / 255.0 * 100.0);
    }
    reencode(vehicle->services().linkManager(), message,
        [message, &channels](uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_encode_rc_channels_raw(systemId, componentId, channel, message, &channels);
        });
}

void APMFirmwarePlugin::_handleRCChannels(Vehicle* vehicle, mavlink_message_t* message)
{
    mavlink_rc_channels_t channels {};
    mavlink_decode_rc_channels(message, &channels);
    // 0 and 255 (unknown) stay as they are.
    if (channels.rssi != 0 && channels.rssi != 255) {
        channels.rssi = uint8_t(double(channels.rssi) / 254.0 * 100.0);
    }
    reencode(vehicle->services().linkManager(), message,
        [message, &channels](uint8_t systemId, uint8_t componentId, uint8_t channel) {
            mavlink_encode_rc_channels(systemId, componentId, channel, message, &channels);
        });
}

void APMFirmwarePlugin::_handleStatusText(Vehicle* vehicle, mavlink_message_t* message)
{
    mavlink_statustext_t statusText {};
    mavlink_decode_statustext(message, &statusText);
    // Not always terminated when all 50 characters are used.
    const QString text
        = QString::fromUtf8(statusText.text, int(strnlen(statusText.text, MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN)));

    if (text.contains(QLatin1String("Place vehicle")) || text.contains(QLatin1String("Calibration successful"))) {
        // Calibration prompts come as warnings; shown as such they would alarm for nothing.
        statusText.severity = MAV_SEVERITY_INFO;
        reencode(vehicle->services().linkManager(), message,
            [message, &statusText](uint8_t systemId, uint8_t componentId, uint8_t channel) {
                mavlink_encode_statustext(systemId, componentId, channel, message, &statusText);
            });
        return;
    }

    static const QRegularExpression framePattern(QStringLiteral("^Frame: (\\S*)"));
    const QRegularExpressionMatch match = framePattern.match(text);
    if (match.hasMatch()) {
        if (APMFirmwarePluginInstanceData* const data = instanceData(vehicle)) {
            data->coaxialFrame = coaxialFrameName(match.captured(1));
        }
    }
}

void APMFirmwarePlugin::adjustOutgoingMessage(Vehicle*, LinkInterface* link, mavlink_message_t* message)
{
    if (message->msgid == MAVLINK_MSG_ID_PARAM_SET) {
        _adjustOutgoingParamSet(link, message);
    }
}

void APMFirmwarePlugin::_adjustOutgoingParamSet(LinkInterface* link, mavlink_message_t* message)
{
    mavlink_param_set_t paramSet {};
    mavlink_decode_param_set(message, &paramSet);
    if (!isArduPilotComponent(paramSet.target_system, paramSet.target_component)) {
        return;
    }
    bool changed = false;
    const float value = arduPilotFloatFromUnion(paramSet.param_value, paramSet.param_type, changed);
    if (!changed) {
        return;
    }
    QMutexLocker lock(&_outgoingAdjustMutex);
    uint8_t* const payload = reinterpret_cast<uint8_t*>(message->payload64);
    // Bytes past a trimmed length hold the old checksum; the message reads them as zero.
    std::fill(payload + message->len, payload + MAVLINK_MSG_ID_PARAM_SET_LEN, uint8_t(0));
    std::memcpy(payload + offsetof(mavlink_param_set_t, param_value), &value, sizeof(value));
    const mavlink_status_t* const status = link ? mavlink_get_channel_status(link->mavlinkChannel()) : nullptr;
    mavlink_refinish_frame(
        message, status, MAVLINK_MSG_ID_PARAM_SET_MIN_LEN, MAVLINK_MSG_ID_PARAM_SET_LEN, MAVLINK_MSG_ID_PARAM_SET_CRC);
}
