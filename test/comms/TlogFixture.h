#pragma once

// Telemetry logs for the replay tests, recorded by the system's own recorder: a test link hands
// frames to the receive path while a fake vehicle is live, with real time between them, and the
// vehicle's removal saves the log in the telemetry directory. Helpers read a log's records back,
// write altered copies, and watch what a replay link delivers and when.

#include "CommsTestHelpers.h"
#include "LinkInterface.h"
#include "msgs/heartbeat.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>

namespace Tlog {

struct Record {
    quint64 timestamp = 0;
    QByteArray frame;
};

inline QByteArray heartbeat(uint8_t seq, uint8_t sysid = 1)
{
    mavlink_heartbeat_t payload {};
    payload.type = 2;
    payload.autopilot = 12;
    payload.base_mode = 1;
    payload.mavlink_version = 3;
    return CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, payload, seq, sysid);
}

// Frames cut by their own lengths; the recorder writes whole frames only.
inline QList<Record> records(const QByteArray& log)
{
    QList<Record> result;
    qsizetype pos = 0;
    while (pos + 8 + 2 <= log.size()) {
        Record record;
        record.timestamp = qFromBigEndian<quint64>(log.constData() + pos);
        pos += 8;
        const auto magic = uint8_t(log[pos]);
        const qsizetype payloadLength = uint8_t(log[pos + 1]);
        qsizetype length = 0;
        if (magic == MAVLINK_STX) {
            length = payloadLength + 12 + ((uint8_t(log[pos + 2]) & MAVLINK_IFLAG_SIGNED) ? 13 : 0);
        } else if (magic == MAVLINK_STX_MAVLINK1) {
            length = payloadLength + 8;
        } else {
            break;
        }
        record.frame = log.mid(pos, length);
        result.append(record);
        pos += length;
    }
    return result;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray stamp(quint64 timestamp, bool littleEndian = false)
{
    char bytes[8];
    if (littleEndian) {
        qToLittleEndian(timestamp, bytes);
    } else {
        qToBigEndian(timestamp, bytes);
    }
    return QByteArray(bytes, 8);
}

inline QByteArray compose(const QList<Record>& records, bool littleEndian = false)
{
    QByteArray log;
    for (const Record& record : records) {
        log += stamp(record.timestamp, littleEndian) + record.frame;
    }
    return log;
}

// Drives the recorder. The settings and the fake vehicle belong to the test process.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(FakeVehicleSource& vehicles, QString telemetryDir)
        : _vehicles(vehicles)
        , _telemetryDir(std::move(telemetryDir))
    {
    }

    // Records the frames, frame i after gapsMsecs[i] ms (a missing or zero gap: in the same
    // turn as the one before); returns the saved log's path, empty on failure.
    QString record(const QList<QByteArray>& frames, const QList<int>& gapsMsecs)
    {
        CommsTest::setAppSetting(QStringLiteral("telemetrySave"), true);
        CommsTest::setAppSetting(QStringLiteral("telemetrySaveNotArmed"), true);
        const QStringList before = QDir(_telemetryDir).entryList({ QStringLiteral("*.tlog") }, QDir::Files);
        _vehicles.count = 1;
        _link = CommsTest::connectTestLink(QStringLiteral("Recorder"));
        if (!_link) {
            return QString();
        }
        // The heartbeat that opens the recording is not itself recorded.
        _link->receive(heartbeat(0, 99));
        _frames = frames;
        _gaps = gapsMsecs;
        _next = 0;
        QSignalSpy fed(this, &Recorder::fed);
        _feed();
        if (fed.isEmpty() && !fed.wait(30000)) {
            return QString();
        }
        while (_vehicles.count > 0) {
            _vehicles.removeVehicle();
        }
        LinkManager* manager = LinkManager::instance();
        _link->disconnect();
        if (LinkConfiguration* config = _link->linkConfiguration().get()) {
            manager->removeConfiguration(config);
        }
        _link.reset();
        QStringList after = QDir(_telemetryDir).entryList({ QStringLiteral("*.tlog") }, QDir::Files);
        for (const QString& name : before) {
            after.removeAll(name);
        }
        return after.size() == 1 ? QDir(_telemetryDir).filePath(after.first()) : QString();
    }

signals:
    void fed();

private:
    void _feed()
    {
        while (_next < _frames.size()) {
            const int gap = _next < _gaps.size() ? _gaps[_next] : 0;
            if (gap > 0 && !_waited) {
                _waited = true;
                QTimer::singleShot(gap, Qt::PreciseTimer, this, &Recorder::_feed);
                return;
            }
            _waited = false;
            _link->receive(_frames[_next++]);
        }
        emit fed();
    }

    FakeVehicleSource& _vehicles;
    const QString _telemetryDir;
    std::shared_ptr<TestLink> _link;
    QList<QByteArray> _frames;
    QList<int> _gaps;
    qsizetype _next = 0;
    bool _waited = false;
};

// What a link delivers, with the time of each delivery on the test's clock.
class Observer : public QObject
{
    Q_OBJECT

public:
    explicit Observer(LinkInterface* link)
    {
        _clock.start();
        connect(link, &LinkInterface::bytesReceived, this, [this](LinkInterface*, const QByteArray& data) {
            times.append(_clock.elapsed());
            frames.append(data);
            emit delivered();
        });
    }

    bool waitForFrames(qsizetype count, int timeoutMsecs = 10000)
    {
        QSignalSpy spy(this, &Observer::delivered);
        QElapsedTimer waited;
        waited.start();
        while (frames.size() < count && waited.elapsed() < timeoutMsecs) {
            spy.wait(int(timeoutMsecs - waited.elapsed()));
        }
        return frames.size() >= count;
    }

    QList<qint64> times;
    QList<QByteArray> frames;

signals:
    void delivered();

private:
    QElapsedTimer _clock;
};

} // namespace Tlog
