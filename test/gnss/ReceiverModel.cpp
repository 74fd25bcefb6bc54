/*
 * Records each host write with its speed, but hands the bytes to the protocol code only when that
 * speed matches the receiver's.
 */
#include "ReceiverModel.h"

ReceiverModel::~ReceiverModel() = default;

void ReceiverModel::hostWrote(const QByteArray& bytes, uint32_t hostBaud)
{
    written.append(bytes);
    writeBauds.append(hostBaud);
    if (hostBaud == baud) {
        received(bytes);
    }
}

void ReceiverModel::send(const QByteArray& bytes)
{
    if (_output) {
        _output(bytes, baud);
    }
}

void LineReceiverModel::received(const QByteArray& bytes)
{
    _partial.append(bytes);
    qsizetype end;
    while ((end = _partial.indexOf('\n')) >= 0) {
        const QByteArray text = _partial.left(end + 1);
        // Removed before line() runs; an unfinished tail waits for the next write.
        _partial.remove(0, end + 1);
        lines.append(text);
        line(text);
    }
}

QByteArray garbled(const QByteArray& bytes)
{
    QByteArray noise = bytes;
    for (qsizetype i = 0; i < noise.size(); ++i) {
        // 37 is odd, so at a given position different bytes stay different modulo 256.
        noise[i] = char(uint8_t(uint8_t(noise[i]) * 37u + 0x5Bu + uint8_t(i)));
    }
    return noise;
}
