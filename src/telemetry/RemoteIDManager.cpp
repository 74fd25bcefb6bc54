/*
 * Tracks the transmitter through its arm status and, while that keeps arriving, broadcasts the
 * operator's data through the vehicle. Each accepted arm status restarts a silence timer. The
 * first one after silence also starts the send timer, whose every tick reads the settings afresh
 * and packs the messages, and the silence timeout stops it again. The tick shares a few flags with
 * the rest: the cached basic ID check, the operator ID verdict, the emergency state and the
 * position verdict. A new EU operator ID goes through checkOperatorID() before it is stored, and
 * setOperatorID() then takes over the result.
 */
#include "RemoteIDManager.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "RemoteIDSettings.h"
#include "msgs/open_drone_id_arm_status.h"
#include "msgs/open_drone_id_basic_id.h"
#include "msgs/open_drone_id_operator_id.h"
#include "msgs/open_drone_id_self_id.h"
#include "msgs/open_drone_id_system.h"

#include <cmath>
#include <cstring>

KVX_LOGGING_CATEGORY(RemoteIDManagerLog, "RemoteIDManagerLog")

namespace {

const std::array<quint8, RemoteIDManager::transmitterIdLength> transmitterIdBuffer {};

constexpr int componentAutopilot = 1;
constexpr int componentOdidFirst = 236; // MAV_COMP_ID_ODID_TXRX_1 … _3
constexpr int componentOdidLast = 238;
constexpr uint8_t armStatusGoodToArm = 0;
constexpr uint8_t armStatusFailure = 1;
constexpr int regionFAA = 0;
constexpr int regionEU = 1;
constexpr int locationFixed = 2;
constexpr uint8_t descriptionEmergency = 1;
const QString missingBasicIdText = QStringLiteral("missing basic_id message");
const QString checksumAlphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");

// Cut or zero-padded to the field's size.
template <size_t N> void copyText(const QByteArray& text, char (&field)[N])
{
    // Clearing first pads short text with zeros. Text of N bytes or more fills the field with no
    // terminator: 30 bytes into a 23-byte field leaves the first 23, so readers must go by the
    // field's size.
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<size_t>(N, size_t(text.size())));
}

} // namespace

