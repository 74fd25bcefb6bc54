/*
 * Keeps a camera's extended parameters in a list and answers the PARAM_EXT list, read and set
 * messages addressed to its component. An incoming message is decoded into a Request, checked for
 * its address, recorded, and then answered with values or an acknowledgement. Drop rules can hold
 * back values, and set scripts choose how each write is answered. A parameter's place in the list
 * is its index on the wire, so the order of the first setParam() calls matters.
 */
#include "TestVehicleCameraParams.h"

#include "TestVehicle.h"
#include "mavlink_wire.h"
#include "msgs/param_ext_ack.h"
#include "msgs/param_ext_request_list.h"
#include "msgs/param_ext_request_read.h"
#include "msgs/param_ext_set.h"
#include "msgs/param_ext_value.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int paramAckAccepted = 0;

// Zeroes the field and copies at most N bytes; a source that fills the field leaves no NUL.
template <size_t N> void copyField(char (&field)[N], const QByteArray& bytes)
{
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), std::min<size_t>(N, size_t(bytes.size())));
}

// The generated packers copy character fields as text, up to the first NUL, but "param_value"
// holds bytes: the packet goes into the payload whole.
template <typename Packet>
void packWhole(mavlink_message_t& message, uint8_t systemId, uint8_t componentId, const Packet& packet, uint32_t id,
    uint8_t length, uint8_t crcExtra)
{
    // The payload and the id are put in place before the frame is completed, since a MAVLink
    // checksum covers both.
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&message), &packet, sizeof(packet));
    message.msgid = id;
    mavlink_complete_frame(&message, systemId, componentId, mavlink_get_channel_status(TestVehicle::packChannel),
        length, length, crcExtra);
}

// Takes all N bytes, NULs included, because a value may be binary. Names keep their padding here
// and lose it in Request::name().
template <size_t N> QByteArray fieldBytes(const char (&field)[N])
{
    return QByteArray(field, int(N));
}

} // namespace

QByteArray TestVehicleCameraParams::Request::name() const
{
    // A name that fills its field has no NUL and is returned whole.
    const int nul = paramId.indexOf('\0');
    return nul < 0 ? paramId : paramId.left(nul);
}

