/*
 * Downloads one file at a time from a vehicle component over the MAVLink file transfer protocol. A
 * transfer is a table of stages (open, burst read, gap filling, session reset, completion), each
 * with a begin, a reply and a timeout function; _advance steps through the table, and incoming
 * messages and the single timer are dispatched to the current stage. A non-empty _states marks a
 * running transfer, and _complete empties it before it reports the result. Requests and replies
 * are paired by _expectedIncomingSeqNumber, which _send moves on and the retries move back. The
 * burst stage writes data as it arrives and records the holes, which the gap stage then reads one
 * by one.
 */
#include "FTPManager.h"

#include "KVXTemporaryFile.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MAVLinkProtocol.h"
#include "MetadataVehicleInterface.h"
#include "mavlink_wire.h"
#include "msgs/file_transfer_protocol.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <cstring>

KVX_LOGGING_CATEGORY(FTPManagerLog, "FTPManagerLog")

namespace {

// The 12 header bytes leave 239 for data. encode and decode copy maxDataSize bytes behind the
// header, so maxDataSize must not exceed that.
constexpr int payloadSize = 251;
constexpr int headerSize = 12;

// Multi-byte fields go out low byte first, whatever the host's byte order: sequence number 0x0102
// becomes the bytes 02 01. Byte 7 has no field and stays zero from the memset.
void encode(const FTPManager::Request& request, uint8_t* payload)
{
    std::memset(payload, 0, payloadSize);
    payload[0] = uint8_t(request.seqNumber);
    payload[1] = uint8_t(request.seqNumber >> 8);
    payload[2] = request.session;
    payload[3] = request.opcode;
    payload[4] = request.size;
    payload[5] = request.reqOpcode;
    payload[6] = request.burstComplete;
    for (int i = 0; i < 4; i++) {
        payload[8 + i] = uint8_t(request.offset >> (8 * i));
    }
    std::memcpy(payload + headerSize, request.data, FTPManager::maxDataSize);
}

FTPManager::Request decode(const uint8_t* payload)
{
    FTPManager::Request request;
    request.seqNumber = uint16_t(payload[0] | (payload[1] << 8));
    request.session = payload[2];
    request.opcode = payload[3];
    request.size = payload[4];
    request.reqOpcode = payload[5];
    request.burstComplete = payload[6];
    request.offset = uint32_t(payload[8]) | (uint32_t(payload[9]) << 8) | (uint32_t(payload[10]) << 16)
        | (uint32_t(payload[11]) << 24);
    std::memcpy(request.data, payload + headerSize, FTPManager::maxDataSize);
    return request;
}

} // namespace

FTPManager::FTPManager(MetadataVehicleInterface& vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    // Single shot, because each request arms the timer anew in _send; a stage that gives up leaves
    // nothing ticking.
    _ackOrNakTimeoutTimer.setSingleShot(true);
    _ackOrNakTimeoutTimer.setInterval(KVXAppServices::testMode() ? ackTimeoutTestMsecs : ackTimeoutMsecs);
    connect(&_ackOrNakTimeoutTimer, &QTimer::timeout, this, &FTPManager::_ackOrNakTimeout);
}

FTPManager::ParsedURI FTPManager::parseURI(uint8_t fromCompId, const QString& uri)
{
    ParsedURI parsed;
    parsed.componentId = fromCompId == 0 ? 1 : fromCompId;
    parsed.path = uri;
    const QString scheme = QStringLiteral("mftp://");
    if (parsed.path.startsWith(scheme, Qt::CaseInsensitive)) {
        // Keeps the slash after "mftp:", so "mftp://etc/x" reads "/etc/x".
        parsed.path = parsed.path.mid(scheme.length() - 1);
    }
    // The accepted scheme is already cut off here, so a remaining "://" means another scheme or a
    // malformed URI.
    if (parsed.path.contains(QStringLiteral("://"))) {
        qCWarning(FTPManagerLog) << "Incorrect uri scheme or format" << uri;
        return parsed;
    }
    static const QRegularExpression componentMarker(QStringLiteral("^/??\\[\\;comp\\=(\\d+)\\]"));
    const QRegularExpressionMatch match = componentMarker.match(parsed.path);
    if (match.hasMatch()) {
        // The pattern guarantees digits, but not that they fit; a number too large for an unsigned
        // int fails here.
        bool ok = false;
        const uint number = match.captured(1).toUInt(&ok);
        if (!ok) {
            qCWarning(FTPManagerLog) << "Incorrect format for component id" << uri;
            return parsed;
        }
        parsed.componentId = uint8_t(number & 0xff);
        static const QRegularExpression anyMarker(QStringLiteral("\\[\\;comp\\=\\d+\\]"));
        parsed.path.remove(anyMarker);
    }
    parsed.ok = true;
    return parsed;
}

