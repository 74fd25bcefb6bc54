/*
 * Runs two independent loops around one fact, one for writing and one for reading, each with its
 * own single-shot timer and retry counter. A change to the fact is encoded, sent and timed until
 * handleParamAck stops the timer; a read is timed until handleParamValue does. Both answers pass
 * through _valueFromMessage, which checks them against the type fixed in the constructor before
 * the fact is touched, so encoder and decoder must agree on that type. While _forceUIUpdate is
 * set, changes of the fact are not reported to the control.
 */
#include "KVXCameraParamIO.h"

#include "CameraVehicle.h"
#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "VehicleCameraControl.h"
#include "mavlink_wire.h"
#include "msgs/param_ext_ack.h"
#include "msgs/param_ext_request_read.h"
#include "msgs/param_ext_set.h"
#include "msgs/param_ext_value.h"

#include <QtCore/QtEndian>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <cstring>

KVX_LOGGING_CATEGORY(CameraIOLog, "CameraIOLog")
KVX_LOGGING_CATEGORY(CameraIOLogVerbose, "CameraIOLogVerbose")

namespace {

// PARAM_ACK.
constexpr int paramAckAccepted = 0;
constexpr int paramAckValueUnsupported = 1;
constexpr int paramAckFailed = 2;
constexpr int paramAckInProgress = 3;

// A write goes out once and is resent this many times; a read is asked again this many times.
constexpr int maxRetries = 3;

// Bool has no type of its own in the protocol and travels as UINT8. String and Custom both travel
// as custom, so the decoder consults the fact's type again to tell them apart. The INT32 fallback
// matches the four bytes that encodeValue's default branch writes.
int mavTypeOfFact(int factType, const QString& name)
{
    switch (factType) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeBool:
        return KVXCameraParamIO::paramExtUint8;
    case FactMetaData::valueTypeInt8:
        return KVXCameraParamIO::paramExtInt8;
    case FactMetaData::valueTypeUint16:
        return KVXCameraParamIO::paramExtUint16;
    case FactMetaData::valueTypeInt16:
        return KVXCameraParamIO::paramExtInt16;
    case FactMetaData::valueTypeUint32:
        return KVXCameraParamIO::paramExtUint32;
    case FactMetaData::valueTypeInt32:
        return KVXCameraParamIO::paramExtInt32;
    case FactMetaData::valueTypeUint64:
        return KVXCameraParamIO::paramExtUint64;
    case FactMetaData::valueTypeInt64:
        return KVXCameraParamIO::paramExtInt64;
    case FactMetaData::valueTypeFloat:
        return KVXCameraParamIO::paramExtReal32;
    case FactMetaData::valueTypeDouble:
        return KVXCameraParamIO::paramExtReal64;
    case FactMetaData::valueTypeString:
    case FactMetaData::valueTypeCustom:
        return KVXCameraParamIO::paramExtCustom;
    default:
        qCWarning(CameraIOLog).noquote() << "Unsupported fact type" << factType << "for" << name;
        return KVXCameraParamIO::paramExtInt32;
    }
}

// The bytes a number of that MAV_PARAM_EXT_TYPE takes at the start of the field; 0 for custom.
int numberSize(int paramType)
{
    switch (paramType) {
    case KVXCameraParamIO::paramExtUint8:
    case KVXCameraParamIO::paramExtInt8:
        return 1;
    case KVXCameraParamIO::paramExtUint16:
    case KVXCameraParamIO::paramExtInt16:
        return 2;
    case KVXCameraParamIO::paramExtUint32:
    case KVXCameraParamIO::paramExtInt32:
    case KVXCameraParamIO::paramExtReal32:
        return 4;
    case KVXCameraParamIO::paramExtUint64:
    case KVXCameraParamIO::paramExtInt64:
    case KVXCameraParamIO::paramExtReal64:
        return 8;
    // The 0 makes _valueFromMessage skip its check for stray bytes, since custom data may fill the
    // whole field.
    default:
        return 0;
    }
}

// T alone decides how many bytes are written, so callers cast to the exact width first:
// quint16(300) becomes 2C 01, and the other 126 bytes keep the zeros the field was made with.
template <typename T> void putNumber(QByteArray& field, T value)
{
    qToLittleEndian(value, field.data());
}