RemoteIDManager::RemoteIDManager(TelemetryServiceVehicle& vehicle, RemoteIDSettings* settings, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _settings(settings)
    , _targetSystem(vehicle.vehicleId())
{
    // Single shot, because _onArmStatus() restarts it with every accepted status; it fires once
    // when the transmitter falls silent.
    _odidTimeoutTimer.setSingleShot(true);
    _odidTimeoutTimer.setInterval(timeoutMsecs);
    _sendTimer.setInterval(sendIntervalMsecs);
    connect(&_odidTimeoutTimer, &QTimer::timeout, this, &RemoteIDManager::_odidTimeout);
    connect(&_sendTimer, &QTimer::timeout, this, &RemoteIDManager::_sendMessages);
    connect(&_vehicle, &TelemetryServiceVehicle::gcsPositionInfoUpdated, this,
        &RemoteIDManager::_updateLastGCSPositionInfo);
    // Returning true passes the message on, so later consumers still see the arm status.
    _vehicle.addMessageFilter(MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS, this, [this](const mavlink_message_t& message) {
        mavlinkMessageReceived(message);
        return true;
    });
    // Without settings the arm status is still tracked, since the connections above are already
    // made; what follows needs the facts.
    if (!_settings) {
        return;
    }
    for (Fact* const fact : { _settings->basicID(), _settings->basicIDType(), _settings->basicIDUaType() }) {
        connect(fact, &Fact::rawValueChanged, this, &RemoteIDManager::_checkGCSBasicID);
    }
    // Takes up the verdict stored with the settings, so a valid operator ID can be sent without
    // another call to setOperatorID().
    if (_settings->operatorIDValid()->rawValue().toBool()) {
        _operatorIDGood = true;
        emit operatorIDGoodChanged();
    }
}

const std::array<quint8, RemoteIDManager::transmitterIdLength>& RemoteIDManager::transmitterId()
{
    return transmitterIdBuffer;
}

void RemoteIDManager::setTiming(int sendMsecs, int timeoutMsecs)
{
    // Changes the intervals only; starting the timers is left to _onArmStatus().
    _sendTimer.setInterval(sendMsecs);
    _odidTimeoutTimer.setInterval(timeoutMsecs);
}

void RemoteIDManager::mavlinkMessageReceived(const mavlink_message_t& message)
{
    // The filter set in the constructor already selects this id; the test serves direct callers,
    // who may pass any message.
    if (message.msgid == MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS) {
        _onArmStatus(message);
    }
}

void RemoteIDManager::_onArmStatus(const mavlink_message_t& message)
{
    // Accepts components 236 to 238 and the autopilot itself (1), and only from this vehicle's
    // system. Anything else must not count as a sign of life from the transmitter.
    const bool transmitter = message.compid >= componentOdidFirst && message.compid <= componentOdidLast;
    if ((!transmitter && message.compid != componentAutopilot) || message.sysid != _vehicle.vehicleId()) {
        return;
    }
    // Latches: once a transmitter was seen, a later timeout clears _commsGood but leaves this set.
    if (!_available) {
        _available = true;
        emit availableChanged();
    }
    _targetSystem = message.sysid;
    if (!_commsGood) {
        _commsGood = true;
        _sendTimer.start();
        // Values already in the settings at construction raise no change signal, so the basic ID
        // is checked here before the first send tick.
        _checkGCSBasicID();
        emit commsGoodChanged();
    }
    // Restarted before the status is decoded, so a failure or an unknown status also keeps
    // communication alive.
    _odidTimeoutTimer.start();

    mavlink_open_drone_id_arm_status_t armStatus {};
    mavlink_decode_open_drone_id_arm_status(&message, &armStatus);
    if (armStatus.status == armStatusGoodToArm) {
        if (_armStatusGood) {
            return;
        }
        // A transmitter that is good to arm has its basic ID, which withdraws an earlier "missing
        // basic_id message" failure.
        if (!_basicIDGood) {
            _basicIDGood = true;
            emit basicIDGoodChanged();
        }
        _armStatusGood = true;
        emit armStatusGoodChanged();
    } else if (armStatus.status == armStatusFailure) {
        _armStatusGood = false;
        // The error field has no terminator when the text fills it, so strnlen bounds the length.
        // The text stays after the status turns good again.
        _armStatusError
            = QString::fromLocal8Bit(armStatus.error, qsizetype(strnlen(armStatus.error, sizeof(armStatus.error))));
        if (_armStatusError == missingBasicIdText) {
            _basicIDGood = false;
            emit basicIDGoodChanged();
        }
        // Emitted for every failure report, even when neither the state nor the text changed.
        emit armStatusGoodChanged();
        emit armStatusErrorChanged();
    } else if (_warnings.allow(QStringLiteral("status"))) {
        qCWarning(RemoteIDManagerLog) << "Unknown Open Drone ID arm status ignored:" << armStatus.status;
    }
}

void RemoteIDManager::_odidTimeout()
{
    // _armStatusGood and the error text keep their last values; the next accepted arm status
    // starts sending again.
    _commsGood = false;
    _sendTimer.stop();
    emit commsGoodChanged();
}

void RemoteIDManager::_checkGCSBasicID()
{
    if (!_settings) {
        return;
    }
    // All three facts must be set: a non-empty ID and both types not negative, so type 0 counts as
    // configured. _sendMessages() reads the cached result on each tick.
    _basicIDConfigured = !_settings->basicID()->rawValue().toString().isEmpty()
        && _settings->basicIDType()->rawValue().toInt() >= 0 && _settings->basicIDUaType()->rawValue().toInt() >= 0;
}

void RemoteIDManager::_updateLastGCSPositionInfo(const QGeoPositionInfo& update)
{
    // An invalid update leaves the old time in place, which then ages past gcsPositionMaxAgeMsecs
    // and makes the position not good.
    if (update.isValid()) {
        _lastGCSPositionTime = update.timestamp().toUTC();
    }
}

void RemoteIDManager::_sendMessages()
{
    if (!_settings) {
        return;
    }
    // SYSTEM goes out on every tick, whatever the position is worth; the other messages depend on
    // their settings and flags.
    _sendSystem();
    if (_basicIDConfigured && _settings->sendBasicID()->rawValue().toBool()) {
        _sendBasicID();
    }
    if (_settings->sendSelfID()->rawValue().toBool() || _emergencyDeclared || _selfIDForced) {
        _sendSelfID();
    }
    // In the EU region the operator ID is sent even with its setting off, but still only once it
    // was accepted.
    if (_operatorIDGood
        && (_settings->sendOperatorID()->rawValue().toBool() || _settings->region()->rawValue().toInt() == regionEU)) {
        _sendOperatorID();
    }
}

// With notifyAlways the signal is emitted even when the value stays the same.
void RemoteIDManager::_setGcsGPSGood(bool good, bool notifyAlways)
{
    if (good != _gcsGPSGood || notifyAlways) {
        _gcsGPSGood = good;
        emit gcsGPSGoodChanged();
    }
}

// Updates _gcsGPSGood as well as returning the position, so the flag must be read after the call.
RemoteIDManager::OperatorPosition RemoteIDManager::_operatorPosition()
{
    if (_settings->locationType()->rawValue().toInt() == locationFixed) {
        const float latitude = _settings->latitudeFixed()->rawValue().toFloat();
        const float longitude = _settings->longitudeFixed()->rawValue().toFloat();
        const float altitude = _settings->altitudeFixed()->rawValue().toFloat();
        // A NaN latitude or longitude fails these comparisons and counts as not good. The altitude
        // takes no part in the test.
        const bool good = std::abs(latitude) <= 90.0f && std::abs(longitude) <= 180.0f;
        _setGcsGPSGood(good);
        return good ? OperatorPosition { latitude, longitude, altitude } : OperatorPosition { 0, 0, 0 };
    }
    const QGeoCoordinate position = _vehicle.gcsPosition();
    if (!_vehicle.gcsPositionInfo().isValid()) {
        // Notifies on every tick for as long as the position source has no valid position.
        _setGcsGPSGood(false, true);
    } else if (_settings->region()->rawValue().toInt() == regionFAA && !(position.altitude() >= 0)) {
        // The FAA wants the operator's altitude: without one the position is not good, but the
        // system message still goes out every cycle (with zeros) so the transmitter is not starved.
        _setGcsGPSGood(false);
    } else {
        // Age is measured from the update's own timestamp: 5000 ms old still passes, 5001 ms does
        // not.
        const bool fresh = _lastGCSPositionTime.isValid()
            && _lastGCSPositionTime.msecsTo(QDateTime::currentDateTimeUtc()) <= gcsPositionMaxAgeMsecs;
        _setGcsGPSGood(fresh);
    }
    if (!_gcsGPSGood) {
        return {};
    }
    return { position.latitude(), position.longitude(), position.altitude() };
}

void RemoteIDManager::_sendSystem()
{
    const OperatorPosition position = _operatorPosition();
    const bool good = _gcsGPSGood;
    // The message counts seconds from the start of 2019, so Unix time 1546300860 becomes 60.
    const auto timestamp = uint32_t(QDateTime::currentSecsSinceEpoch() - odidEpochOffsetSecs);
    const auto locationType = uint8_t(_settings->locationType()->rawValue().toUInt());
    const auto classification = uint8_t(_settings->classificationType()->rawValue().toUInt());
    const auto categoryEU = uint8_t(_settings->categoryEU()->rawValue().toUInt());
    const auto classEU = uint8_t(_settings->classEU()->rawValue().toUInt());
    _vehicle.send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        // Degrees are scaled by 1e7: 47.5 becomes 475000000, and 180 degrees still fits an
        // int32_t. Without a good position, latitude and longitude go out as 0 and the altitude as
        // -1000, the value for unknown. The packer captures locals by reference, so it has to run
        // before this method returns.
        mavlink_pack_open_drone_id_system(systemId, componentId, channel, &message, uint8_t(_targetSystem),
            uint8_t(_targetComponent), transmitterIdBuffer.data(), locationType, classification,
            good ? int32_t(position.latitude * 1e7) : 0, good ? int32_t(position.longitude * 1e7) : 0, 1, 0, -1000.0f,
            -1000.0f, categoryEU, classEU, good ? float(position.altitude) : -1000.0f, timestamp);
    });
}

