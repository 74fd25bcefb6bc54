/*
 * Serves file reads from memory over FILE_TRANSFER_PROTOCOL. handleMessage parses and records a
 * request, then ignores it, repeats the saved answers or passes it to _handle, which keeps the
 * single session. Answers leave through _reply, where they may be saved, dropped or filtered
 * before being packed. A client has to open a file first, use the session id from that answer for
 * its reads, and end the session before opening another file.
 */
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

// Widening each byte before the shift keeps a high top byte from overflowing a signed int.
uint32_t readU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

} // namespace

int TestVehicleFtp::requestCount(uint8_t opcode) const
{
    int count = 0;
    for (const Request& request : _requests) {
        count += request.opcode == opcode ? 1 : 0;
    }
    return count;
}

// Clears only the record of requests; the session, the drop rules and the answers saved for a
// repetition stay.
void TestVehicleFtp::clearRequests()
{
    _requests.clear();
    _requestOpcodes.clear();
}

void TestVehicleFtp::dropReplies(uint8_t requestOpcode, int nth, int count)
{
    // nth counts from 1, so nth 2 with count 1 lets one answer pass, loses the second and is then
    // spent.
    _drops.append({ requestOpcode, nth - 1, count });
}

// Only the first unspent rule for the opcode acts on an answer, so rules for one opcode run one
// after another. With rules for nth 1 and then nth 2, answer 1 is lost, answer 2 uses up the
// second rule's skip, and answer 3 is lost.
bool TestVehicleFtp::_dropped(uint8_t requestOpcode)
{
    for (DropRule& rule : _drops) {
        if (rule.requestOpcode != requestOpcode || rule.remaining <= 0) {
            continue;
        }
        if (rule.skip > 0) {
            rule.skip--;
            return false;
        }
        rule.remaining--;
        return true;
    }
    return false;
}

bool TestVehicleFtp::handleMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL) {
        return false;
    }
    mavlink_file_transfer_protocol_t ftp;
    mavlink_decode_file_transfer_protocol(&message, &ftp);
    const uint8_t* const payload = ftp.payload;
    Request request;
    request.seq = readU16(payload + seqOffset);
    request.session = payload[sessionOffset];
    request.opcode = payload[opcodeOffset];
    request.size = payload[sizeOffset];
    request.offset = readU32(payload + offsetOffset);
    // The size byte can claim up to 255, but only 239 bytes follow the header, so the cap keeps
    // the read inside the payload.
    request.data
        = QByteArray(reinterpret_cast<const char*>(payload + dataOffset), std::min<int>(request.size, maxDataLength));
    // Recorded ahead of the checks below, so ignored and repeated requests count as well.
    _requestOpcodes.append(request.opcode);
    _requests.append(request);
    if (_ignored.contains(request.opcode)) {
        return true;
    }

    // The same request again: its answer was lost on the way, so it goes once more.
    if (_haveLast && request.seq == _lastSeq && request.opcode != OpBurstReadFile) {
        // Replaying avoids running the request twice: a repeated open would otherwise find its own
        // session in use and be refused. _recording is false here, so _reply does not append to
        // the list being walked. Drop rules and the filter apply again to the replayed answers.
        for (const Reply& reply : std::as_const(_lastReplies)) {
            _reply(message, reply.seq, reply.session, reply.opcode, reply.requestOpcode, reply.offset, reply.data,
                reply.burstComplete);
        }
        return true;
    }
    // A burst forgets the saved answers and saves none of its own, so a repeated burst is served
    // afresh from the file.
    _haveLast = request.opcode != OpBurstReadFile;
    _lastSeq = request.seq;
    _lastReplies.clear();
    _recording = _haveLast;
    _handle(message, request);
    _recording = false;
    return true;
}