// Returns false, without emitting downloadComplete, when a transfer is running or when the URI or
// the local name is refused. Otherwise the first request is on its way and the result comes by
// signal.
bool FTPManager::download(
    uint8_t fromCompId, const QString& fromURI, const QString& toDir, const QString& fileName, bool checkSize)
{
    if (!_states.isEmpty()) {
        qCDebug(FTPManagerLog) << "download: a transfer is running";
        return false;
    }
    // The order matters: the gaps are known only after the burst stage, and the sessions may be
    // reset only when nothing is left to read. A reset that is never answered runs
    // _completeSuccess as its timeout, since the data has been received by then.
    _states = {
        { &FTPManager::_openBegin, &FTPManager::_openReply, &FTPManager::_openTimeout },
        { &FTPManager::_burstBegin, &FTPManager::_burstReply, &FTPManager::_burstTimeout },
        { &FTPManager::_fillBegin, &FTPManager::_fillReply, &FTPManager::_fillTimeout },
        { &FTPManager::_resetBegin, &FTPManager::_resetReply, &FTPManager::_completeSuccess },
        { &FTPManager::_completeSuccess, nullptr, nullptr },
    };
    _sessionId = 0;
    _expectedOffset = 0;
    _bytesWritten = 0;
    _fileSize = 0;
    _retryCount = 0;
    _remotePath.clear();
    _fileName.clear();
    _missingBlocks.clear();
    if (_file.isOpen()) {
        _file.close();
    }
    _toDir = toDir;
    _checkSize = checkSize;
    _lastOpenNakCode = ErrNone;

    const ParsedURI parsed = parseURI(fromCompId, fromURI);
    if (!parsed.ok) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        // The table was filled above and doubles as the busy flag; if it stayed filled, each later
        // download would be refused.
        _states.clear();
        return false;
    }
    _targetCompId = parsed.componentId;
    _remotePath = parsed.path;

    // Without a given name the last path section is used, so "/etc/x.json" is saved as "x.json". A
    // path that ends in a slash gives an empty name and is refused below.
    _fileName = fileName.isEmpty() ? _remotePath.section(QLatin1Char('/'), -1) : fileName;
    // The local name stays a plain file name inside the local directory.
    if (_fileName.isEmpty() || _fileName == QStringLiteral(".") || _fileName == QStringLiteral("..")
        || _fileName.contains(QLatin1Char('/')) || _fileName.contains(QLatin1Char('\\'))
        || _fileName.contains(QLatin1Char(':'))) {
        qCWarning(FTPManagerLog) << "download: local file name refused" << _fileName;
        _states.clear();
        return false;
    }
    // A name with "XXXXXX" is a template. The real name is only known when _openReply creates the
    // file.
    _nameTemplate = _fileName.contains(QLatin1String("XXXXXX")) ? _fileName : QString();
    qCDebug(FTPManagerLog) << "download" << _remotePath << "from component" << _targetCompId << "to" << _toDir
                           << _fileName;
    // One before the first stage, because _advance increments before it calls begin.
    _currentStateIndex = -1;
    _advance();
    return true;
}