void RemoteIDManager::_sendBasicID()
{
    uint8_t uasId[20] {};
    const QByteArray basicID = _settings->basicID()->rawValue().toString().toLocal8Bit();
    // Same cut and zero padding as copyText(), which takes char fields only; an ID of 20 bytes or
    // more leaves no terminator.
    std::memcpy(uasId, basicID.constData(), std::min<size_t>(sizeof(uasId), size_t(basicID.size())));
    const auto idType = uint8_t(_settings->basicIDType()->rawValue().toUInt());
    const auto uaType = uint8_t(_settings->basicIDUaType()->rawValue().toUInt());
    _vehicle.send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_open_drone_id_basic_id(systemId, componentId, channel, &message, uint8_t(_targetSystem),
            uint8_t(_targetComponent), transmitterIdBuffer.data(), idType, uaType, uasId);
    });
}

QByteArray RemoteIDManager::_selfIDDescription() const
{
    // A declared emergency overrides the chosen type. Otherwise type 0 gives the free text, 2 the
    // extended text and any other value the emergency text.
    if (_emergencyDeclared) {
        return _settings->selfIDEmergency()->rawValue().toString().toLocal8Bit();
    }
    switch (_settings->selfIDType()->rawValue().toInt()) {
    case 0:
        return _settings->selfIDFree()->rawValue().toString().toLocal8Bit();
    case 2:
        return _settings->selfIDExtended()->rawValue().toString().toLocal8Bit();
    default:
        return _settings->selfIDEmergency()->rawValue().toString().toLocal8Bit();
    }
}