// The caller names T, as the bytes do not tell their width: 2C 01 read as quint16 is 300.
template <typename T> T getNumber(const char* field)
{
    return qFromLittleEndian<T>(field);
}

// The generated packers copy character fields as text, up to the first NUL, but "param_value"
// holds bytes (a number's zero bytes among them): the packet goes into the payload whole.
void packSet(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel,
    const mavlink_param_ext_set_t& set)
{
    // Copying the struct whole is right only while it has no padding. Its fields are all made of
    // single bytes, so byte order plays no part: 1 + 1 + 16 + 128 + 1 = 147.
    static_assert(sizeof(set) == MAVLINK_MSG_ID_PARAM_EXT_SET_LEN, "wire layout of PARAM_EXT_SET");
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&message), &set, sizeof(set));
    message.msgid = MAVLINK_MSG_ID_PARAM_EXT_SET;
    mavlink_complete_frame(&message, systemId, componentId, mavlink_get_channel_status(channel),
        MAVLINK_MSG_ID_PARAM_EXT_SET_MIN_LEN, MAVLINK_MSG_ID_PARAM_EXT_SET_LEN, MAVLINK_MSG_ID_PARAM_EXT_SET_CRC);
}

// At most limit bytes of UTF-8, never ending inside a character.
QByteArray cutUtf8(const QByteArray& text, int limit)
{
    // Past this return the text is longer than limit, so text.at(limit) in the loop exists.
    if (text.size() <= limit) {
        return text;
    }
    int end = limit;
    // With limit 128, 127 ASCII letters and a two-byte character make 129 bytes. Byte 128 is a
    // continuation, so end steps back to 127, finds the lead byte there and stops; the cut drops
    // the whole character.
    while (end > 0 && (uchar(text.at(end)) & 0xC0) == 0x80) {
        end--; // text.at(end) continues the character before it
    }
    return text.left(end);
}

} // namespace

KVXCameraParamIO::KVXCameraParamIO(VehicleCameraControl* control, Fact* fact, CameraVehicle* vehicle)
    : QObject(control)
    , _control(control)
    , _fact(fact)
    , _vehicle(vehicle)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    const CameraTiming& timing = _vehicle->timing();
    _paramWriteTimer.setSingleShot(true);
    _paramWriteTimer.setInterval(timing.paramWriteMs);
    _paramRequestTimer.setSingleShot(true);
    _paramRequestTimer.setInterval(timing.paramRequestMs);
    // The read timer of a write-only parameter is neither connected here nor started by
    // setParamRequest or paramRequest.
    if (_fact->writeOnly()) {
        _done = true; // nothing to read
    } else {
        connect(&_paramRequestTimer, &QTimer::timeout, this, &KVXCameraParamIO::_paramRequestTimeout);
    }
    connect(&_paramWriteTimer, &QTimer::timeout, this, &KVXCameraParamIO::_paramWriteTimeout);
    // The two signals feed separate paths: rawValueChanged only informs the control, while
    // _containerRawValueChanged sends a write.
    connect(_fact, &Fact::rawValueChanged, this, &KVXCameraParamIO::_factChanged);
    connect(_fact, &Fact::_containerRawValueChanged, this, &KVXCameraParamIO::_onContainerRawValueChanged);
    _mavParamType = mavTypeOfFact(_fact->type(), _fact->name());
}

KVXCameraParamIO::~KVXCameraParamIO() = default;

QByteArray KVXCameraParamIO::encodeParamId(const QString& name)
{
    // The cut counts bytes, not characters. A 10-byte name gets 6 NULs and a 16-byte name none;
    // the result is 16 bytes either way, so callers can copy the full field.
    QByteArray id = name.toUtf8().left(idFieldSize);
    id.append(idFieldSize - id.size(), '\0');
    return id;
}

