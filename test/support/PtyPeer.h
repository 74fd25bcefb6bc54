#pragma once

// A peer behind a real pseudo-terminal, for the serial-device models of the tests: the product opens
// the slave device with QSerialPort as it would a USB serial device, the peer serves the master side
// on a thread of its own and hands on what the host wrote together with the line speed the host set
// (read from the terminal's settings, as a UART runs at it). Tests only.
//
// Threading: the reader runs on the peer's thread; write() and hangUp() may be called from any
// thread, the reader's included. stop() and close() must not be called from the reader.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPeer
{
public:
    using Reader = std::function<void(const QByteArray& bytes, uint32_t lineBaud)>;

    // Opens the line raw, at startSpeed unless that is 0, and starts serving it.
    explicit PtyPeer(Reader reader, speed_t startSpeed = 0)
        : _reader(std::move(reader))
    {
        char name[128] = {};
        int master = -1;
        if (::openpty(&master, &_slave, name, nullptr, nullptr) != 0) {
            _slave = -1;
            return;
        }
        _master = master;
        termios settings {};
        ::tcgetattr(_slave, &settings);
        ::cfmakeraw(&settings);
        if (startSpeed != 0) {
            ::cfsetspeed(&settings, startSpeed);
        }
        ::tcsetattr(_slave, TCSANOW, &settings);
        _slavePath = QString::fromLocal8Bit(name);
        _thread = std::thread([this] { _run(); });
    }

    ~PtyPeer() { close(); }

    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool isOpen() const { return _master >= 0; }
    QString slavePath() const { return _slavePath; }

    // All of the bytes, unless the line fails or has been hung up.
    void write(const QByteArray& bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        qsizetype done = 0;
        while (done < bytes.size() && _master >= 0) {
            const ssize_t count = ::write(_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (count <= 0) {
                return;
            }
            done += count;
        }
    }

    // The speed the host last set on the line; 0 for one the models do not know.
    uint32_t lineBaud() const
    {
        termios settings {};
        ::tcgetattr(_master, &settings);
        return baudOf(::cfgetospeed(&settings));
    }

    // Ends the peer's thread; the line stays open.
    void stop()
    {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
    }

    // Closes the master side, as an unplugged device would, and lets the thread end.
    void hangUp()
    {
        _stop = true;
        std::lock_guard<std::mutex> lock(_mutex);
        if (_master >= 0) {
            ::close(_master);
            _master = -1;
        }
    }

    // Stops the thread, then closes both sides.
    void close()
    {
        stop();
        hangUp();
        std::lock_guard<std::mutex> lock(_mutex);
        if (_slave >= 0) {
            ::close(_slave);
            _slave = -1;
        }
    }

    static uint32_t baudOf(speed_t speed)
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

private:
    void _run()
    {
        char buffer[4096];
        while (!_stop) {
            // A short poll so a stop is seen soon; the wait ends as soon as the host writes.
            pollfd fd { _master, POLLIN, 0 };
            if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) {
                continue;
            }
            const ssize_t count = ::read(_master, buffer, sizeof(buffer));
            if (count > 0) {
                _reader(QByteArray(buffer, qsizetype(count)), lineBaud());
            }
        }
    }

    Reader _reader;
    std::atomic<int> _master { -1 };
    int _slave = -1; // kept open so the line stays up between the host's opens
    QString _slavePath;
    std::mutex _mutex; // the master's writes and its closing
    std::atomic<bool> _stop { false };
    std::thread _thread;
};
