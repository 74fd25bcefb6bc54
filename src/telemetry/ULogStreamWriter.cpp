/*
 * Rebuilds ULog messages from numbered packets and writes them to a file. A packet passes the
 * sequence check, then gives up the file header if that is still due, and then its messages are
 * split off. _pending carries an unfinished message over to the next packet, and the write error
 * flag is cleared at the start of each packet.
 */
#include "ULogStreamWriter.h"

#include "KVXLoggingCategory.h"

#include <algorithm>

KVX_DECLARE_LOGGING_CATEGORY(MAVLinkLogManagerLog)

namespace {

constexpr int messageHeaderSize = 3; // payload size (2 bytes, little-endian) and type
// The largest ULog message plus one packet: more pending than this is not a message in progress.
constexpr int maxPendingBytes = 65535 + messageHeaderSize + 249;

// Needs at least two bytes. The casts keep bytes above 127 from turning negative: 0x2C, 0x01 gives
// 44 + 256 = 300.
int payloadSize(const QByteArray& bytes)
{
    return uint8_t(bytes.at(0)) | (uint8_t(bytes.at(1)) << 8);
}

} // namespace

ULogStreamWriter::ULogStreamWriter(const QString& fileName)
    : _file(fileName)
{
}

bool ULogStreamWriter::open()
{
    // WriteOnly on its own empties a file that already exists.
    return _file.open(QIODevice::WriteOnly);
}

void ULogStreamWriter::close()
{
    _file.close();
}

void ULogStreamWriter::_write(const QByteArray& bytes)
{
    // After a failed write the remaining writes for the same packet are skipped.
    if (_writeError || bytes.isEmpty()) {
        return;
    }
    if (_file.write(bytes) != bytes.size()) {
        _writeError = true;
        return;
    }
    _bytesWritten += quint32(bytes.size());
    if (_sizeChanged) {
        _sizeChanged(_bytesWritten);
    }
}

QByteArray ULogStreamWriter::_writeCompleteMessages(QByteArray bytes)
{
    // Three bytes make a full message header. Each pass removes at least those three, so the loop
    // ends even when payloads are empty.
    while (bytes.size() > 2) {
        const int messageSize = payloadSize(bytes) + messageHeaderSize;
        if (messageSize > bytes.size()) {
            break;
        }
        _write(bytes.left(messageSize));
        bytes.remove(0, messageSize);
    }
    return bytes;
}

bool ULogStreamWriter::processStreamData(uint16_t sequence, uint8_t firstMessage, QByteArray data)
{
    _writeError = false;
    int lost = 0;
    if (_lastSequence != -1) {
        if (sequence == _lastSequence) {
            return true; // a duplicate
        }
        if (sequence > _lastSequence) {
            const int gap = sequence - _lastSequence;
            if (gap > 32768) {
                return true; // an old packet from before the counter wrapped
            }
            lost = gap - 1;
        } else {
            if (_lastSequence - sequence <= 32768) {
                return true; // old
            }
            // The counter has wrapped: from 65534 to 1 this is 1 - 65534 + 65535 = 2 lost packets,
            // 65535 and 0.
            lost = sequence - _lastSequence + 65535;
        }
    }
    _lastSequence = sequence;

    if (!_headerWritten) {
        if (data.size() < ulogHeaderSize) {
            qCWarning(MAVLinkLogManagerLog) << "Corrupt log header. Canceling log download.";
            return false;
        }
        _write(data.left(ulogHeaderSize));
        data.remove(0, ulogHeaderSize);
        _headerWritten = true;
    }
    if (firstMessage != noMessageStart && firstMessage > data.size()) {
        qCDebug(MAVLinkLogManagerLog) << "LOGGING_DATA first message offset beyond its data, skipped:" << firstMessage
                                      << data.size();
        return !_writeError;
    }

    int offset = firstMessage;
    if (lost > 0) {
        // Three lost packets give 30 ms; forty are capped at 25 and give 250 ms.
        const int duration = 10 * std::min(lost, int(maxDropoutPackets));
        const char dropout[] = { 2, 0, 'O', char(duration & 0xff), char((duration >> 8) & 0xff) };
        _write(QByteArray(dropout, sizeof(dropout)));
        (void)_writeCompleteMessages(_pending);
        // A message completed by a continuation packet may have been waiting here and is written
        // above; only the cut-off remainder is dropped.
        _pending.clear();
        if (offset == noMessageStart) {
            return !_writeError;
        }
        // The bytes ahead of the offset belong to a message whose earlier part is gone.
        data.remove(0, offset);
        offset = 0;
    } else if (offset == noMessageStart && !_pending.isEmpty()) {
        _pending.append(data);
        if (_pending.size() > maxPendingBytes) {
            _pending.clear();
        }
        return !_writeError;
    }
    if (!_pending.isEmpty()) {
        // The offset is a real message start here, as pending bytes without one returned above.
        // With 50 bytes pending and an offset of 20, these two writes finish a 70-byte message.
        _write(_pending);
        _write(data.left(offset));
        _pending.clear();
    }
    // With no start and nothing pending, the bytes belong to no known message and are all dropped.
    data.remove(0, offset == noMessageStart ? data.size() : offset);
    _pending = _writeCompleteMessages(data);
    return !_writeError;
}
