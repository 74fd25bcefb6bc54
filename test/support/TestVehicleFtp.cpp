#include "TestVehicleFtp.h"

#include "TestVehicle.h"
#include "msgs/file_transfer_protocol.h"

#include <cstring>

namespace {

// The FTP header inside FILE_TRANSFER_PROTOCOL.payload, little-endian on the wire.
constexpr int seqOffset = 0;
constexpr int sessionOffset = 2;
constexpr int opcodeOffset = 3;
constexpr int sizeOffset = 4;
constexpr int requestOpcodeOffset = 5;
constexpr int burstCompleteOffset = 6;
constexpr int offsetOffset = 8;
constexpr int dataOffset = 12;

uint16_t readU16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

uint32_t readU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

} // namespace

bool TestVehicleFtp::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL) {
        return false;
    }
    mavlink_file_transfer_protocol_t ftp;
    mavlink_decode_file_transfer_protocol(&message, &ftp);
    const uint8_t* const payload = ftp.payload;
    const uint16_t seq = uint16_t(readU16(payload + seqOffset) + 1);
    const uint8_t session = payload[sessionOffset];
    const uint8_t opcode = payload[opcodeOffset];
    const uint8_t size = std::min<uint8_t>(payload[sizeOffset], maxDataLength);
    const uint32_t offset = readU32(payload + offsetOffset);
    _requestOpcodes.append(opcode);

    switch (opcode) {
    case OpResetSessions:
        _sessionOpen = false;
        _reply(message, seq, session, OpAck, opcode, 0, QByteArray());
        break;
    case OpTerminateSession:
        _sessionOpen = false;
        _reply(message, seq, session, OpAck, opcode, 0, QByteArray());
        break;
    case OpOpenFileRO: {
        if (_sessionOpen) {
            _nak(message, seq, session, opcode, ErrNoSessionsAvailable);
            break;
        }
        const QString path = QString::fromLatin1(reinterpret_cast<const char*>(payload + dataOffset),
            int(qstrnlen(reinterpret_cast<const char*>(payload + dataOffset), size)));
        const auto file = _files.constFind(path);
        if (file == _files.constEnd()) {
            _nak(message, seq, session, opcode, ErrFileNotFound);
            break;
        }
        _sessionOpen = true;
        _openFile = file.value();
        const uint32_t length = uint32_t(_openFile.size());
        QByteArray data(4, '\0');
        std::memcpy(data.data(), &length, 4);
        _reply(message, seq, 0, OpAck, opcode, 0, data);
        break;
    }
    case OpReadFile:
        if (!_sessionOpen || session != 0) {
            _nak(message, seq, session, opcode, ErrInvalidSession);
        } else if (offset >= uint32_t(_openFile.size())) {
            _nak(message, seq, session, opcode, ErrEndOfFile);
        } else {
            _reply(message, seq, session, OpAck, opcode, offset, _openFile.mid(qsizetype(offset), maxDataLength));
        }
        break;
    case OpBurstReadFile: {
        if (!_sessionOpen || session != 0) {
            _nak(message, seq, session, opcode, ErrInvalidSession);
            break;
        }
        if (offset >= uint32_t(_openFile.size())) {
            _nak(message, seq, session, opcode, ErrEndOfFile);
            break;
        }
        uint16_t burstSeq = seq;
        for (uint32_t at = offset; at < uint32_t(_openFile.size()); at += maxDataLength) {
            const bool last = at + maxDataLength >= uint32_t(_openFile.size());
            _reply(message, burstSeq++, session, OpAck, opcode, at, _openFile.mid(qsizetype(at), maxDataLength), last);
        }
        break;
    }
    default:
        _nak(message, seq, session, opcode, ErrUnknownCommand);
        break;
    }
    return true;
}

void TestVehicleFtp::_reply(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t opcode,
    uint8_t requestOpcode, uint32_t offset, const QByteArray& data, bool burstComplete)
{
    uint8_t payload[251] = {};
    payload[seqOffset] = uint8_t(seq);
    payload[seqOffset + 1] = uint8_t(seq >> 8);
    payload[sessionOffset] = session;
    payload[opcodeOffset] = opcode;
    payload[sizeOffset] = uint8_t(data.size());
    payload[requestOpcodeOffset] = requestOpcode;
    payload[burstCompleteOffset] = burstComplete ? 1 : 0;
    std::memcpy(payload + offsetOffset, &offset, 4);
    std::memcpy(payload + dataOffset, data.constData(), size_t(std::min<qsizetype>(data.size(), maxDataLength)));
    _vehicle.send(mavlink_pack_file_transfer_protocol, uint8_t(0), request.sysid, request.compid, payload);
}

void TestVehicleFtp::_nak(
    const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t requestOpcode, uint8_t error)
{
    _reply(request, seq, session, OpNak, requestOpcode, 0, QByteArray(1, char(error)));
}