QByteArray KVXCameraParamIO::encodeValue(const QVariant& rawValue, int factType, const QString& factName)
{
    QByteArray field(valueFieldSize, '\0');
    switch (factType) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeBool:
        // No range is checked here: quint8 keeps the low byte, so a raw 300 would travel as 44.
        putNumber(field, quint8(rawValue.toUInt()));
        break;
    case FactMetaData::valueTypeInt8:
        putNumber(field, qint8(rawValue.toInt()));
        break;
    case FactMetaData::valueTypeUint16:
        putNumber(field, quint16(rawValue.toUInt()));
        break;
    case FactMetaData::valueTypeInt16:
        putNumber(field, qint16(rawValue.toInt()));
        break;
    case FactMetaData::valueTypeUint32:
        putNumber(field, quint32(rawValue.toUInt()));
        break;
    case FactMetaData::valueTypeInt32:
        putNumber(field, qint32(rawValue.toInt()));
        break;
    case FactMetaData::valueTypeUint64:
        putNumber(field, quint64(rawValue.toULongLong()));
        break;
    case FactMetaData::valueTypeInt64:
        putNumber(field, qint64(rawValue.toLongLong()));
        break;
    case FactMetaData::valueTypeFloat:
        putNumber(field, rawValue.toFloat());
        break;
    case FactMetaData::valueTypeDouble:
        putNumber(field, rawValue.toDouble());
        break;
    case FactMetaData::valueTypeString: {
        // A text of exactly 128 bytes leaves no room for a NUL; the decoder therefore looks for
        // the end within the field only.
        const QByteArray text = cutUtf8(rawValue.toString().toUtf8(), valueFieldSize);
        std::memcpy(field.data(), text.constData(), size_t(text.size()));
        break;
    }
    case FactMetaData::valueTypeCustom: {
        const QByteArray bytes = rawValue.toByteArray().left(valueFieldSize);
        std::memcpy(field.data(), bytes.constData(), size_t(bytes.size()));
        break;
    }
    default:
        qCCritical(CameraIOLog).noquote() << "Unsupported fact type" << factType << "for" << factName;
        putNumber(field, qint32(rawValue.toInt()));
        break;
    }
    return field;
}

// --- Writing ---

void KVXCameraParamIO::_onContainerRawValueChanged(const QVariant&)
{
    if (_fact->readOnly()) {
        return;
    }
    // A new change gets the full number of retries, even while an earlier write is still waiting.
    // _sendParameter restarts the one write timer, so the wait is then for the latest value.
    _sentRetries = 0;
    _sendParameter();
}

void KVXCameraParamIO::_sendParameter()
{
    mavlink_param_ext_set_t set {};
    set.target_system = uint8_t(_vehicle->vehicleId());
    set.target_component = uint8_t(_control->componentId());
    const QByteArray id = encodeParamId(_fact->name());
    std::memcpy(set.param_id, id.constData(), sizeof(set.param_id));
    // The fact is read anew at each send, so a resend carries the value it holds now, not the one
    // that started the write.
    const QByteArray value = encodeValue(_fact->rawValue(), _fact->type(), _fact->name());
    std::memcpy(set.param_value, value.constData(), sizeof(set.param_value));
    set.param_type = uint8_t(_mavParamType);
    const bool sent
        = _vehicle->sendMessage([&set](mavlink_message_t& message, uint8_t systemId, uint8_t componentId,
                                    uint8_t channel) { packSet(message, systemId, componentId, channel, set); });
    qCDebug(CameraIOLogVerbose) << "PARAM_EXT_SET" << _fact->name() << _fact->rawValue() << (sent ? "sent" : "no link");
    // Without a link the retries run out as if the camera did not answer.
    _paramWriteTimer.start();
}

void KVXCameraParamIO::_paramWriteTimeout()
{
    // Counted before the test: timeouts 1, 2 and 3 resend, and the fourth gives up, leaving the
    // fact as it is.
    if (++_sentRetries > maxRetries) {
        qCWarning(CameraIOLog).noquote() << "No response for param set:" << _fact->name();
        return;
    }
    qCDebug(CameraIOLog) << "Resending" << _fact->name() << "attempt" << _sentRetries;
    _sendParameter();
}

