#pragma once

// Plays a telemetry log file back on the log replay link's own thread. The file holds records of
// an 8-byte microsecond timestamp followed by one MAVLink frame; every good frame is emitted once,
// at the wall time given by its timestamp's distance from where the pacing began, divided by the
// playback speed. Frames due within 3 ms go out together, and the read timer is re-armed with the
// exact delay to the next one, so nothing polls.
//
// Frames are recognised by a MAVLink parser state of the worker's own, never a channel's. A
// damaged frame is not delivered: the search for the next good frame restarts one byte after the
// damaged frame's start, and that frame goes out at its own time. A record stamped after the last
// good frame, or before the first record between records of the log's span, is skipped with one
// notice. Timestamps are read big-endian, or little-endian for a whole file whose first records read big-endian lie far
// in the future.
//
// Threading: created on the GUI thread and moved to the link's thread before any slot runs; the
// file, the timer and the parser state are touched on that thread only. The link calls the slots
// through queued invocations and hears back through queued signals; isConnected() may be read from
// any thread.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <memory>

class LogReplayReader;
class QTimer;

class LogReplayWorker : public QObject
{
    Q_OBJECT

public:
    // The file name is taken as a copy: the configuration stays on the GUI thread.
    explicit LogReplayWorker(const QString& filename, QObject* parent = nullptr);
    ~LogReplayWorker() override;

    bool isConnected() const { return _connected.load(); }

    // Frames whose delay to their due time is below this go out in the same timer tick.
    static constexpr int dueWithinMsecs = 3;
    static constexpr double minimumPlaybackSpeed = 0.1;
    static constexpr double maximumPlaybackSpeed = 10.0;

signals:
    void connected();
    // Also after a connect attempt that failed, so the link is given up and its channel freed.
    void disconnected();
    void errorOccurred(const QString& errorString);
    void dataReceived(const QByteArray& data);
    void logFileStats(quint32 logDurationSecs);
    void playbackStarted();
    void playbackPaused();
    void playbackAtEnd();
    void playbackPercentCompleteChanged(double percentComplete);
    void currentLogTimeSecs(quint32 secs);

public slots:
    void setup();
    // activeVehicle: whether a vehicle was active when the link was asked to connect, sampled on
    // the GUI thread where the vehicles live.
    void connectToLog(bool activeVehicle);
    void disconnectFromLog();
    void play();
    void pause();
    void setPlaybackSpeed(double playbackSpeed);
    void movePlayhead(double percentComplete);

private slots:
    void _readNextLogEntry();

private:
    // One record: the frame and the timestamp stored before it.
    struct Record {
        quint64 timestamp = 0;
        qint64 start = 0; // file offset of the frame's first byte
        qint64 end = 0; // just past its last byte
        QByteArray bytes;
        // Bytes of an incomplete last frame, delivered as they are before the end of the log.
        bool trailing = false;
    };
    enum class Located { Frame, Trailing, End };

    bool _openLog();
    void _decideTimestampOrder();
    bool _readTimestamp(quint64& timestamp);
    bool _nextGoodFrame(qint64& start, qint64& end, QByteArray* bytes, qint64* incompleteStart);
    Located _readRecord(Record& record, bool keepBytes);
    bool _findNextFrame(Record& record);
    bool _rewind();
    bool _loadNextRecord();
    bool _outsideLogSpan(const Record& record, quint64 previousTime);
    void _noteRecordOutsideSpan(const Record& record);
    void _positionAtEnd();
    void _endOfLog();
    qint64 _delayMsecs();
    double _percentComplete(quint64 logTime) const;
    quint32 _secondsIntoLog(quint64 logTime) const;
    void _closeLog();

    const QString _filename;
    std::unique_ptr<LogReplayReader> _reader;
    QTimer* _readTimer = nullptr; // child, made by setup() on the worker's thread
    std::atomic<bool> _connected { false };

    quint64 _currentLogTime = 0;
    quint64 _logStartTime = 0;
    quint64 _logEndTime = 0;
    quint64 _logDuration = 0;
    double _playbackSpeed = 1.0;
    bool _littleEndianTimestamps = false;
    // One notice per opened log, however many records are skipped.
    bool _outsideSpanNoticeGiven = false;
    // Pacing is measured on a monotonic clock, so a change of the system time cannot stall it.
    QElapsedTimer _clock;
    qint64 _playbackStartWallMsecs = 0;
    quint64 _playbackStartLogTime = 0;

    // The next frame to deliver, already read; its timestamp is _currentLogTime.
    Record _pending;
    bool _pendingValid = false;
};