void TestVehicleFtp::_handle(const mavlink_message_t& message, const Request& request)
{
    // The cast wraps the answer's sequence from 65535 to 0.
    const uint16_t seq = uint16_t(request.seq + 1);
    const uint8_t opcode = request.opcode;
    switch (opcode) {
    case OpResetSessions:
        // The session is closed even when the scripted refusal is sent.
        _sessionOpen = false;
        if (_resetSessionsNak) {
            _nak(message, seq, request.session, opcode, ErrFail);
        } else {
            _reply(message, seq, request.session, OpAck, opcode, 0, QByteArray());
        }
        break;
    case OpTerminateSession:
        _sessionOpen = false;
        _reply(message, seq, request.session, OpAck, opcode, 0, QByteArray());
        break;
    case OpOpenFileRO: {
        // A scripted refusal comes before the session and file checks; -1 means none is set.
        if (_openNak >= 0) {
            _nak(message, seq, request.session, opcode, uint8_t(_openNak), _openErrno);
            break;
        }
        if (_sessionOpen) {
            _nak(message, seq, request.session, opcode, ErrNoSessionsAvailable);
            break;
        }
        // The path ends at the first NUL or, without one, at the request's size.
        QString path = QString::fromUtf8(
            request.data.constData(), int(qstrnlen(request.data.constData(), uint(request.data.size()))));
        // As on a flight controller's file system, "//etc/x" is "/etc/x".
        while (path.contains(QStringLiteral("//"))) {
            // One pass can leave a new pair behind, as "///" turns into "//", hence the loop.
            path.replace(QStringLiteral("//"), QStringLiteral("/"));
        }
        const auto file = _files.constFind(path);
        if (file == _files.constEnd()) {
            _nak(message, seq, request.session, opcode, ErrFileNotFound);
            break;
        }
        _sessionOpen = true;
        // The session holds its own contents, so setFile or removeFile during a transfer does not
        // affect it.
        _openFile = file.value();
        const uint32_t length = uint32_t(_openFile.size());
        // The open answer's data is the file length in four bytes.
        QByteArray data(4, '\0');
        std::memcpy(data.data(), &length, 4);
        _reply(message, seq, _sessionId, OpAck, opcode, 0, data);
        break;
    }
    case OpReadFile:
        if (!_sessionOpen || request.session != _sessionId) {
            _nak(message, seq, request.session, opcode, ErrInvalidSession);
        } else if (request.offset >= uint32_t(_openFile.size())) {
            // An empty file opens normally, and its first read ends here.
            _nak(message, seq, request.session, opcode, ErrEndOfFile);
        } else {
            // mid() shortens the last piece: in a 500-byte file, 239 bytes wanted at offset 478
            // give 22.
            const int wanted = std::min<int>(request.size, maxDataLength);
            _reply(message, seq, request.session, OpAck, opcode, request.offset,
                _openFile.mid(qsizetype(request.offset), wanted));
        }
        break;
    case OpBurstReadFile:
        _burst(message, request, seq);
        break;
    default:
        _nak(message, seq, request.session, opcode, ErrUnknownCommand);
        break;
    }
}

void TestVehicleFtp::_burst(const mavlink_message_t& message, const Request& request, uint16_t seq)
{
    if (!_sessionOpen || request.session != _sessionId) {
        _nak(message, seq, request.session, OpBurstReadFile, ErrInvalidSession);
        return;
    }
    const uint32_t size = uint32_t(_openFile.size());
    if (request.offset >= size) {
        _nak(message, seq, request.session, OpBurstReadFile, ErrEndOfFile);
        return;
    }
    uint16_t burstSeq = seq;
    int packets = 0;
    for (uint32_t at = request.offset; at < size; at += maxDataLength) {
        packets++;
        // The packet that reaches the end is marked last, so no empty packet follows. For 500
        // bytes from offset 0 the packets start at 0, 239 and 478 and the third is last; with a
        // packet count of 2 it is the one at 239. Each packet takes the next sequence number.
        const bool last = at + maxDataLength >= size || (_burstPacketCount > 0 && packets == _burstPacketCount);
        _reply(message, burstSeq++, request.session, OpAck, OpBurstReadFile, at,
            _openFile.mid(qsizetype(at), maxDataLength), last);
        if (last) {
            break;
        }
    }
}

void TestVehicleFtp::_reply(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t opcode,
    uint8_t requestOpcode, uint32_t offset, const QByteArray& data, bool burstComplete)
{
    Reply reply { seq, session, opcode, requestOpcode, uint8_t(std::min<qsizetype>(data.size(), 255)), burstComplete,
        offset, data };
    // Saved before dropping and filtering, so a repetition starts from the unaltered answer.
    if (_recording) {
        _lastReplies.append(reply);
    }
    // An answer taken by a drop rule never reaches the filter.
    if (_dropped(requestOpcode) || (_filter && !_filter(reply))) {
        return;
    }
    // 251 bytes are the 12-byte header plus 239 of data. The rest stays zero when the data is
    // shorter.
    uint8_t payload[251] = {};
    payload[seqOffset] = uint8_t(reply.seq);
    payload[seqOffset + 1] = uint8_t(reply.seq >> 8);
    payload[sessionOffset] = reply.session;
    payload[opcodeOffset] = reply.opcode;
    payload[sizeOffset] = reply.size;
    payload[requestOpcodeOffset] = reply.requestOpcode;
    payload[burstCompleteOffset] = reply.burstComplete ? 1 : 0;
    std::memcpy(payload + offsetOffset, &reply.offset, 4);
    std::memcpy(
        payload + dataOffset, reply.data.constData(), size_t(std::min<qsizetype>(reply.data.size(), maxDataLength)));
    // Another sender component means packing the message here; both ways address it to the
    // requester.
    if (_replyComponentId != 0) {
        mavlink_message_t message {};
        mavlink_pack_file_transfer_protocol(_vehicle.systemId(), _replyComponentId, TestVehicle::packChannel, &message,
            uint8_t(0), request.sysid, request.compid, payload);
        _vehicle.sendMessage(message);
        return;
    }
    _vehicle.send(mavlink_pack_file_transfer_protocol, uint8_t(0), request.sysid, request.compid, payload);
}

void TestVehicleFtp::_nak(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t requestOpcode,
    uint8_t error, int errnoValue)
{
    // The data is the error code, followed by the errno if one is given: ErrFailErrno with 13
    // gives the bytes 2 and 13, and a size of 2.
    QByteArray data(1, char(error));
    if (errnoValue >= 0) {
        data.append(char(errnoValue));
    }
    _reply(request, seq, session, OpNak, requestOpcode, 0, data);
}
