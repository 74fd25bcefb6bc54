// The telemetry log of MAVLinkProtocol: recording while vehicles are connected, saving to the
// telemetry save directory, and recovery of recordings an earlier run left behind.

#include "MAVLinkProtocol.h"

#include "CommsSettings.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXTemporaryFile.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"
#include "msgs/setup_signing.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

// Collects telemetry records in one memory buffer, writes them in blocks to a temporary file, and
// copies that file into the save directory when recording stops. A heartbeat opens the file
// through _startLogging; from then on _logMessage and logSentBytes append to the same buffer,
// which _writeLogBuffer empties when a block is full, on the timer's tick and at closing. Signing
// keys are zeroed in the buffer, before a record counts as held. When the last vehicle goes,
// _stopLogging closes the file and either saves or removes it. A file that could not be saved
// stays behind for recoverTempLogFiles.
KVX_DECLARE_LOGGING_CATEGORY(MAVLinkProtocolLog)

namespace {

constexpr qsizetype timestampLength = 8;
// 8 + 1 + 1 bytes; the key takes up the rest of the payload.
constexpr qsizetype setupSigningKeyOffset = 10; // initial_timestamp, target_system, target_component
// Also the slack _logRoom adds to a block: a buffer one byte short of a full block still takes the
// longest frame without growing.
constexpr qsizetype maxLogRecordBytes = timestampLength + MAVLINK_MAX_PACKET_LEN;

// The default is evaluated at each call, so sent bytes are stamped with the current time, while
// received frames pass the arrival time of their bytes.
void putTimestamp(char* out, quint64 usecs = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000)
{
    qToBigEndian(usecs, out);
}

// A MAVLink 2 SETUP_SIGNING frame starting at frame[0] with its whole length available.
bool isSetupSigningFrame(const uint8_t* frame, qsizetype available, qsizetype& frameLength)
{
    // The shortest possible frame is 12 bytes, so once this passes the header up to frame[9] can
    // be read.
    if (available < MAVLINK_NUM_HEADER_BYTES + MAVLINK_NUM_CHECKSUM_BYTES || frame[0] != MAVLINK_STX) {
        return false;
    }
    // The id is 24 bits, low byte first: bytes 0, 1, 0 give 256, which is SETUP_SIGNING.
    const uint32_t msgid = uint32_t(frame[7]) | (uint32_t(frame[8]) << 8) | (uint32_t(frame[9]) << 16);
    if (msgid != MAVLINK_MSG_ID_SETUP_SIGNING) {
        return false;
    }
    // A full 42-byte payload makes 10 + 42 + 2 = 54 bytes, or 67 with the 13-byte signature block.
    const qsizetype payloadLength = frame[1];
    frameLength = MAVLINK_NUM_HEADER_BYTES + payloadLength + MAVLINK_NUM_CHECKSUM_BYTES
        + ((frame[2] & MAVLINK_IFLAG_SIGNED) ? MAVLINK_SIGNATURE_BLOCK_LEN : 0);
    if (available < frameLength) {
        return false;
    }
    // The checksum skips the start byte, covers the rest of the header and the payload, then takes
    // in the message's own extra byte. Requiring a match keeps bytes that merely resemble a header
    // from being overwritten.
    uint16_t crc = mavlink_crc_calculate(frame + 1, size_t(MAVLINK_NUM_HEADER_BYTES - 1 + payloadLength));
    mavlink_crc_accumulate(MAVLINK_MSG_ID_SETUP_SIGNING_CRC, &crc);
    const qsizetype crcOffset = MAVLINK_NUM_HEADER_BYTES + payloadLength;
    return frame[crcOffset] == uint8_t(crc) && frame[crcOffset + 1] == uint8_t(crc >> 8);
}

// Call only on a frame isSetupSigningFrame accepted, as the length byte is trusted here. The frame
// keeps its length, so the record around it stays valid.
void scrubSetupSigningFrame(uint8_t* frame)
{
    const qsizetype payloadLength = frame[1];
    uint8_t* const payload = frame + MAVLINK_NUM_HEADER_BYTES;
    // MAVLink 2 drops trailing zero bytes from a payload, so it may be shorter than 42 bytes; with
    // 10 or fewer it carries no key bytes.
    if (payloadLength > setupSigningKeyOffset) {
        std::memset(payload + setupSigningKeyOffset, 0, size_t(payloadLength - setupSigningKeyOffset));
    }
    uint16_t crc = mavlink_crc_calculate(frame + 1, size_t(MAVLINK_NUM_HEADER_BYTES - 1 + payloadLength));
    mavlink_crc_accumulate(MAVLINK_MSG_ID_SETUP_SIGNING_CRC, &crc);
    payload[payloadLength] = uint8_t(crc);
    payload[payloadLength + 1] = uint8_t(crc >> 8);
}

void scrubSigningKeys(uint8_t* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; i++) {
        qsizetype frameLength = 0;
        if (bytes[i] == MAVLINK_STX && isSetupSigningFrame(bytes + i, size - i, frameLength)) {
            scrubSetupSigningFrame(bytes + i);
            // Together with the loop's own step this lands just past the frame: a 54-byte frame at
            // 0 sets i to 53, and the search goes on at 54. Where no frame matches, it moves on by
            // a single byte.
            i += frameLength - 1;
        }
    }
}

} // namespace

