/*
 * The parameter protocol is answered from one list in memory, where an entry's place is its index
 * on the wire. Values of a list request may go out over time through scheduled callbacks. Each
 * callback remembers the stream generation it belongs to and does nothing once _streamGeneration
 * has moved on, which is how a newer request or a matching hash stops a pending stream.
 */
#include "TestVehicleParameters.h"

#include "TestVehicle.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

QString nameOf(const char* field)
{
    // The name field is not terminated when it uses all 16 characters.
    return QString::fromLatin1(field, int(qstrnlen(field, 16)));
}

} // namespace

bool TestVehicleParameters::handleMessage(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_PARAM_REQUEST_LIST:
        _requestListCount++;
        // Raised before anything is sent, so the values still pending for an earlier request do
        // not mix with the new stream.
        _streamGeneration++;
        if (_hashCheck) {
            _sendHashCheck();
            const int generation = _streamGeneration;
            _vehicle.schedule(_hashStreamDelayMsecs, [this, generation] {
                if (generation == _streamGeneration) {
                    _sendList();
                }
            });
        } else {
            _sendList();
        }
        return true;
    case MAVLINK_MSG_ID_PARAM_REQUEST_READ: {
        mavlink_param_request_read_t request;
        mavlink_decode_param_request_read(&message, &request);
        // An index of 0 or more wins over the name; a negative one selects by name. An unknown
        // name gives -1 and gets no answer.
        const int index = request.param_index >= 0 ? request.param_index : indexOf(nameOf(request.param_id));
        if (index >= 0 && index < _parameters.count()) {
            sendValue(index);
        }
        return true;
    }
    case MAVLINK_MSG_ID_PARAM_SET: {
        mavlink_param_set_t paramSet;
        mavlink_decode_param_set(&message, &paramSet);
        const QString name = nameOf(paramSet.param_id);
        // Counts every PARAM_SET, including the hash check, ignored writes and unknown names.
        _paramSetCount++;
        if (_hashCheck && name == QLatin1String("_HASH_CHECK")) {
            uint32_t hash = 0;
            // The bits are copied, not converted, because the float field carries an unsigned
            // integer here.
            std::memcpy(&hash, &paramSet.param_value, 4);
            // A different hash leaves the pending stream to run.
            if (hash == _hash) {
                _streamGeneration++;
            }
            return true;
        }
        // Checked after the hash, so the hash check still works while writes are ignored.
        if (_writesIgnored) {
            return true;
        }
        int index = indexOf(name);
        if (index < 0) {
            return true;
        }
        // A kept value replaces only the value; the type is still taken from the request.
        _parameters[index].value = _keptValues.value(name, paramSet.param_value);
        _parameters[index].type = paramSet.param_type;
        sendValue(index);
        return true;
    }
    default:
        return false;
    }
}

void TestVehicleParameters::set(const QString& name, float value, uint8_t type)
{
    const int index = indexOf(name);
    // A known name is updated in place and keeps its index; a new one goes to the end.
    if (index >= 0) {
        _parameters[index].value = value;
        _parameters[index].type = type;
    } else {
        _parameters.append({ name, value, type });
    }
}

void TestVehicleParameters::setInt(const QString& name, int32_t value, uint8_t type)
{
    // The integer 1 becomes the float with the same bits, about 1.4e-45, and not 1.0.
    float bytewise = 0;
    std::memcpy(&bytewise, &value, sizeof(bytewise));
    set(name, bytewise, type);
}

int TestVehicleParameters::indexOf(const QString& name) const
{
    for (int i = 0; i < _parameters.count(); i++) {
        if (_parameters[i].name == name) {
            return i;
        }
    }
    return -1;
}

float TestVehicleParameters::value(const QString& name) const
{
    const int index = indexOf(name);
    // An absent name and a stored 0 look alike here; indexOf tells them apart.
    return index >= 0 ? _parameters[index].value : 0.0f;
}

void TestVehicleParameters::sendValue(int index)
{
    // A scheduled value can come due after clear() has emptied the list.
    if (index < 0 || index >= _parameters.count()) {
        return;
    }
    const Parameter& parameter = _parameters[index];
    // One byte more than the longest name, so a name of 16 characters is still terminated.
    char name[17] = {};
    const QByteArray latin = parameter.name.toLatin1().left(16);
    std::memcpy(name, latin.constData(), size_t(latin.size()));
    _vehicle.send(mavlink_pack_param_value, name, parameter.value, parameter.type, uint16_t(_parameters.count()),
        uint16_t(index));
}

void TestVehicleParameters::_sendList()
{
    const int generation = _streamGeneration;
    for (int i = 0; i < _parameters.count(); i++) {
        if (_intervalMsecs == 0) {
            sendValue(i);
        } else {
            // At an interval of 10 ms, index 3 is sent after 30 ms.
            _vehicle.schedule(i * _intervalMsecs, [this, i, generation] {
                if (generation == _streamGeneration) {
                    sendValue(i);
                }
            });
        }
    }
}

void TestVehicleParameters::_sendHashCheck()
{
    float bytewise = 0;
    std::memcpy(&bytewise, &_hash, sizeof(bytewise));
    char name[17] = "_HASH_CHECK";
    _vehicle.send(mavlink_pack_param_value, name, bytewise, uint8_t(5), uint16_t(_parameters.count()), uint16_t(65535));
}

void TestVehicleParameters::fill(int count, const QString& prefix)
{
    // Index 12 gives "PARAM_0012" with the value 6. Filling again with the same prefix updates the
    // entries and adds no duplicates.
    for (int i = 0; i < count; i++) {
        set(prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), float(i) * 0.5f);
    }
}

void TestVehicleParameters::loseValues(double fraction, unsigned seed)
{
    // Shared, so that copies of the rule draw from one sequence and do not each restart it.
    auto generator = std::make_shared<std::mt19937>(seed);
    _vehicle.dropOutgoingIf(
        [generator, fraction](const mavlink_message_t& message) {
            // The message id is tested first, so other messages use up no random numbers and do
            // not change which values are lost.
            return message.msgid == MAVLINK_MSG_ID_PARAM_VALUE
                && std::uniform_real_distribution<double>(0, 1)(*generator) < fraction;
        },
        1 << 30);
}