void KVXCameraParamIO::handleParamAck(const mavlink_param_ext_ack_t& ack)
{
    // Stopped for every result, so a branch that needs to wait longer has to start the timer
    // again.
    _paramWriteTimer.stop();
    switch (ack.param_result) {
    case paramAckAccepted: {
        const QVariant value = _valueFromMessage(ack.param_value, ack.param_type);
        // The camera may have settled on a value other than the one asked for, so the fact follows
        // the acknowledgement; an equal value is not set again.
        if (value.isValid() && value != _fact->rawValue()) {
            _fact->containerSetRawValue(value);
        }
        return;
    }
    case paramAckInProgress:
        // The retry counter is left alone. If this wait runs out too, _paramWriteTimeout counts it
        // and resends.
        _paramWriteTimer.start(); // the camera is still at it: wait again, without a new write
        return;
    case paramAckFailed:
        // The failure and the timeout after it both count: a first FAILED makes 1, the timeout
        // makes 2 and resends, and a second FAILED makes 3 and ends the attempts. Leaving the
        // resend to the timer puts a pause before it.
        if (++_sentRetries >= maxRetries) {
            return;
        }
        qCWarning(CameraIOLog).noquote() << "Param set failed:" << _fact->name() << _sentRetries;
        _paramWriteTimer.start();
        return;
    case paramAckValueUnsupported:
        qCWarning(CameraIOLog).noquote() << "Param set unsuported:" << _fact->name();
        break;
    // An unknown result is treated like an unsupported value.
    default:
        break;
    }
    // The acknowledgement carries what the camera holds; the fact goes back to it.
    QVariant value = _valueFromMessage(ack.param_value, ack.param_type);
    // The control is asked last, only about a valid value that differs from the fact's, and can
    // keep the fact from going back. An accepted write above does not ask it.
    if (value.isValid() && value != _fact->rawValue() && _control->acceptAckedValue(_fact, value)) {
        _fact->containerSetRawValue(value);
    }
}

// --- Reading ---

void KVXCameraParamIO::setParamRequest()
{
    if (_fact->writeOnly()) {
        return;
    }
    // Nothing is sent here; the timer runs as if a read had gone out. If the list answer lacks
    // this parameter, the first three timeouts each read it by name and the fourth gives up.
    _requestRetries = 0;
    _paramRequestTimer.start();
}

void KVXCameraParamIO::paramRequest(bool reset)
{
    if (_fact->writeOnly()) {
        if (!_done) {
            _setDone();
        }
        return;
    }
    // _paramRequestTimeout passes false, because clearing the count there would make the retries
    // endless. A call with reset allows four reads, this one and three more.
    if (reset) {
        _requestRetries = 0;
        _forceUIUpdate = true;
    }
    mavlink_param_ext_request_read_t read {};
    read.target_system = uint8_t(_vehicle->vehicleId());
    read.target_component = uint8_t(_control->componentId());
    const QByteArray id = encodeParamId(_fact->name());
    std::memcpy(read.param_id, id.constData(), sizeof(read.param_id));
    read.param_index = -1; // by name
    _vehicle->sendMessage([&read](mavlink_message_t& message, uint8_t systemId, uint8_t componentId, uint8_t channel) {
        mavlink_encode_param_ext_request_read(systemId, componentId, channel, &message, &read);
    });
    qCDebug(CameraIOLogVerbose) << "PARAM_EXT_REQUEST_READ" << _fact->name();
    _paramRequestTimer.start();
}

void KVXCameraParamIO::_paramRequestTimeout()
{
    if (++_requestRetries > maxRetries) {
        qCWarning(CameraIOLog).noquote() << "No response for param request:" << _fact->name();
        // Giving up counts as done too, so the control is not left waiting for a silent parameter.
        // The test keeps _paramDone from being called again when a later read also gives up.
        if (!_done) {
            _setDone();
        }
        return;
    }
    qCDebug(CameraIOLog) << "Request for" << _fact->name() << "again, attempt" << _requestRetries;
    paramRequest(false);
}

