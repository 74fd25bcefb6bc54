#pragma once

// A UDP socket read line by line: received datagrams are appended to one buffer (datagram
// boundaries are not kept) from which lines ending in a line feed are handed out. The link manager
// binds one to receive NMEA sentences for the ground station's position.
//
// Binding a socket does not open it as a device: its user opens it for reading after the bind,
// unbuffered, so every byte stays in the line buffer until it is read.
//
// Threading: the thread it lives on (the GUI thread for the NMEA input).

#include <QtCore/QByteArray>
#include <QtNetwork/QUdpSocket>

class UdpIODevice : public QUdpSocket
{
    Q_OBJECT

public:
    explicit UdpIODevice(QObject* parent = nullptr);

    bool canReadLine() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 readLineData(char* data, qint64 maxSize) override;

private slots:
    void _readAvailableData();

private:
    QByteArray _lineBuffer;
};
