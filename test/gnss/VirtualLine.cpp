/*
 * Joins a driver to a receiver model through a queue of timed output and a virtual clock that only
 * _read moves. The driver's writes go straight to the model, whose output is queued with the
 * present time and its rate, for later reads to take out.
 */
#include "VirtualLine.h"

#include "ReceiverModel.h"

#include <cstring>

VirtualLine::VirtualLine(ReceiverModel& model)
    : _model(model)
{
    // The model's hook captures this line, so the model must not send once the line is gone.
    _model.setOutput([this](const QByteArray& bytes, uint32_t baud) {
        _pending.push_back({ _nowMicros, bytes, baud });
    });
}

void VirtualLine::inject(const QByteArray& bytes, uint32_t afterMs)
{
    const uint64_t at = _nowMicros + uint64_t(afterMs) * 1000;
    auto it = _pending.begin();
    // Passing entries due at the same moment keeps injections for one time in call order.
    while (it != _pending.end() && it->atMicros <= at) {
        ++it;
    }
    _pending.insert(it, { at, bytes, _model.baud });
}

int VirtualLine::callback(GPSCallbackKind kind, void* data, int data1, void* user)
{
    auto* line = static_cast<VirtualLine*>(user);
    switch (kind) {
    case GPSCallbackKind::ReadDevice:
        return line->_read(static_cast<uint8_t*>(data), data1);
    case GPSCallbackKind::WriteDevice:
        return line->_write(static_cast<const uint8_t*>(data), data1);
    case GPSCallbackKind::SetBaudRate:
        line->hostBaud = uint32_t(data1);
        line->baudChanges.append(uint32_t(data1));
        return 0;
    case GPSCallbackKind::RtcmMessage:
        line->rtcmFrames.append(QByteArray(static_cast<const char*>(data), data1));
        return 0;
    case GPSCallbackKind::SurveyInStatus:
        line->surveyIn.append(*static_cast<const SurveyInStatus*>(data));
        return 0;
    case GPSCallbackKind::SetClock:
        line->clocks.append(*static_cast<const GPSClockTime*>(data));
        return 0;
    case GPSCallbackKind::RelativePosition:
        ++line->relativePositions;
        return 0;
    }
    return 0;
}

int VirtualLine::_read(uint8_t* buffer, int size)
{
    int32_t timeoutMs = 0;
    // The time-out arrives in the first bytes of the buffer the read will fill, so it is copied
    // out before data overwrites it.
    std::memcpy(&timeoutMs, buffer, sizeof(timeoutMs));
    if (beforeRead) {
        beforeRead(reads);
    }
    if (++reads > readLimit) {
        runaway = true;
        return -1;
    }
    if (_closed) {
        return -1;
    }
    const uint64_t deadline = _nowMicros + uint64_t(timeoutMs > 0 ? timeoutMs : 0) * 1000;
    // Nothing is due in time, so the whole wait passes at once: from 1000000 µs, a time-out of 200
    // ms leads to 1200000.
    if (_pending.empty() || _pending.front().atMicros > deadline) {
        _nowMicros = deadline;
        return 0;
    }
    if (_pending.front().atMicros > _nowMicros) {
        _nowMicros = _pending.front().atMicros;
    }
    int count = 0;
    while (count < size && count < chunkSize && !_pending.empty() && _pending.front().atMicros <= _nowMicros) {
        Pending& next = _pending.front();
        // Rates are compared on reading, not on sending: bytes queued before the host changed its
        // rate are garbled if read after it.
        const QByteArray bytes = next.baud == hostBaud ? next.bytes : garbled(next.bytes);
        const int take = int(std::min<qsizetype>(bytes.size(), std::min(size, chunkSize) - count));
        std::memcpy(buffer + count, bytes.constData(), size_t(take));
        count += take;
        next.bytes.remove(0, take);
        if (next.bytes.isEmpty()) {
            _pending.pop_front();
        }
    }
    return count;
}

int VirtualLine::_write(const uint8_t* data, int count)
{
    if (_closed) {
        return -1;
    }
    _model.hostWrote(QByteArray(reinterpret_cast<const char*>(data), count), hostBaud);
    return count;
}
