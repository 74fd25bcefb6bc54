/*
 * Serves a table of logs over the MAVLink log messages, answering list and data requests from
 * within handleMessage. Requests are recorded before they are answered, so a test sees those that
 * brought no reply as well. A data request is cut into offsets, optionally shuffled with repeats,
 * and each packet then passes the loss check in _sendPacket. Loss and shuffling draw from separate
 * generators, so switching one on does not alter the sequence of the other.
 */
#include "TestVehicleLogs.h"

#include "TestVehicle.h"
#include "mavlink_wire.h"
#include "msgs/log_data.h"
#include "msgs/log_entry.h"
#include "msgs/log_erase.h"
#include "msgs/log_request_data.h"
#include "msgs/log_request_end.h"
#include "msgs/log_request_list.h"

#include <algorithm>
#include <cstring>

namespace {
// Data bytes in one LOG_DATA packet.
constexpr uint32_t binBytes = 90;
}

bool TestVehicleLogs::handleMessage(const mavlink_message_t& message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_LOG_REQUEST_LIST: {
        mavlink_log_request_list_t request {};
        mavlink_decode_log_request_list(&message, &request);
        _listRequests.append({ request.start, request.end });
        _sendList(request.start, request.end);
        return true;
    }
    case MAVLINK_MSG_ID_LOG_REQUEST_DATA: {
        mavlink_log_request_data_t request {};
        mavlink_decode_log_request_data(&message, &request);
        _dataRequests.append({ request.id, request.ofs, request.count });
        _sendData(request.id, request.ofs, request.count);
        return true;
    }
    // No reply is sent. Numbering starts again at _firstLogNumber when logs are added later.
    case MAVLINK_MSG_ID_LOG_ERASE:
        _eraseCount++;
        _logs.clear();
        return true;
    case MAVLINK_MSG_ID_LOG_REQUEST_END:
        _requestEndCount++;
        return true;
    default:
        return false;
    }
}

void TestVehicleLogs::addLog(const QByteArray& bytes, uint32_t timeUtc)
{
    _logs.append({ bytes, timeUtc, std::nullopt });
}

// Seeds the generator anew, so the pattern of losses starts over from this call. A fraction of 0
// loses nothing and 1 loses every packet.
void TestVehicleLogs::loseData(double fraction, unsigned seed)
{
    _lossFraction = fraction;
    _lossRandom.seed(seed);
}

void TestVehicleLogs::shuffleBursts(unsigned seed)
{
    _shuffle = true;
    _shuffleRandom.seed(seed);
}

QByteArray TestVehicleLogs::patternBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        // Takes the low byte of each draw. The output of std::mt19937 is fixed by the standard, so
        // a seed gives the same bytes on any platform.
        byte = char(random() & 0xff);
    }
    return bytes;
}

void TestVehicleLogs::_sendList(uint16_t start, uint16_t end)
{
    const uint16_t count = uint16_t(_logs.size());
    if (count == 0) {
        _vehicle.send(mavlink_pack_log_entry, uint16_t(0), uint16_t(0), uint16_t(0), uint32_t(0), uint32_t(0));
        return;
    }
    const uint16_t lastNumber = uint16_t(_firstLogNumber + count - 1);
    // Clips the request to the numbers in use: with first number 1 and three logs, a request for 0
    // to 65535 sends 1, 2 and 3. The counter is 32 bits wide so that it can step past 65535 and
    // end the loop.
    for (uint32_t number = std::max(start, _firstLogNumber); number <= std::min(end, lastNumber); number++) {
        auto dropped = _droppedEntries.find(uint16_t(number));
        // Uses up one scripted loss for this entry; a later list request sends it once the count
        // has reached 0.
        if (dropped != _droppedEntries.end() && dropped.value() > 0) {
            dropped.value()--;
            continue;
        }
        const Log& log = _logs[int(number - _firstLogNumber)];
        const uint32_t size = log.entrySize.value_or(uint32_t(log.bytes.size()));
        _vehicle.send(mavlink_pack_log_entry, uint16_t(number), count, lastNumber, log.timeUtc, size);
    }
}

void TestVehicleLogs::_sendData(uint16_t id, uint32_t ofs, uint32_t count)
{
    const int index = int(id) - int(_firstLogNumber);
    if (index < 0 || index >= _logs.size()) {
        return;
    }
    const QByteArray& bytes = _logs[index].bytes;
    // Added in 64 bits, because ofs plus a count of 0xffffffff, a request for the whole rest,
    // would wrap around in 32.
    const uint64_t end = std::min<uint64_t>(uint64_t(ofs) + count, uint64_t(bytes.size()));
    QList<uint32_t> offsets;
    // For a log of 200 bytes read from 0 the offsets are 0, 90 and 180, the last with 20 bytes. An
    // offset at or past the end gives none.
    for (uint64_t at = ofs; at < end; at += binBytes) {
        offsets.append(uint32_t(at));
    }
    if (_shuffle) {
        std::shuffle(offsets.begin(), offsets.end(), _shuffleRandom);
        // Taken before the repeats go in, so the loop is bounded by the original number: 10
        // packets get 2 repeats, at i = 0 and i = 5, each inserted at a random place.
        const qsizetype unique = offsets.size();
        for (qsizetype i = 0; i < unique; i += 5) {
            offsets.insert(qsizetype(_shuffleRandom() % uint32_t(offsets.size() + 1)), offsets[i]);
        }
    }
    for (const uint32_t at : std::as_const(offsets)) {
        _sendPacket(id, at, bytes.mid(at, binBytes));
    }
}

void TestVehicleLogs::_sendPacket(uint16_t id, uint32_t ofs, const QByteArray& bytes)
{
    // Counts lost packets too, so the number that reached the vehicle is _dataSent minus
    // _dataLost.
    _dataSent++;
    if (_lossFraction > 0 && std::uniform_real_distribution<double>(0, 1)(_lossRandom) < _lossFraction) {
        _dataLost++;
        return;
    }
    uint8_t data[binBytes] = {};
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    _vehicle.send(mavlink_pack_log_data, id, ofs, uint8_t(bytes.size()), static_cast<const uint8_t*>(data));
}