void MAVLinkProtocol::scrubSigningKeys(QByteArray& bytes)
{
    ::scrubSigningKeys(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
}

QString MAVLinkProtocol::_tempLogDirectory() const
{
    return KVXTemporaryFile::temporaryDirectory();
}

// Does not advance _logBuffered; the caller does so once the record is complete. The pointer holds
// only until the next call, since growing the buffer may move it.
char* MAVLinkProtocol::_logRoom(qsizetype length)
{
    if (qsizetype(_logBuffer.size()) - _logBuffered < length) {
        _logBuffer.resize(size_t(std::max(_logBuffered + length, logBlockBytes + maxLogRecordBytes)));
    }
    return _logBuffer.data() + _logBuffered;
}

bool MAVLinkProtocol::_writeLogBuffer()
{
    if (_logBuffered == 0) {
        return true;
    }
    // Emptied first: a failed write stops the recording, which comes back here.
    const qsizetype length = std::exchange(_logBuffered, 0);
    if (!_logFileOpen || _logSuspendError) {
        return false;
    }
    // A short write counts as a failure too.
    if (_tempLogFile->write(_logBuffer.data(), length) == length) {
        return true;
    }
    KVXAppServices::showAppMessage(
        tr("MAVLink Logging failed. Could not write to file %1, logging disabled.").arg(_tempLogFile->fileName()),
        tr("MAVLink protocol"));
    _stopLogging();
    _logSuspendError = true;
    return false;
}

void MAVLinkProtocol::_logMessage(
    const mavlink_message_t& message, quint64 receivedUsecs, const char* bytesBegin, const char* frameEnd)
{
    if (_logSuspendError || _logSuspendReplay || !_logFileOpen) {
        return;
    }
    // Built where it will be written from.
    char* const record = _logRoom(timestampLength + MAVLINK_MAX_PACKET_LEN);
    putTimestamp(record, receivedUsecs);
    auto* const frame = reinterpret_cast<uint8_t*>(record + timestampLength);
    // A good frame's bytes are the ones mavlink_frame_to_bytes writes: the copy is the cheaper way.
    uint16_t frameLength = message.magic == MAVLINK_STX_MAVLINK1
        ? uint16_t(MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 + message.len + MAVLINK_NUM_CHECKSUM_BYTES)
        : uint16_t(MAVLINK_NUM_HEADER_BYTES + message.len + MAVLINK_NUM_CHECKSUM_BYTES
            + ((message.incompat_flags & MAVLINK_IFLAG_SIGNED) ? MAVLINK_SIGNATURE_BLOCK_LEN : 0));
    // True when the whole frame lies in these bytes. A 21-byte frame ending 15 bytes into them
    // began in an earlier chunk, so it is rebuilt from the message instead.
    if (frameEnd - bytesBegin >= frameLength) {
        std::memcpy(frame, frameEnd - frameLength, frameLength);
    } else {
        frameLength = mavlink_frame_to_bytes(frame, &message);
    }
    if (message.msgid == MAVLINK_MSG_ID_SETUP_SIGNING && message.magic == MAVLINK_STX) {
        qsizetype length = 0;
        if (isSetupSigningFrame(frame, frameLength, length)) {
            scrubSetupSigningFrame(frame);
        } else {
            // A frame whose checksum cannot be made good again is not worth the risk.
            return;
        }
    }
    // The record counts only from here. After the early return above, its bytes lie beyond the
    // held length, and the next record overwrites them.
    _logBuffered += timestampLength + frameLength;
    // After a failed write _stopLogging has already reset _vehicleWasArmed; going on could set it
    // again for a recording that has ended.
    if (_logBuffered >= logBlockBytes && !_writeLogBuffer()) {
        return;
    }

    // One armed heartbeat marks the whole recording, even if the vehicle disarms later;
    // _stopLogging reads the mark to decide whether to save.
    if (message.msgid == MAVLINK_MSG_ID_HEARTBEAT && !_vehicleWasArmed) {
        mavlink_heartbeat_t heartbeat;
        mavlink_decode_heartbeat(&message, &heartbeat);
        if (heartbeat.base_mode & MAV_MODE_FLAG_SAFETY_ARMED) {
            _vehicleWasArmed = true;
        }
    }
}

void MAVLinkProtocol::logSentBytes(const LinkInterface* link, const QByteArray& data)
{
    Q_UNUSED(link)
    if (_logSuspendError || _logSuspendReplay || !_logFileOpen) {
        return;
    }
    // The length is the caller's, not bounded by a frame. A 600000-byte chunk in an empty buffer
    // grows it to 600008 bytes and is written at once, being over the 524288-byte block.
    const qsizetype length = timestampLength + data.size();
    char* const record = _logRoom(length);
    putTimestamp(record);
    // Keys are zeroed in this copy, so the bytes the link sends are untouched.
    std::memcpy(record + timestampLength, data.constData(), size_t(data.size()));
    ::scrubSigningKeys(reinterpret_cast<uint8_t*>(record + timestampLength), data.size());
    _logBuffered += length;
    if (_logBuffered >= logBlockBytes) {
        _writeLogBuffer();
    }
}

// Runs for every heartbeat or high-latency message, so it returns early while a file is open.
// _handleMessage logs before it calls this, so the heartbeat that opens the file is not in it.
void MAVLinkProtocol::_startLogging()
{
    if (KVXAppServices::testMode() || CommsSettings::disableAllPersistence()) {
        return;
    }
    if (_tempLogFile->isOpen() || _logSuspendReplay) {
        return;
    }
    // Unbuffered: the recording's blocks go to the operating system as they are written.
    if (_tempLogFile->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        _logFileOpen = true;
        qCDebug(MAVLinkProtocolLog) << "Telemetry recording started:" << _tempLogFile->fileName();
        _logFlushTimer->start();
        // The result is not used: recording goes to the temporary file regardless, and
        // _saveTelemetryLog checks the path again.
        _checkTelemetrySavePath();
        _logSuspendError = false;
        return;
    }
    KVXAppServices::showAppMessage(tr("Opening Flight Data file for writing failed. Unable to write to %1. Please "
                                      "choose a different file location.")
                                       .arg(_tempLogFile->fileName()),
        tr("MAVLink protocol"));
    _closeLogFile();
    _logSuspendError = true;
}

void MAVLinkProtocol::_flushLogFile()
{
    // What reaches the operating system survives the end of the process, however it ends.
    _writeLogBuffer();
}

// True only when a closed, non-empty file is left for the caller to save or remove. The destructor
// does neither, which leaves the file for recovery.
bool MAVLinkProtocol::_closeLogFile()
{
    _logFlushTimer->stop();
    // Must come before _logFileOpen is cleared, because _writeLogBuffer drops the held bytes when
    // that flag is false.
    _writeLogBuffer();
    _logFileOpen = false;
    // Half a mebibyte is not kept while nothing records.
    std::vector<char>().swap(_logBuffer);
    // Also the way out when the write above failed: the nested _stopLogging has then closed and
    // dealt with the file, and false keeps the outer call from handling it twice.
    if (!_tempLogFile->isOpen()) {
        return false;
    }
    if (_tempLogFile->size() == 0) {
        _tempLogFile->close();
        _tempLogFile->remove();
        return false;
    }
    _tempLogFile->close();
    return true;
}

void MAVLinkProtocol::_stopLogging()
{
    if (_tempLogFile->isOpen() && _closeLogFile()) {
        // A flight that never armed is kept only if the setting for unarmed logs is on, and
        // nothing is kept with telemetry saving off.
        const bool wanted = (_vehicleWasArmed || CommsSettings::telemetrySaveNotArmed())
            && CommsSettings::telemetrySave() && !CommsSettings::disableAllPersistence();
        if (wanted) {
            _saveTelemetryLog(_tempLogFile->fileName());
        } else {
            _tempLogFile->remove();
        }
    }
    _vehicleWasArmed = false;
}

// Checks only that the directory is set and exists; one that cannot be written to shows up when
// the copy fails.
bool MAVLinkProtocol::_checkTelemetrySavePath()
{
    const QString saveDirPath = CommsSettings::telemetrySavePath();
    if (saveDirPath.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Unable to save telemetry log. Application save directory is not set."));
        return false;
    }
    if (!QDir(saveDirPath).exists()) {
        KVXAppServices::showAppMessage(
            tr("Unable to save telemetry log. Telemetry save directory \"%1\" does not exist.").arg(saveDirPath));
        return false;
    }
    return true;
}

bool MAVLinkProtocol::_saveTelemetryLog(const QString& tempLogfile)
{
    if (!_checkTelemetrySavePath()) {
        // The recording stays where it is: the next start tries again.
        KVXAppServices::showAppMessage(
            tr("The telemetry log is kept in %1 and will be saved at the next start.").arg(tempLogfile));
        return false;
    }
    const QDir saveDir(CommsSettings::telemetrySavePath());
    const auto nameFor = [](const QString& suffix) {
        return QStringLiteral("%1%2.%3").arg(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")), suffix,
            QLatin1String(telemetryFileExtension));
    };
    QString saveFileName = nameFor(QString());
    // Recovery can save several files within one second. A second one named for 10-00-00 becomes
    // 10-00-00.1, the next 10-00-00.2; QFile::copy refuses to overwrite an existing file.
    for (int suffix = 1; saveDir.exists(saveFileName); suffix++) {
        saveFileName = nameFor(QStringLiteral(".%1").arg(suffix));
    }
    const QString saveFilePath = saveDir.absoluteFilePath(saveFileName);

    QFile tempFile(tempLogfile);
    if (!tempFile.copy(saveFilePath)) {
        KVXAppServices::showAppMessage(tr("Unable to save telemetry log. Error copying telemetry to '%1': '%2'.")
                                           .arg(saveFilePath, tempFile.errorString()));
        KVXAppServices::showAppMessage(
            tr("The telemetry log is kept in %1 and will be saved at the next start.").arg(tempLogfile));
        return false;
    }
    // Only now that the copy exists may the recording go.
    QFile::remove(tempLogfile);
    qCDebug(MAVLinkProtocolLog) << "Telemetry log saved:" << saveFilePath;
    return true;
}

// The armed state of an earlier run is not known here, so every non-empty file is passed on for
// saving. One that fails stays in place.
void MAVLinkProtocol::recoverTempLogFiles()
{
    const QString directory = _tempLogDirectory();
    if (directory.isEmpty()) {
        return;
    }
    const QString pattern = QStringLiteral("*.%1").arg(QLatin1String(tempLogFileExtension));
    const QFileInfoList files = QDir(directory).entryInfoList({ pattern }, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        // The recording in progress matches the pattern too and must not be copied or removed
        // while open. Both paths are made absolute so that they compare equal.
        if (_tempLogFile->isOpen()
            && file.absoluteFilePath() == QFileInfo(_tempLogFile->fileName()).absoluteFilePath()) {
            continue;
        }
        if (file.size() == 0) {
            QFile::remove(file.absoluteFilePath());
        } else {
            _saveTelemetryLog(file.absoluteFilePath());
        }
    }
}

// Removes recordings without saving them, including non-empty ones still waiting for recovery;
// only the file now being recorded is spared.
void MAVLinkProtocol::deleteTempLogFiles()
{
    const QString directory = _tempLogDirectory();
    if (directory.isEmpty()) {
        return;
    }
    const QString pattern = QStringLiteral("*.%1").arg(QLatin1String(tempLogFileExtension));
    const QFileInfoList files = QDir(directory).entryInfoList({ pattern }, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (_tempLogFile->isOpen()
            && file.absoluteFilePath() == QFileInfo(_tempLogFile->fileName()).absoluteFilePath()) {
            continue;
        }
        QFile::remove(file.absoluteFilePath());
    }
}