TestVehicleCameraParams::TestVehicleCameraParams(TestVehicle& vehicle, uint8_t componentId, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _componentId(componentId)
{
    connect(&vehicle, &TestVehicle::messageReceived, this, &TestVehicleCameraParams::_messageReceived);
}

TestVehicleCameraParams::~TestVehicleCameraParams() = default;

// Brings a value to the 128 bytes of the wire field: a 4-byte value gains 124 zero bytes, a longer
// one is cut. Stored values thus have the same form as those received in a PARAM_EXT_SET.
QByteArray TestVehicleCameraParams::field(const QByteArray& bytes)
{
    QByteArray value = bytes.left(128);
    value.append(128 - value.size(), '\0');
    return value;
}

// Replacing a parameter keeps its position, so its index stays the same; a new name goes to the
// end and raises the count sent with every value.
void TestVehicleCameraParams::setParam(const QByteArray& name, uint8_t type, const QByteArray& value)
{
    const int index = _indexOf(name);
    const Param param { name, type, field(value) };
    if (index < 0) {
        _params.append(param);
    } else {
        _params[index] = param;
    }
}

QByteArray TestVehicleCameraParams::value(const QByteArray& name) const
{
    const int index = _indexOf(name);
    // An unknown name gives a null array, while a known parameter always gives its full padded
    // field.
    return index < 0 ? QByteArray() : _params.at(index).value;
}

uint8_t TestVehicleCameraParams::type(const QByteArray& name) const
{
    const int index = _indexOf(name);
    return index < 0 ? 0 : _params.at(index).type;
}

void TestVehicleCameraParams::dropValue(const QByteArray& name, int nth, int count)
{
    // With nth 1 and count 2 the next two answers for this parameter are withheld, whether a list
    // or a read asked for them. A second call for the same name starts the rule afresh.
    _drops.insert(name, Drop { nth - 1, count });
}

void TestVehicleCameraParams::scriptSet(const QByteArray& name, const QList<int>& answers)
{
    // Replaces any answers still left from an earlier script for this name.
    _setScripts.insert(name, answers);
}

QList<TestVehicleCameraParams::Request> TestVehicleCameraParams::receivedOf(
    uint32_t messageId, const QByteArray& name) const
{
    QList<Request> matching;
    std::copy_if(_received.cbegin(), _received.cend(), std::back_inserter(matching), [&](const Request& request) {
        // A null name matches every request of that message type, including list requests, which
        // carry no name.
        return request.messageId == messageId && (name.isNull() || request.name() == name);
    });
    return matching;
}

int TestVehicleCameraParams::_indexOf(const QByteArray& name) const
{
    for (int i = 0; i < _params.count(); i++) {
        if (_params.at(i).name == name) {
            return i;
        }
    }
    return -1;
}

bool TestVehicleCameraParams::_addressedHere(uint8_t targetSystem, uint8_t targetComponent) const
{
    return targetComponent == _componentId && (targetSystem == 0 || targetSystem == _vehicle.systemId());
}

void TestVehicleCameraParams::_messageReceived(const mavlink_message_t& message)
{
    Request request;
    request.msecs = _vehicle.elapsedMsecs();
    request.messageId = message.msgid;
    // Each message type has its own packet layout, so the target can be checked only after
    // decoding. Other message types return here and are not recorded.
    switch (message.msgid) {
    case MAVLINK_MSG_ID_PARAM_EXT_REQUEST_LIST: {
        mavlink_param_ext_request_list_t list {};
        mavlink_decode_param_ext_request_list(&message, &list);
        request.targetSystem = list.target_system;
        request.targetComponent = list.target_component;
        break;
    }
    case MAVLINK_MSG_ID_PARAM_EXT_REQUEST_READ: {
        mavlink_param_ext_request_read_t read {};
        mavlink_decode_param_ext_request_read(&message, &read);
        request.targetSystem = read.target_system;
        request.targetComponent = read.target_component;
        request.paramId = fieldBytes(read.param_id);
        request.paramIndex = read.param_index;
        break;
    }
    case MAVLINK_MSG_ID_PARAM_EXT_SET: {
        mavlink_param_ext_set_t set {};
        mavlink_decode_param_ext_set(&message, &set);
        request.targetSystem = set.target_system;
        request.targetComponent = set.target_component;
        request.paramId = fieldBytes(set.param_id);
        request.value = fieldBytes(set.param_value);
        request.paramType = set.param_type;
        break;
    }
    default:
        return;
    }
    if (!_addressedHere(request.targetSystem, request.targetComponent)) {
        return;
    }
    // Recorded before answering, so requests that get no reply can still be seen by a test.
    _received.append(request);
    switch (request.messageId) {
    case MAVLINK_MSG_ID_PARAM_EXT_REQUEST_LIST:
        // The values are sent in index order, and each one passes its own drop rule, so a list can
        // arrive with chosen gaps.
        for (int i = 0; i < _params.count(); i++) {
            _answerValue(i);
        }
        break;
    case MAVLINK_MSG_ID_PARAM_EXT_REQUEST_READ:
        // An index of 0 or more takes precedence over the name. A negative index means lookup by
        // name, and an unknown name yields -1, which _answerValue() ignores.
        _answerValue(request.paramIndex >= 0 ? request.paramIndex : _indexOf(request.name()));
        break;
    default:
        _answerSet(request);
        break;
    }
}

void TestVehicleCameraParams::_answerValue(int index)
{
    if (index < 0 || index >= _params.count()) {
        return; // the camera has no such parameter: no answer, as on a real one
    }
    const Param& param = _params.at(index);
    auto drop = _drops.find(param.name);
    // The rule first uses up its skipped answers, then its dropped ones. A withheld value sends
    // nothing at all.
    if (drop != _drops.end()) {
        if (drop->skip > 0) {
            drop->skip--;
        } else if (drop->remaining > 0) {
            drop->remaining--;
            return;
        }
    }
    mavlink_param_ext_value_t value {};
    copyField(value.param_id, param.name);
    copyField(value.param_value, param.value);
    value.param_type = param.type;
    // The count and index let the receiver tell which values of a list are still to come.
    value.param_count = uint16_t(_params.count());
    value.param_index = uint16_t(index);
    mavlink_message_t message {};
    packWhole(message, _vehicle.systemId(), _componentId, value, MAVLINK_MSG_ID_PARAM_EXT_VALUE,
        MAVLINK_MSG_ID_PARAM_EXT_VALUE_LEN, MAVLINK_MSG_ID_PARAM_EXT_VALUE_CRC);
    _vehicle.sendMessage(message);
}

void TestVehicleCameraParams::_answerSet(const Request& request)
{
    const int index = _indexOf(request.name());
    // An unknown name gets no acknowledgement and leaves the scripts untouched.
    if (index < 0) {
        return;
    }
    // A reference, so that takeFirst() uses up the stored script. With the answers 2 and 0, the
    // first write is acknowledged with 2, the second is accepted, and later ones are accepted by
    // default. A name without a script gets an empty one here.
    QList<int>& script = _setScripts[request.name()];
    const int answer = script.isEmpty() ? paramAckAccepted : script.takeFirst();
    // The script entry is already used up, and the stored value stays as it was.
    if (answer == noAnswer) {
        return;
    }
    Param& param = _params[index];
    // Only an accepted write changes the parameter, so any other result is acknowledged with the
    // old value. The stored type is kept and sent back, whatever type the request gave.
    if (answer == paramAckAccepted) {
        param.value = request.value;
    }
    sendAck(param.name, param.type, param.value, uint8_t(answer));
}

// Sends a value without looking it up or storing it, and without passing the drop rules. The name
// may be one the camera doesn't have; the index stays 0 from the zeroed packet, while the count is
// that of the real list.
void TestVehicleCameraParams::sendValue(const QByteArray& paramId, uint8_t type, const QByteArray& value)
{
    mavlink_param_ext_value_t message {};
    copyField(message.param_id, paramId);
    copyField(message.param_value, value);
    message.param_type = type;
    message.param_count = uint16_t(_params.count());
    mavlink_message_t frame {};
    packWhole(frame, _vehicle.systemId(), _componentId, message, MAVLINK_MSG_ID_PARAM_EXT_VALUE,
        MAVLINK_MSG_ID_PARAM_EXT_VALUE_LEN, MAVLINK_MSG_ID_PARAM_EXT_VALUE_CRC);
    _vehicle.sendMessage(frame);
}

// Serves _answerSet() and can also send an acknowledgement on its own. It stores nothing, so the
// result and value sent need not match the parameter list.
void TestVehicleCameraParams::sendAck(const QByteArray& paramId, uint8_t type, const QByteArray& value, uint8_t result)
{
    mavlink_param_ext_ack_t ack {};
    copyField(ack.param_id, paramId);
    copyField(ack.param_value, value);
    ack.param_type = type;
    ack.param_result = result;
    mavlink_message_t frame {};
    packWhole(frame, _vehicle.systemId(), _componentId, ack, MAVLINK_MSG_ID_PARAM_EXT_ACK,
        MAVLINK_MSG_ID_PARAM_EXT_ACK_LEN, MAVLINK_MSG_ID_PARAM_EXT_ACK_CRC);
    _vehicle.sendMessage(frame);
}
