#pragma once

// A real pseudo-terminal pair for the serial tests: the product opens the slave side with
// QSerialPort as it would a USB serial device; the test talks through the master side. Closing
// the master makes the slave's device node disappear, as unplugging a USB device does.

#include "KVXSerialPortInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        _master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (_master < 0 || ::grantpt(_master) != 0 || ::unlockpt(_master) != 0) {
            qFatal("no pseudo-terminal available");
        }
        _slavePath = QString::fromLocal8Bit(::ptsname(_master));
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The system location of the slave side, e.g. "/dev/pts/3".
    QString slavePath() const { return _slavePath; }
    // Its short name as the port enumeration would give it, e.g. "pts/3".
    QString slaveName() const { return _slavePath.mid(int(strlen("/dev/"))); }

    void closeMaster()
    {
        if (_master >= 0) {
            ::close(_master);
            _master = -1;
        }
    }

    bool write(const QByteArray& bytes) const
    {
        return ::write(_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Everything the slave side wrote within the time, once at least minBytes arrived.
    QByteArray read(qsizetype minBytes, int timeoutMsecs) const
    {
        QByteArray bytes;
        const QDeadlineTimer deadline(timeoutMsecs);
        while (bytes.size() < minBytes && !deadline.hasExpired()) {
            pollfd fd { _master, POLLIN, 0 };
            if (::poll(&fd, 1, int(deadline.remainingTime())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t count = ::read(_master, buffer, sizeof(buffer));
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, qsizetype(count));
        }
        return bytes;
    }

    // The line speed the slave side was set to (both sides share one terminal setting).
    speed_t outputSpeed() const
    {
        termios settings {};
        ::tcgetattr(_master, &settings);
        return ::cfgetospeed(&settings);
    }

    // The port as the enumeration would list a USB device behind it.
    KVXSerialPortInfo portInfo(int vendorId = -1, int productId = -1, const QString& description = QString()) const
    {
        KVXSerialPortInfo::Description d;
        d.portName = slaveName();
        d.systemLocation = _slavePath;
        d.description = description;
        d.hasVendorIdentifier = vendorId >= 0;
        d.vendorIdentifier = quint16(vendorId >= 0 ? vendorId : 0);
        d.hasProductIdentifier = productId >= 0;
        d.productIdentifier = quint16(productId >= 0 ? productId : 0);
        return KVXSerialPortInfo(d);
    }

private:
    int _master = -1;
    QString _slavePath;
};
