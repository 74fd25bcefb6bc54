/*
 * Serves a driver's callback requests from a real QSerialPort and records baud changes, RTCM
 * frames and survey-in reports for the test. open() must succeed before the driver runs, and the
 * callback finds its object through the user pointer.
 */
#include "SerialPortCallback.h"

#include <cstring>

SerialPortCallback::SerialPortCallback(const QString& device, int speedUp)
    : _speedUp(speedUp)
{
    _port.setPortName(device);
    _elapsed.start();
}

bool SerialPortCallback::open()
{
    if (!_port.open(QIODevice::ReadWrite)) {
        return false;
    }
    _port.setBaudRate(9600);
    _port.setDataBits(QSerialPort::Data8);
    _port.setParity(QSerialPort::NoParity);
    _port.setStopBits(QSerialPort::OneStop);
    _port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

int SerialPortCallback::callback(GPSCallbackKind kind, void* data, int data1, void* user)
{
    auto* self = static_cast<SerialPortCallback*>(user);
    switch (kind) {
    case GPSCallbackKind::ReadDevice:
        return self->_read(static_cast<uint8_t*>(data), data1);
    case GPSCallbackKind::WriteDevice:
        if (self->_port.write(static_cast<const char*>(data), data1) != data1) {
            return -1;
        }
        // Waits until the bytes have left the port's buffer, so a baud change requested next does
        // not overtake them. The 1000 ms limit applies to each wait, not to the whole write.
        while (self->_port.bytesToWrite() > 0) {
            if (!self->_port.waitForBytesWritten(1000)) {
                return -1;
            }
        }
        return data1;
    case GPSCallbackKind::SetBaudRate:
        self->baudChanges.append(uint32_t(data1));
        return self->_port.setBaudRate(data1) ? 0 : -1;
    case GPSCallbackKind::RtcmMessage:
        self->rtcmFrames.append(QByteArray(static_cast<const char*>(data), data1));
        return 0;
    case GPSCallbackKind::SurveyInStatus:
        self->surveyIn.append(*static_cast<const SurveyInStatus*>(data));
        return 0;
    default:
        return 0;
    }
}

int SerialPortCallback::_read(uint8_t* buffer, int size)
{
    // The driver passes its timeout in the first four bytes of the buffer that will receive the
    // data, so it has to be copied out before the read overwrites it.
    int32_t timeoutMs = 0;
    std::memcpy(&timeoutMs, buffer, sizeof(timeoutMs));
    if (_port.bytesAvailable() == 0) {
        // Shortens real waiting: 500 ms with a speed-up of 10 becomes 50 ms, and the result is at
        // least 1 ms.
        _port.waitForReadyRead(std::max(1, timeoutMs / _speedUp));
        if (_port.bytesAvailable() == 0) {
            // A plain timeout is reported as 0 bytes; other port errors give -1.
            return _port.error() == QSerialPort::NoError || _port.error() == QSerialPort::TimeoutError ? 0 : -1;
        }
    }
    const qint64 count = _port.read(reinterpret_cast<char*>(buffer), size);
    return count < 0 ? -1 : int(count);
}
