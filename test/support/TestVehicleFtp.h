#pragma once

// The test vehicle's MAVLink FTP server for reads of in-memory files: OpenFileRO, ReadFile,
// BurstReadFile, TerminateSession and ResetSessions; any other opcode is refused with
// UnknownCommand, a missing file with FileNotFound. One session at a time. Each answer carries the
// request's sequence number + 1, as the protocol asks; a request repeated with the same sequence
// number (its answer was lost) gets the same answer again, as flight controllers do.
//
// Bursts: packets of 239 bytes from the requested offset, burstPacketCount() of them (0: up to the
// end of the file), the last one marked burst complete.
//
// Faults: dropReplies(requestOpcode, nth, count) loses answers deterministically; a reply filter
// sees every answer before it leaves and may change it or drop it (return false).

#include "TestVehicleResponder.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class TestVehicleFtp : public TestVehicleResponder
{
public:
    enum Opcode : uint8_t {
        OpNone = 0,
        OpTerminateSession = 1,
        OpResetSessions = 2,
        OpListDirectory = 3,
        OpOpenFileRO = 4,
        OpReadFile = 5,
        OpBurstReadFile = 15,
        OpAck = 128,
        OpNak = 129,
    };
    enum Error : uint8_t {
        ErrFail = 1,
        ErrFailErrno = 2,
        ErrInvalidSession = 4,
        ErrNoSessionsAvailable = 5,
        ErrEndOfFile = 6,
        ErrUnknownCommand = 7,
        ErrFileNotFound = 10,
    };
    struct Request {
        uint16_t seq = 0;
        uint8_t session = 0;
        uint8_t opcode = 0;
        uint8_t size = 0;
        uint32_t offset = 0;
        QByteArray data; // size bytes
    };
    struct Reply {
        uint16_t seq = 0;
        uint8_t session = 0;
        uint8_t opcode = 0;
        uint8_t requestOpcode = 0;
        uint8_t size = 0; // sent as is; data beyond 239 bytes is cut
        bool burstComplete = false;
        uint32_t offset = 0;
        QByteArray data;
    };
    using ReplyFilter = std::function<bool(Reply& reply)>;

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    // Answers as this component instead of the vehicle's own (a camera's FTP server); 0: the vehicle's.
    void setReplyComponentId(uint8_t componentId) { _replyComponentId = componentId; }

    void setFile(const QString& path, const QByteArray& contents) { _files.insert(path, contents); }
    void removeFile(const QString& path) { _files.remove(path); }
    // Opcodes of the requests received, in order.
    const QList<uint8_t>& requestOpcodes() const { return _requestOpcodes; }
    const QList<Request>& requests() const { return _requests; }
    int requestCount(uint8_t opcode) const;
    void clearRequests();

    void setSessionId(uint8_t sessionId) { _sessionId = sessionId; }
    void setBurstPacketCount(int packets) { _burstPacketCount = packets; }
    // Answers to the open request, in place of the file table's: a NAK with the code (and errno).
    void setOpenNak(uint8_t error, int errnoValue = -1)
    {
        _openNak = error;
        _openErrno = errnoValue;
    }
    void setResetSessionsNak(bool nak) { _resetSessionsNak = nak; }
    // Silent to this opcode (for timeouts).
    void ignore(uint8_t opcode) { _ignored.append(opcode); }
    void dropReplies(uint8_t requestOpcode, int nth, int count = 1);
    void setReplyFilter(ReplyFilter filter) { _filter = std::move(filter); }

    static constexpr int maxDataLength = 239;

private:
    struct DropRule {
        uint8_t requestOpcode = 0;
        int skip = 0;
        int remaining = 0;
    };

    void _handle(const mavlink_message_t& message, const Request& request);
    void _reply(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t opcode, uint8_t requestOpcode,
        uint32_t offset, const QByteArray& data, bool burstComplete = false);
    void _nak(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t requestOpcode, uint8_t error,
        int errnoValue = -1);
    void _burst(const mavlink_message_t& message, const Request& request, uint16_t seq);
    bool _dropped(uint8_t requestOpcode);

    uint8_t _replyComponentId = 0;
    QHash<QString, QByteArray> _files;
    QList<uint8_t> _requestOpcodes;
    QList<Request> _requests;
    bool _sessionOpen = false;
    uint8_t _sessionId = 0;
    QByteArray _openFile;
    int _burstPacketCount = 0;
    int _openNak = -1;
    int _openErrno = -1;
    bool _resetSessionsNak = false;
    QList<uint8_t> _ignored;
    QList<DropRule> _drops;
    ReplyFilter _filter;
    // The last request answered (not bursts) and its answers, for a repetition of it.
    bool _haveLast = false;
    uint16_t _lastSeq = 0;
    QList<Reply> _lastReplies;
    bool _recording = false;
};
