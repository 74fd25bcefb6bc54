/*
 * Connects a ReceiverModel to a PtyPeer in both directions: host bytes go to the model with the
 * line's speed, and receiver output is garbled when its rate differs from the line's.
 */
#include "PtyLine.h"

#include "ReceiverModel.h"

PtyLine::PtyLine(ReceiverModel& model)
    : _model(model)
    , _line([this](const QByteArray& bytes, uint32_t lineBaud) { _model.hostWrote(bytes, lineBaud); })
{
    if (_line.isOpen()) {
        _model.setOutput([this](const QByteArray& bytes, uint32_t receiverBaud) { _write(bytes, receiverBaud); });
    }
}

void PtyLine::stream(const QByteArray& bytes)
{
    _write(bytes, _model.baud);
}

void PtyLine::_write(const QByteArray& bytes, uint32_t receiverBaud)
{
    _line.write(receiverBaud == _line.lineBaud() ? bytes : garbled(bytes));
}