// Swaps the stage table for one that closes the session on the vehicle. It does nothing while
// _fileSize is 0, which includes the time before the open reply has arrived. Burst packets still
// in flight then reach _terminateReply, which drops them by their request opcode.
void FTPManager::cancelDownload()
{
    if (_fileSize == 0 || _states.isEmpty()) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    _states = {
        { &FTPManager::_terminateBegin, &FTPManager::_terminateReply, &FTPManager::_terminateTimeout },
        { &FTPManager::_abortedComplete, nullptr, nullptr },
    };
    // _terminateBegin does not reset the count as _openBegin and _burstBegin do, so retries used
    // up by the interrupted stage would otherwise shorten this one.
    _retryCount = 0;
    _currentStateIndex = -1;
    _advance();
}

void FTPManager::_advance()
{
    _currentStateIndex++;
    if (_currentStateIndex < _states.count()) {
        (this->*_states[_currentStateIndex].begin)();
    }
}

// Ends the transfer; an empty errorMsg means success. A partly written file is removed on error.
// The state is cleared before the signal, so a connected slot can start the next download
// directly.
void FTPManager::_complete(const QString& errorMsg)
{
    const QString file = QDir(_toDir).absoluteFilePath(_fileName);
    _ackOrNakTimeoutTimer.stop();
    _states.clear();
    _currentStateIndex = -1;
    if (_file.isOpen()) {
        _file.close();
        if (!errorMsg.isEmpty()) {
            _file.remove();
        }
    }
    qCDebug(FTPManagerLog) << "download complete" << file << errorMsg;
    emit downloadComplete(file, errorMsg);
}

void FTPManager::_ackOrNakTimeout()
{
    if (_currentStateIndex < 0 || _currentStateIndex >= _states.count()) {
        return;
    }
    const TimeoutFn timeout = _states[_currentStateIndex].timeout;
    if (timeout) {
        (this->*timeout)();
    }
}

// Takes replies only from the component being read, addressed to this ground station, and only
// while a stage is active. What passes goes to the current stage, which makes its own checks of
// opcode, session and sequence number.
void FTPManager::handleMavlinkMessage(const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL || message.sysid != _vehicle.vehicleId()
        || message.compid != _targetCompId || _currentStateIndex == -1) {
        return;
    }
    mavlink_file_transfer_protocol_t ftp;
    mavlink_decode_file_transfer_protocol(&message, &ftp);
    if (ftp.target_system != _vehicle.gcsSystemId()) {
        return;
    }
    const Request reply = decode(ftp.payload);
    // Older than expected: the answer to a request already answered or given up.
    if (int16_t(uint16_t(_expectedIncomingSeqNumber - reply.seqNumber)) > 0) {
        qCDebug(FTPManagerLog) << "old reply dropped" << reply.seqNumber << "expected" << _expectedIncomingSeqNumber;
        return;
    }
    // Newer numbers than expected get through on purpose: after lost burst packets the next one
    // arrives with a higher number, and _burstReply has to see it. The signed 16-bit difference
    // above also survives the wrap: expected 65534 and reply 2 give -4, so the reply is kept.
    const ReplyFn handler = _states[_currentStateIndex].reply;
    if (handler) {
        (this->*handler)(reply);
    }
}

