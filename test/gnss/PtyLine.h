#pragma once

// A receiver model behind a real pseudo-terminal: the driver's side opens the slave device with
// QSerialPort (SerialPortCallback), the model serves the master side on a thread of its own and
// hears the host only at the line speed it reads from the terminal's settings, as a receiver's
// UART would. Tests only: the product reaches ports through QSerialPort alone.
//
// Threading: the peer thread owns the model while the line runs; stream() may be called from the
// test's thread. Read the model's records after stop().

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <mutex>
#include <thread>

class ReceiverModel;

class PtyLine
{
public:
    explicit PtyLine(ReceiverModel& model);
    ~PtyLine();

    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool isOpen() const { return _master >= 0; }
    QString slavePath() const { return _slavePath; }
    // Receiver output outside any answer (a position stream), at the model's current rate.
    void stream(const QByteArray& bytes);
    void stop();

private:
    void _run();
    void _write(const QByteArray& bytes, uint32_t receiverBaud);
    uint32_t _lineBaud() const;

    ReceiverModel& _model;
    int _master = -1;
    int _slave = -1; // kept open so the line stays up between the host's opens
    QString _slavePath;
    std::mutex _writeMutex;
    std::atomic<bool> _stop { false };
    std::thread _thread;
};
