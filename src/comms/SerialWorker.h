#pragma once

// The serial link's worker: opens the port with the line settings it is given, refuses a board
// that sits in its bootloader, reads everything the port offers, writes whole messages, and closes
// the port within about a second once the device behind it has gone.
//
// Threading: lives on the serial link's thread (see LinkWorker).

#include "LinkWorker.h"

#include <QtSerialPort/QSerialPort>

class QTimer;

class SerialWorker : public LinkWorker
{
    Q_OBJECT

public:
    // What the worker needs of its configuration, copied at every connect.
    struct Settings {
        QString portName; // the system location
        int baud = 57600;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
        QSerialPort::Parity parity = QSerialPort::NoParity;
    };

    explicit SerialWorker(QObject* parent = nullptr);
    ~SerialWorker() override;

    // The port; null before setupPort. For tests on the worker's own thread.
    QSerialPort* port() const { return _port; }

    static constexpr int availabilityCheckMsecs = 1000;

public slots:
    void setupPort();
    void connectToPort(const SerialWorker::Settings& settings);
    void disconnectFromPort();
    void writeData(const QByteArray& data);

private slots:
    void _onPortConnected();
    void _onPortDisconnected();
    void _onPortReadyRead();
    void _onPortBytesWritten(qint64 bytes);
    void _onPortErrorOccurred(QSerialPort::SerialPortError portError);
    void _checkPortAvailability();

private:
    void _setUpLine();
    bool _portStillPresent() const;

    Settings _settings;
    QSerialPort* _port = nullptr; // child
    QTimer* _availabilityTimer = nullptr; // child
    bool _errorReported = false;
    // The device went away while open: writes still queued for it are dropped, not reported.
    bool _portGone = false;
    // The port's own error during an open is only logged: the failed open is reported instead.
    bool _opening = false;
    // Devices without modem lines (virtual serial ports) refuse DTR; that is no error of the link.
    bool _settingDtr = false;
    // Whether the port enumeration listed the port when it was opened. A port it never lists (a
    // pseudo-terminal) counts as present while its device node exists.
    bool _listedAtOpen = false;
};
