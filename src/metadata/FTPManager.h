#pragma once

// Download-only MAVLink FTP client (FILE_TRANSFER_PROTOCOL): one file at a time from one component
// of the vehicle, opened read-only, streamed with burst reads, the blocks a burst lost re-read one
// by one, the vehicle's sessions reset at the end. The vehicle owns one; the packed parameter file,
// the component metadata and camera definitions come through it.
//
// Replies are matched on sender, target system, opcode answered, session and sequence number;
// data replies are bounded by the data field and by the file size the open reply announced.
//
// Threading: GUI thread only; messages arrive through the vehicle's dispatch.

#include "mavlink_types.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class MetadataVehicleInterface;

class FTPManager : public QObject
{
    Q_OBJECT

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
    enum ErrorCode : uint8_t {
        ErrNone = 0,
        ErrFail = 1,
        ErrFailErrno = 2,
        ErrInvalidDataSize = 3,
        ErrInvalidSession = 4,
        ErrNoSessionsAvailable = 5,
        ErrEOF = 6,
        ErrUnknownCommand = 7,
        ErrFileExists = 8,
        ErrFileProtected = 9,
        ErrFileNotFound = 10,
    };

    // The payload of FILE_TRANSFER_PROTOCOL, decoded.
    struct Request {
        uint16_t seqNumber = 0;
        uint8_t session = 0;
        uint8_t opcode = 0;
        uint8_t size = 0;
        uint8_t reqOpcode = 0;
        uint8_t burstComplete = 0;
        uint32_t offset = 0;
        uint8_t data[239] = {};
    };
    static constexpr int maxDataSize = 239;
    static constexpr int ackTimeoutMsecs = 1000;
    static constexpr int ackTimeoutTestMsecs = 10;
    static constexpr int maxRetries = 3;

    FTPManager(MetadataVehicleInterface& vehicle, QObject* parent = nullptr);

    // fromCompId: the component when the URI names none (0 means 1). fileName empty: the last
    // element of the remote path. A fileName holding "XXXXXX" is a template: the local file is
    // created exclusively under a name drawn from it (KVXTemporaryFile::uniqueName), never over an
    // existing file, and downloadComplete names the file used. True when the transfer started: one
    // downloadComplete follows.
    bool download(uint8_t fromCompId, const QString& fromURI, const QString& toDir, const QString& fileName = QString(),
        bool checkSize = true);
    // Only once the open reply announced the file size.
    void cancelDownload();
    // Tests on a loaded machine may widen the 10 ms of test mode.
    void setAckTimeoutMsecs(int msecs) { _ackOrNakTimeoutTimer.setInterval(msecs); }
    bool isIdle() const { return _states.isEmpty() && _currentStateIndex == -1; }

    // Exposed for tests: the NAK text of a reply and the URI split.
    static QString errorText(const Request& reply);
    struct ParsedURI {
        bool ok = false;
        uint8_t componentId = 1;
        QString path;
    };
    static ParsedURI parseURI(uint8_t fromCompId, const QString& uri);

    // The NAK code that ended the last open, ErrNone when it did not end by a NAK: callers branch on
    // this rather than on the error text.
    ErrorCode lastOpenNakCode() const { return _lastOpenNakCode; }

    uint16_t expectedIncomingSeqNumber() const { return _expectedIncomingSeqNumber; }
    void setExpectedIncomingSeqNumber(uint16_t seq) { _expectedIncomingSeqNumber = seq; }

public slots:
    void handleMavlinkMessage(const mavlink_message_t& message);

signals:
    void downloadComplete(const QString& file, const QString& errorMsg);
    void commandProgress(float value);

private slots:
    void _ackOrNakTimeout();

private:
    using BeginFn = void (FTPManager::*)();
    using ReplyFn = void (FTPManager::*)(const Request& reply);
    using TimeoutFn = void (FTPManager::*)();
    struct State {
        BeginFn begin = nullptr;
        ReplyFn reply = nullptr;
        TimeoutFn timeout = nullptr;
    };
    struct MissingBlock {
        uint32_t offset = 0;
        uint32_t count = 0;
    };

    void _advance();
    void _complete(const QString& errorMsg);
    void _completeSuccess() { _complete(QString()); }
    void _send(Request& request);
    void _resend(Request& request);
    bool _writeData(uint32_t offset, const uint8_t* data, uint8_t size);
    void _emitProgress();
    bool _dataReplyBounded(const Request& reply) const;

    void _openBegin();
    void _openReply(const Request& reply);
    void _openTimeout();
    void _sendOpen();
    void _burstBegin();
    void _burstReply(const Request& reply);
    void _burstTimeout();
    void _sendBurst();
    void _fillBegin() { _fillNext(true); }
    void _fillNext(bool firstTry);
    void _fillReply(const Request& reply);
    void _fillTimeout();
    void _resetBegin();
    void _resetReply(const Request& reply);
    void _terminateBegin();
    void _terminateReply(const Request& reply);
    void _terminateTimeout();
    void _sendTerminate();
    void _abortedComplete() { _complete(QStringLiteral("Aborted")); }
    bool _sizeCheckPasses() const { return !_checkSize || _bytesWritten == _fileSize; }

    MetadataVehicleInterface& _vehicle;
    uint8_t _targetCompId = 1;
    QList<State> _states;
    int _currentStateIndex = -1;
    uint16_t _expectedIncomingSeqNumber = 0;
    QTimer _ackOrNakTimeoutTimer;

    uint8_t _sessionId = 0;
    uint32_t _expectedOffset = 0;
    uint32_t _bytesWritten = 0;
    QList<MissingBlock> _missingBlocks;
    QString _remotePath;
    QString _toDir;
    QString _fileName;
    QString _nameTemplate; // set: _fileName is drawn from it when the file is created
    uint32_t _fileSize = 0;
    QFile _file;
    int _retryCount = 0;
    bool _checkSize = true;
    ErrorCode _lastOpenNakCode = ErrNone;
};