void RemoteIDManager::_sendSelfID()
{
    char description[23];
    copyText(_selfIDDescription(), description);
    // Must follow the same emergency rule as _selfIDDescription(), or type and text would
    // disagree.
    const auto descriptionType
        = _emergencyDeclared ? descriptionEmergency : uint8_t(_settings->selfIDType()->rawValue().toUInt());
    _vehicle.send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_open_drone_id_self_id(systemId, componentId, channel, &message, uint8_t(_targetSystem),
            uint8_t(_targetComponent), transmitterIdBuffer.data(), descriptionType, description);
    });
}

void RemoteIDManager::_sendOperatorID()
{
    char operatorId[20];
    copyText(_settings->operatorID()->rawValue().toString().toLocal8Bit(), operatorId);
    const auto idType = uint8_t(_settings->operatorIDType()->rawValue().toUInt());
    _vehicle.send([&](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_pack_open_drone_id_operator_id(systemId, componentId, channel, &message, uint8_t(_targetSystem),
            uint8_t(_targetComponent), transmitterIdBuffer.data(), idType, operatorId);
    });
}

void RemoteIDManager::checkOperatorID(const QString& operatorID)
{
    // Text equal to the stored ID keeps its verdict. This matters after setOperatorID() cut the
    // stored ID to 16 characters, which would fail the length test. It also means a new ID has to
    // be checked before it is stored.
    if (!_settings || operatorID == _settings->operatorID()->rawValue().toString()) {
        return;
    }
    _settings->operatorIDValid()->setRawValue(operatorIDChecksumValid(operatorID));
}

bool RemoteIDManager::operatorIDChecksumValid(const QString& operatorID)
{
    // Three country characters, twelve of base, one check character and a suffix of three make 19,
    // or 20 with the dash before the suffix.
    const bool hasDash = operatorID.contains(QLatin1Char('-'));
    if (!((operatorID.size() == 20 && hasDash) || (operatorID.size() == 19 && !hasDash))) {
        return false;
    }
    const QString countryCode = operatorID.left(3);
    if (countryCode != countryCode.toUpper()) {
        return false;
    }
    const QString base = operatorID.mid(3, 12);
    const QChar checkCharacter = operatorID.at(15);
    const QString suffix = hasDash ? operatorID.mid(17, 3) : operatorID.mid(16, 3);
    // The checksum covers base and suffix; country code, check character and dash stay out of it.
    const QString checked = base + suffix;
    int sum = 0;
    int factor = 2;
    for (qsizetype i = checked.size() - 1; i >= 0; i--) {
        // Runs from the right with factors 2, 1, 2 and so on, adding the two base-36 digits of
        // each product: z is 35, doubled 70, which adds 1 + 34 = 35.
        const int p = factor * int(checksumAlphabet.indexOf(checked.at(i)));
        sum += p / 36 + p % 36;
        factor = factor == 2 ? 1 : 2;
    }
    // The check character brings the sum to a multiple of 36; the outer remainder turns 36 into 0.
    // For ABC000000000000y-001 only the last 1 counts, doubled to 2, and 36 - 2 = 34 is y.
    return checkCharacter == checksumAlphabet.at((36 - sum % 36) % 36);
}

void RemoteIDManager::setOperatorID()
{
    if (!_settings) {
        return;
    }
    const QString operatorID = _settings->operatorID()->rawValue().toString();
    if (_settings->region()->rawValue().toInt() == regionEU) {
        // Relies on the verdict checkOperatorID() stored; the checksum is not computed again here.
        _operatorIDGood = _settings->operatorIDValid()->rawValue().toBool();
        if (_operatorIDGood) {
            // Keeps country code, base and check character; the dash and the three suffix
            // characters are dropped, so they are not broadcast.
            _settings->operatorID()->setRawValue(operatorID.left(16));
        }
    } else {
        _operatorIDGood = !operatorID.isEmpty() && _settings->operatorIDType()->rawValue().toInt() >= 0;
    }
    emit operatorIDGoodChanged();
}

void RemoteIDManager::setEmergency(bool declare)
{
    _emergencyDeclared = declare;
    emit emergencyDeclaredChanged();
    // Set on withdrawal too and not cleared afterwards, so SELF_ID keeps going out with the normal
    // description once the emergency is over, even when its setting is off.
    _selfIDForced = true;
}
