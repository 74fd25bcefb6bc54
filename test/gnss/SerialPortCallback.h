#pragma once

// A driver's callback through a real QSerialPort, with the driver's clocks running faster than
// real time by a fixed factor, so seconds of receiver time-outs pass in a fraction of a second
// while every byte still crosses a real terminal.
//
// Threading: the test's thread only.

#include "GPSDriverClock.h"
#include "GPSDriverTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtSerialPort/QSerialPort>

class SerialPortCallback : public GPSDriverClock
{
public:
    SerialPortCallback(const QString& device, int speedUp);

    bool open();
    static int callback(GPSCallbackKind kind, void* data, int data1, void* user);

    uint64_t steadyMicros() const override { return uint64_t(_elapsed.nsecsElapsed() / 1000) * uint64_t(_speedUp); }

    QList<uint32_t> baudChanges;
    QList<QByteArray> rtcmFrames;
    QList<SurveyInStatus> surveyIn;

private:
    int _read(uint8_t* buffer, int size);

    QSerialPort _port;
    QElapsedTimer _elapsed;
    const int _speedUp;
};
