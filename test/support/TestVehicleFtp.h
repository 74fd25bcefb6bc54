#pragma once

// The test vehicle's MAVLink FTP server for reads of in-memory files: OpenFileRO, ReadFile,
// BurstReadFile, TerminateSession and ResetSessions; any other opcode is refused with
// UnknownCommand, a missing file with FileNotFound. One session at a time (session 0). Each answer
// carries the request's sequence number + 1, as the protocol asks.

#include "TestVehicleResponder.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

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
        ErrInvalidSession = 4,
        ErrNoSessionsAvailable = 5,
        ErrEndOfFile = 6,
        ErrUnknownCommand = 7,
        ErrFileNotFound = 10,
    };

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    void setFile(const QString& path, const QByteArray& contents) { _files.insert(path, contents); }
    void removeFile(const QString& path) { _files.remove(path); }
    // Opcodes of the requests received, in order.
    const QList<uint8_t>& requestOpcodes() const { return _requestOpcodes; }

    static constexpr int maxDataLength = 239;

private:
    void _reply(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t opcode, uint8_t requestOpcode,
        uint32_t offset, const QByteArray& data, bool burstComplete = false);
    void _nak(const mavlink_message_t& request, uint16_t seq, uint8_t session, uint8_t requestOpcode, uint8_t error);

    QHash<QString, QByteArray> _files;
    QList<uint8_t> _requestOpcodes;
    bool _sessionOpen = false;
    QByteArray _openFile;
};