void FTPManager::_send(Request& request)
{
    // Armed before the link is looked up, so that a missing link also ends in the stage's timeout
    // instead of a transfer that waits forever.
    _ackOrNakTimeoutTimer.start();
    const SharedLinkInterfacePtr link = _vehicle.primaryLink();
    if (!link) {
        qCDebug(FTPManagerLog) << "_send: no primary link; the timeout deals with it";
        return;
    }
    // A request takes the next number and its reply the one after: with 0 expected, the request
    // carries 1 and the reply must carry 2. The following exchange uses 3 and 4.
    request.seqNumber = uint16_t(_expectedIncomingSeqNumber + 1);
    _expectedIncomingSeqNumber = uint16_t(_expectedIncomingSeqNumber + 2);
    uint8_t payload[payloadSize];
    encode(request, payload);
    mavlink_message_t message {};
    mavlink_pack_file_transfer_protocol(uint8_t(_vehicle.gcsSystemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, 0, uint8_t(_vehicle.vehicleId()), _targetCompId, payload);
    _vehicle.transmitOnLink(link.get(), message);
}

void FTPManager::_resend(Request& request)
{
    // The repetition carries the lost request's sequence number.
    _expectedIncomingSeqNumber = uint16_t(_expectedIncomingSeqNumber - 2);
    _send(request);
}

// Turns a Nak into text. The first data byte is the error code; ErrFailErrno has a second byte
// with the errno, so size 2 with data[1] = 13 reads "errno 13". The table is indexed by code, so
// its order must match the ErrorCode values.
QString FTPManager::errorText(const Request& reply)
{
    const uint8_t code = reply.data[0];
    if (code == ErrFailErrno) {
        return reply.size == 2 ? QStringLiteral("errno %1").arg(reply.data[1]) : QStringLiteral("Invalid Nak format");
    }
    if (reply.size != 1) {
        return QStringLiteral("Invalid Nak format");
    }
    static const char* const texts[] = { "None", "Fail", "Fail Errorno", "Invalid Data Size", "Invalid Session",
        "No Sessions Available", "EOF", "Unknown Command", "File Already Exists", "File Protected", "File Not Found" };
    return code < std::size(texts) ? QString::fromLatin1(texts[code]) : QStringLiteral("Unknown Error");
}

// On failure the transfer has already been completed with an error when this returns false.
// Callers must then return at once and neither send nor advance.
bool FTPManager::_writeData(uint32_t offset, const uint8_t* data, uint8_t size)
{
    if (!_file.seek(qint64(offset)) || _file.write(reinterpret_cast<const char*>(data), size) != size) {
        _complete(tr("Download failed: Error saving file"));
        return false;
    }
    _bytesWritten += size;
    return true;
}

void FTPManager::_emitProgress()
{
    // Besides avoiding a division by zero, this keeps an empty file from reporting progress.
    if (_fileSize != 0) {
        emit commandProgress(float(_bytesWritten) / float(_fileSize));
    }
}

bool FTPManager::_dataReplyBounded(const Request& reply) const
{
    // Never read past the data field, never write past the size the open reply announced.
    if (reply.size > maxDataSize || quint64(reply.offset) + reply.size > quint64(_fileSize)) {
        qCWarning(FTPManagerLog) << "data reply out of bounds refused: offset" << reply.offset << "size" << reply.size
                                 << "file size" << _fileSize;
        return false;
    }
    return true;
}

// Open

void FTPManager::_openBegin()
{
    _retryCount = 0;
    _sendOpen();
}

void FTPManager::_sendOpen()
{
    Request request;
    request.opcode = OpOpenFileRO;
    // The cut keeps the copy inside the data field; a longer path is sent truncated.
    const QByteArray path = _remotePath.toUtf8().left(maxDataSize);
    std::memcpy(request.data, path.constData(), size_t(path.size()));
    request.size = uint8_t(qstrnlen(path.constData(), uint(path.size())));
    request.offset = 0;
    _send(request);
}

void FTPManager::_openReply(const Request& reply)
{
    if (reply.reqOpcode != OpOpenFileRO || reply.seqNumber != _expectedIncomingSeqNumber) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    if (reply.opcode == OpAck) {
        // An open Ack carries the file size as four little-endian bytes: E8 03 00 00 is 1000. This
        // size bounds each later data reply.
        if (reply.size != 4) {
            _complete(tr("Download failed"));
            return;
        }
        _sessionId = reply.session;
        std::memcpy(&_fileSize, reply.data, 4);
        _fileSize = qFromLittleEndian(_fileSize);
        _expectedOffset = 0;
        bool created = false;
        if (_nameTemplate.isEmpty()) {
            _file.setFileName(QDir(_toDir).absoluteFilePath(_fileName));
            created = _file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        } else {
            created = KVXTemporaryFile::createUnique(_file, _toDir, _nameTemplate);
            if (created) {
                // Takes over the name that was really created, so that _complete reports the
                // existing file and not the template.
                _fileName = QFileInfo(_file.fileName()).fileName();
            }
        }
        if (!created) {
            qCWarning(FTPManagerLog) << "cannot create" << _file.fileName() << _file.errorString();
            _complete(tr("Download failed"));
            return;
        }
        _advance();
    } else if (reply.opcode == OpNak) {
        // Stored before _complete, so that a slot connected to downloadComplete can already see
        // it.
        _lastOpenNakCode = ErrorCode(reply.data[0]);
        _complete(tr("Download failed") + QStringLiteral(": ") + errorText(reply));
    }
}

void FTPManager::_openTimeout()
{
    // Retried like every other step: one lost reply does not cost the transfer.
    if (++_retryCount > maxRetries) {
        _complete(tr("Download failed"));
        return;
    }
    // _send adds the 2 again, so the repetition has the same number as the lost request: 2 goes
    // back to 0, and the request is sent as 1 once more. A late reply to the first copy is then
    // still accepted. _sendOpen is called rather than _openBegin, which would reset the retry
    // count.
    _expectedIncomingSeqNumber = uint16_t(_expectedIncomingSeqNumber - 2);
    _sendOpen();
}

// Burst read

void FTPManager::_burstBegin()
{
    _retryCount = 0;
    _sendBurst();
}

void FTPManager::_sendBurst()
{
    Request request;
    request.opcode = OpBurstReadFile;
    request.session = _sessionId;
    request.offset = _expectedOffset;
    request.size = maxDataSize;
    _send(request);
}

// One burst request is answered by many packets, so the sequence number is not required to match.
// Progress is tracked by _expectedOffset, the end of the data received so far; it only moves
// forward in this stage.
void FTPManager::_burstReply(const Request& reply)
{
    if (reply.reqOpcode != OpBurstReadFile || reply.session != _sessionId) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    if (reply.opcode == OpAck) {
        // Data from before the expected offset was already written or is listed as missing. It is
        // dropped, but the timer must run again because it was stopped above.
        if (reply.offset < _expectedOffset || !_dataReplyBounded(reply)) {
            _ackOrNakTimeoutTimer.start();
            return;
        }
        // A jump in the offset means lost packets: expected 400 and received 600 records a block
        // of 200 bytes at 400. The burst carries on, and the gap stage fetches the block later.
        if (reply.offset > _expectedOffset) {
            _missingBlocks.append({ _expectedOffset, reply.offset - _expectedOffset });
        }
        if (!_writeData(reply.offset, reply.data, reply.size)) {
            return;
        }
        _expectedOffset = reply.offset + reply.size;
        if (reply.burstComplete) {
            // The vehicle has finished this burst, so the next request continues from its last
            // number: after packet 7 the request is 8 and its first reply 9.
            _expectedIncomingSeqNumber = reply.seqNumber;
            _retryCount = 0;
            _sendBurst();
        } else {
            _expectedIncomingSeqNumber = uint16_t(reply.seqNumber + 1);
            _ackOrNakTimeoutTimer.start();
        }
        _emitProgress();
    } else if (reply.opcode == OpNak) {
        if (reply.data[0] == ErrEOF) {
            // The number tells whether data just before the end was lost. After data packet 5 the
            // value 6 is expected; an end-of-file Nak with 6 ends the stage, while one with 8
            // means that two packets are missing, and reading resumes at _expectedOffset.
            if (reply.seqNumber == _expectedIncomingSeqNumber) {
                _advance();
            } else {
                // Packets before the end were lost: read on from where the data stopped.
                _expectedIncomingSeqNumber = reply.seqNumber;
                _retryCount = 0;
                _sendBurst();
            }
        } else {
            _complete(tr("Download failed"));
        }
    }
}

void FTPManager::_burstTimeout()
{
    if (++_retryCount > maxRetries) {
        _complete(tr("Download failed"));
        return;
    }
    _expectedIncomingSeqNumber = uint16_t(_expectedIncomingSeqNumber - 2);
    // Asks again from _expectedOffset, so data that has already arrived is not requested twice.
    _sendBurst();
}

// Gap filling

void FTPManager::_fillNext(bool firstTry)
{
    // No block left means that the stage is done; the size check then decides between the next
    // stage and failure.
    if (_missingBlocks.isEmpty()) {
        if (_sizeCheckPasses()) {
            _advance();
        } else {
            _complete(tr("Download failed"));
        }
        return;
    }
    const MissingBlock& block = _missingBlocks.first();
    Request request;
    request.opcode = OpReadFile;
    request.session = _sessionId;
    request.offset = block.offset;
    // The minimum is taken in 32 bits before the narrowing; a block of 500 bytes cast directly
    // would become 244. Larger blocks are read in several requests.
    request.size = uint8_t(std::min<uint32_t>(block.count, maxDataSize));
    if (firstTry) {
        _retryCount = 0;
    } else {
        _expectedIncomingSeqNumber = uint16_t(_expectedIncomingSeqNumber - 2);
    }
    // From here on this is the offset that the reply must carry, no longer the end of the burst
    // data.
    _expectedOffset = block.offset;
    _send(request);
}

void FTPManager::_fillReply(const Request& reply)
{
    if (reply.reqOpcode != OpReadFile || reply.seqNumber != _expectedIncomingSeqNumber || reply.session != _sessionId) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    if (reply.opcode == OpAck) {
        MissingBlock& block = _missingBlocks.first();
        // The reply may be shorter than asked but not longer than the block, or the unsigned
        // block.count would wrap in the subtraction below. A reply that does not fit counts as a
        // failed try and the same read is repeated.
        if (reply.offset != _expectedOffset || !_dataReplyBounded(reply) || reply.size > block.count) {
            if (++_retryCount > maxRetries) {
                _complete(tr("Download failed"));
            } else {
                _fillNext(false);
            }
            return;
        }
        if (!_writeData(reply.offset, reply.data, reply.size)) {
            return;
        }
        // A short reply only shrinks the block: 200 bytes at 400 answered with 150 leaves 50 at
        // 550, which _fillNext requests next.
        block.offset += reply.size;
        block.count -= reply.size;
        if (block.count == 0) {
            // The reference block is invalid after this and must not be used below.
            _missingBlocks.removeFirst();
        }
        _fillNext(true);
        _emitProgress();
    } else if (reply.opcode == OpNak) {
        if (reply.data[0] == ErrEOF && _sizeCheckPasses()) {
            _advance();
        } else {
            _complete(tr("Download failed"));
        }
    }
}

void FTPManager::_fillTimeout()
{
    if (++_retryCount > maxRetries) {
        _complete(tr("Download failed"));
        return;
    }
    _fillNext(false);
}

// Reset sessions

void FTPManager::_resetBegin()
{
    // This stage needs no retry count: its timeout entry finishes the transfer on the first
    // expiry.
    Request request;
    request.opcode = OpResetSessions;
    _send(request);
}

void FTPManager::_resetReply(const Request& reply)
{
    if (reply.reqOpcode != OpResetSessions || reply.seqNumber != _expectedIncomingSeqNumber) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    if (reply.opcode == OpAck) {
        _advance();
    } else if (reply.opcode == OpNak) {
        // A refused reset does not spoil the download, as the file has been received.
        _completeSuccess();
    }
}

// Terminate session (cancel)

void FTPManager::_terminateBegin()
{
    _sendTerminate();
}

void FTPManager::_sendTerminate()
{
    Request request;
    request.opcode = OpTerminateSession;
    request.session = _sessionId;
    _send(request);
}

void FTPManager::_terminateReply(const Request& reply)
{
    if (reply.reqOpcode != OpTerminateSession || reply.seqNumber != _expectedIncomingSeqNumber) {
        return;
    }
    _ackOrNakTimeoutTimer.stop();
    // Ack and Nak are treated alike, because the transfer is being given up in either case.
    _advance();
}

void FTPManager::_terminateTimeout()
{
    if (++_retryCount > maxRetries) {
        _complete(tr("Download failed"));
        return;
    }
    _sendTerminate();
}
