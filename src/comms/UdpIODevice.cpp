/*
 * Collects the payload of incoming datagrams in one byte buffer and serves the device's reads from
 * its front. The readyRead slot fills the buffer, and the two read functions copy bytes out and
 * remove them. A line may therefore span several datagrams, and one datagram may hold several
 * lines.
 */
#include "UdpIODevice.h"

#include "KVXLoggingCategory.h"

#include <algorithm>

KVX_LOGGING_CATEGORY(UdpIODeviceLog, "kvx.comms.udpiodevice")

UdpIODevice::UdpIODevice(QObject* parent)
    : QUdpSocket(parent)
{
    // Connected first, so the buffer is filled before any reader's slot runs.
    connect(this, &QUdpSocket::readyRead, this, &UdpIODevice::_readAvailableData);
}

void UdpIODevice::_readAvailableData()
{
    while (hasPendingDatagrams()) {
        const qint64 size = pendingDatagramSize();
        if (size <= 0) {
            // An empty datagram still has to be taken off the queue.
            char discard;
            readDatagram(&discard, 0);
            continue;
        }
        const qsizetype oldSize = _lineBuffer.size();
        _lineBuffer.resize(oldSize + size);
        const qint64 read = readDatagram(_lineBuffer.data() + oldSize, size);
        // Cuts the buffer back to what was really read; a failed read returns -1, counts as 0 and
        // leaves the older bytes alone.
        _lineBuffer.resize(oldSize + std::max<qint64>(read, 0));
        qCDebug(UdpIODeviceLog) << "Datagram of" << read << "bytes," << _lineBuffer.size() << "buffered";
    }
}

bool UdpIODevice::canReadLine() const
{
    return _lineBuffer.contains('\n') || QIODevice::canReadLine();
}

qint64 UdpIODevice::bytesAvailable() const
{
    return _lineBuffer.size() + QIODevice::bytesAvailable();
}

qint64 UdpIODevice::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, _lineBuffer.size());
    std::copy_n(_lineBuffer.constData(), count, data);
    _lineBuffer.remove(0, count);
    return count;
}

qint64 UdpIODevice::readLineData(char* data, qint64 maxSize)
{
    const qsizetype lineFeed = _lineBuffer.indexOf('\n');
    // An unfinished line stays buffered until a later datagram brings its line feed.
    if (lineFeed < 0) {
        return 0;
    }
    // The line feed belongs to the line: for "ab\ncd" the index is 2 and 3 bytes go out. A smaller
    // maxSize leaves the rest of the line for the next call.
    const qint64 count = std::min<qint64>(maxSize, lineFeed + 1);
    std::copy_n(_lineBuffer.constData(), count, data);
    _lineBuffer.remove(0, count);
    return count;
}
