#pragma once

// A receiver model behind a real pseudo-terminal: the driver's side opens the slave device with
// QSerialPort (SerialPortCallback), the model serves the master side on the line's own thread and
// hears the host only at the line speed it reads from the terminal's settings, as a receiver's
// UART would. Tests only: the product reaches ports through QSerialPort alone.
//
// Threading: the peer thread owns the model while the line runs; stream() may be called from the
// test's thread. Read the model's records after stop().

#include "../support/PtyPeer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class ReceiverModel;

class PtyLine
{
public:
    explicit PtyLine(ReceiverModel& model);

    bool isOpen() const { return _line.isOpen(); }
    QString slavePath() const { return _line.slavePath(); }
    // Receiver output outside any answer (a position stream), at the model's current rate.
    void stream(const QByteArray& bytes);
    void stop() { _line.stop(); }

private:
    void _write(const QByteArray& bytes, uint32_t receiverBaud);

    ReceiverModel& _model;
    PtyPeer _line; // last: its thread starts once the model is set
};