void KVXCameraParamIO::handleParamValue(const mavlink_param_ext_value_t& value)
{
    QVariant received = _valueFromMessage(value.param_value, value.param_type);
    if (!received.isValid()) {
        return; // refused: the request timer keeps running, so the value is read again
    }
    // A valid answer ends the reading even if the control then declines the value; the parameter
    // still becomes done below.
    _paramRequestTimer.stop();
    if (_control->acceptIncomingValue(_fact, received)) {
        _fact->containerSetRawValue(received);
    }
    // The flag has to stay set through the emits, because _factChanged runs inside the first one
    // and would otherwise pass the value to the control. It is cleared only afterwards.
    if (_forceUIUpdate) {
        // An unchanged value still refreshes what the user interface shows.
        emit _fact->rawValueChanged(_fact->rawValue());
        emit _fact->valueChanged(_fact->rawValue());
        _forceUIUpdate = false;
    }
    if (!_done) {
        _setDone();
    }
}

QVariant KVXCameraParamIO::_valueFromMessage(const char* field, int paramType) const
{
    if (paramType < paramExtUint8 || paramType > paramExtCustom) {
        qCCritical(CameraIOLog) << "Invalid param_type used for camera setting:" << paramType;
        return QVariant();
    }
    // No conversion is tried, even where the number would fit: a Uint8 fact refuses an INT32
    // answer holding 1.
    if (paramType != _mavParamType) {
        qCWarning(CameraIOLog).noquote() << "Refusing value of" << _fact->name() << "with param_type" << paramType
                                         << "instead of" << _mavParamType;
        return QVariant();
    }
    const int size = numberSize(paramType);
    if (size > 0) {
        const char* const end = field + valueFieldSize;
        // Catches a wider number sent under a narrow type: 65836 is 2C 01 01 00, which would
        // otherwise pass as the UINT16 300.
        if (std::find_if(field + size, end, [](char byte) { return byte != 0; }) != end) {
            qCWarning(CameraIOLog).noquote()
                << "Refusing value of" << _fact->name() << "with bytes past its" << size << "byte size";
            return QVariant();
        }
    }
    QVariant value;
    switch (paramType) {
    case paramExtUint8:
        // Narrow integers are widened to uint or int here; the conversion to the fact's own type
        // follows after the switch.
        value = uint(getNumber<quint8>(field));
        break;
    case paramExtInt8:
        value = int(getNumber<qint8>(field));
        break;
    case paramExtUint16:
        value = uint(getNumber<quint16>(field));
        break;
    case paramExtInt16:
        value = int(getNumber<qint16>(field));
        break;
    case paramExtUint32:
        value = uint(getNumber<quint32>(field));
        break;
    case paramExtInt32:
        value = int(getNumber<qint32>(field));
        break;
    case paramExtUint64:
        value = qulonglong(getNumber<quint64>(field));
        break;
    case paramExtInt64:
        value = qlonglong(getNumber<qint64>(field));
        break;
    case paramExtReal32:
        value = getNumber<float>(field);
        break;
    case paramExtReal64:
        value = getNumber<double>(field);
        break;
    default:
        if (_fact->type() == FactMetaData::valueTypeString) {
            // Text ends at its first NUL; the zeros after it are the field's padding.
            value = QString::fromUtf8(field, qsizetype(qstrnlen(field, valueFieldSize)));
        } else {
            // Nothing in the message tells how many custom bytes were meant, so all 128 are kept,
            // padding included.
            value = QByteArray(field, valueFieldSize);
        }
        break;
    }
    // Held in the fact's own type (a Bool from UINT8, seconds from INT32).
    QVariant typed = value;
    QString error;
    // A fact without metadata gets the value as decoded, since typed starts as a copy of it. With
    // metadata, a failed conversion refuses the value just as the checks above do.
    if (FactMetaData* const metaData = _fact->metaData();
        metaData && !metaData->convertAndValidateRaw(value, true, typed, error)) {
        qCWarning(CameraIOLog).noquote() << "Refusing value of" << _fact->name() << ":" << error;
        return QVariant();
    }
    return typed;
}

void KVXCameraParamIO::_setDone()
{
    // Set before the call, so a control that asks paramDone() from within _paramDone already gets
    // true.
    _done = true;
    _control->_paramDone();
}

// --- Notification ---

void KVXCameraParamIO::_factChanged(const QVariant&)
{
    // During a forced read the answer is only to be shown again, so the control is left out.
    // Otherwise it hears of each signalled change, whether from the operator or the camera.
    if (!_forceUIUpdate) {
        _control->parameterFactChanged(_fact);
    }
}
