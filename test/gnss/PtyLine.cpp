#include "PtyLine.h"

#include "ReceiverModel.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

uint32_t baudOf(speed_t speed)
{
    switch (speed) {
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B921600:
        return 921600;
    default:
        return 0;
    }
}

} // namespace

PtyLine::PtyLine(ReceiverModel& model)
    : _model(model)
{
    char name[128] = {};
    if (::openpty(&_master, &_slave, name, nullptr, nullptr) != 0) {
        _master = -1;
        return;
    }
    termios settings {};
    ::tcgetattr(_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(_slave, TCSANOW, &settings);
    _slavePath = QString::fromLocal8Bit(name);
    _model.setOutput([this](const QByteArray& bytes, uint32_t receiverBaud) { _write(bytes, receiverBaud); });
    _thread = std::thread([this] { _run(); });
}

PtyLine::~PtyLine()
{
    stop();
    if (_slave >= 0) {
        ::close(_slave);
    }
    if (_master >= 0) {
        ::close(_master);
    }
}

void PtyLine::stop()
{
    _stop = true;
    if (_thread.joinable()) {
        _thread.join();
    }
}

uint32_t PtyLine::_lineBaud() const
{
    termios settings {};
    ::tcgetattr(_master, &settings);
    return baudOf(::cfgetospeed(&settings));
}

void PtyLine::stream(const QByteArray& bytes)
{
    _write(bytes, _model.baud);
}

void PtyLine::_write(const QByteArray& bytes, uint32_t receiverBaud)
{
    const QByteArray onLine = receiverBaud == _lineBaud() ? bytes : garbled(bytes);
    std::lock_guard<std::mutex> lock(_writeMutex);
    qsizetype done = 0;
    while (done < onLine.size()) {
        const ssize_t count = ::write(_master, onLine.constData() + done, size_t(onLine.size() - done));
        if (count <= 0) {
            return;
        }
        done += count;
    }
}

void PtyLine::_run()
{
    char buffer[512];
    while (!_stop) {
        // A short poll so a stop is seen soon; the wait ends as soon as the host writes.
        pollfd fd { _master, POLLIN, 0 };
        if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) {
            continue;
        }
        const ssize_t count = ::read(_master, buffer, sizeof(buffer));
        if (count > 0) {
            _model.hostWrote(QByteArray(buffer, qsizetype(count)), _lineBaud());
        }
    }
}
