#include "LogReplayWorker.h"

#include "KVXLoggingCategory.h"
#include "mavlink_wire.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

KVX_DECLARE_LOGGING_CATEGORY(LogReplayLinkLog)

// The log file through a block buffer of its own: every byte of a long log goes through the
// parser once when it is opened, and a call into QFile per byte would dominate that time.
class LogReplayReader
{
public:
    bool open(const QString& fileName)
    {
        _file.setFileName(fileName);
        if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            return false;
        }
        _size = _file.size();
        _resetBuffer(0);
        return true;
    }
    void close()
    {
        _file.close();
        _size = 0;
        _resetBuffer(0);
    }
    bool isOpen() const { return _file.isOpen(); }
    QString errorString() const { return _file.errorString(); }
    int error() const { return int(_file.error()); }
    qint64 size() const { return _size; }
    qint64 pos() const { return _bufferStart + _index; }
    bool atEnd() const { return pos() >= _size; }

    bool seek(qint64 position)
    {
        if (!_file.isOpen() || position < 0 || position > _size) {
            return false;
        }
        if (position >= _bufferStart && position <= _bufferStart + _buffer.size()) {
            _index = position - _bufferStart;
            return true;
        }
        if (!_file.seek(position)) {
            return false;
        }
        _resetBuffer(position);
        return true;
    }

    // The next byte, or -1 at the end of the file.
    int getByte()
    {
        if (_index >= _buffer.size() && !_fill()) {
            return -1;
        }
        return uint8_t(_buffer[_index++]);
    }

private:
    static constexpr qsizetype blockSize = 64 * 1024;

    void _resetBuffer(qint64 position)
    {
        _bufferStart = position;
        _buffer.clear();
        _index = 0;
    }

    // The file's own position is always just past the buffer.
    bool _fill()
    {
        _bufferStart += _buffer.size();
        _index = 0;
        _buffer.resize(blockSize);
        const qint64 read = _file.read(_buffer.data(), blockSize);
        _buffer.resize(read > 0 ? read : 0);
        return read > 0;
    }

    QFile _file;
    qint64 _size = 0;
    QByteArray _buffer;
    qint64 _bufferStart = 0;
    qsizetype _index = 0;
};

namespace {

constexpr int timestampLength = 8;

bool isStartByte(int byte)
{
    return byte == MAVLINK_STX || byte == MAVLINK_STX_MAVLINK1;
}

// A parser state of the replay's own, never a channel's (and without signing: a recorded signature
// is not checked again). It is started afresh at each candidate start byte.
class FrameParser
{
public:
    enum Result { Incomplete, Frame, Failed };

    void restart()
    {
        _parser.status = mavlink_status_t {};
        _parser.status.parse_state = MAVLINK_PARSE_STATE_IDLE;
    }

    Result feed(uint8_t byte)
    {
        if (mavlink_parse_byte_on(&_parser, byte, nullptr, nullptr)) {
            return Frame;
        }
        // A bad checksum or signature counts as a parse error; a header the parser refuses leaves
        // it idle.
        const mavlink_status_t& status = _parser.status;
        return (status.parse_error != 0 || status.parse_state <= MAVLINK_PARSE_STATE_IDLE) ? Failed : Incomplete;
    }

private:
    mavlink_channel_parser_t _parser {};
};

constexpr quint64 futureToleranceUsecs = quint64(24) * 3600 * 1000000;
constexpr int timestampOrderVotes = 16;

quint64 nowUsecs()
{
    return quint64(QDateTime::currentMSecsSinceEpoch()) * 1000;
}

} // namespace

LogReplayWorker::LogReplayWorker(const QString& filename, QObject* parent)
    : QObject(parent)
    , _filename(filename)
    , _reader(std::make_unique<LogReplayReader>())
{
}

LogReplayWorker::~LogReplayWorker()
{
    if (_connected.exchange(false)) {
        emit disconnected();
    }
    if (_readTimer) {
        _readTimer->stop();
    }
    _closeLog();
}

void LogReplayWorker::setup()
{
    _readTimer = new QTimer(this);
    _readTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would bunch the frames of a slow log.
    _readTimer->setTimerType(Qt::PreciseTimer);
    connect(_readTimer, &QTimer::timeout, this, &LogReplayWorker::_readNextLogEntry);
    _clock.start();
}

void LogReplayWorker::connectToLog(bool activeVehicle)
{
    if (_connected) {
        qCWarning(LogReplayLinkLog) << "Already connected";
        return;
    }
    if (activeVehicle) {
        emit errorOccurred(tr("You must close all connections prior to replaying a log."));
        emit disconnected();
        return;
    }
    if (!_openLog()) {
        emit disconnected();
        return;
    }
    _connected = true;
    emit connected();
    play();
}

void LogReplayWorker::disconnectFromLog()
{
    if (!_connected.exchange(false)) {
        return;
    }
    if (_readTimer) {
        _readTimer->stop();
    }
    // Closed, so that the next log (or this one again) can be loaded.
    _closeLog();
    emit disconnected();
}

void LogReplayWorker::_closeLog()
{
    _reader->close();
    _pending = Record();
    _pendingValid = false;
}

bool LogReplayWorker::_readTimestamp(quint64& timestamp)
{
    uchar bytes[timestampLength];
    for (uchar& byte : bytes) {
        const int c = _reader->getByte();
        if (c < 0) {
            return false;
        }
        byte = uchar(c);
    }
    timestamp = _littleEndianTimestamps ? qFromLittleEndian<quint64>(bytes) : qFromBigEndian<quint64>(bytes);
    return true;
}

// Logs written by other tools may hold little-endian timestamps; a big-endian reading of those lies
// centuries ahead. The order is decided once for the file, by the majority of its first records:
// decided per timestamp, the little-endian timestamps whose low bytes happen to read as a past
// time would be taken big-endian, and a log recorded moments ago, or on a machine whose clock runs
// ahead, would lie a little in the future and be read little-endian.
void LogReplayWorker::_decideTimestampOrder()
{
    _littleEndianTimestamps = false;
    const quint64 latest = nowUsecs() + futureToleranceUsecs;
    int bigEndian = 0;
    int littleEndian = 0;
    Record record;
    while (bigEndian + littleEndian < timestampOrderVotes && _readRecord(record, false) == Located::Frame) {
        (record.timestamp > latest ? littleEndian : bigEndian)++;
    }
    _littleEndianTimestamps = littleEndian > bigEndian;
}

// The first good frame that starts at or after the reader's position; the reader is left just
// past it. A candidate that fails is given up one byte after its start byte, so a false start
// inside a damaged frame or a timestamp never swallows the frame behind it. incompleteStart, when
// given, receives the first start byte whose frame the end of the file cut off (or -1).
bool LogReplayWorker::_nextGoodFrame(qint64& start, qint64& end, QByteArray* bytes, qint64* incompleteStart)
{
    if (incompleteStart) {
        *incompleteStart = -1;
    }
    FrameParser parser;
    uint8_t frame[MAVLINK_MAX_PACKET_LEN];
    for (;;) {
        qint64 candidate = 0;
        int c = 0;
        do {
            candidate = _reader->pos();
            c = _reader->getByte();
            if (c < 0) {
                return false;
            }
        } while (!isStartByte(c));

        parser.restart();
        parser.feed(uint8_t(c));
        frame[0] = uint8_t(c);
        qsizetype length = 1;
        for (;;) {
            c = _reader->getByte();
            if (c < 0) {
                if (incompleteStart && *incompleteStart < 0) {
                    *incompleteStart = candidate;
                }
                break;
            }
            frame[length++] = uint8_t(c);
            const FrameParser::Result result = parser.feed(uint8_t(c));
            if (result == FrameParser::Frame) {
                start = candidate;
                end = _reader->pos();
                if (bytes) {
                    *bytes = QByteArray(reinterpret_cast<const char*>(frame), length);
                }
                return true;
            }
            if (result == FrameParser::Failed || length == qsizetype(sizeof(frame))) {
                break;
            }
        }
        _reader->seek(candidate + 1);
    }
}

// Reads the record at the reader's position, which is the start of a timestamp. When the frame
// behind the timestamp is damaged, the next good frame is taken with its own timestamp.
LogReplayWorker::Located LogReplayWorker::_readRecord(Record& record, bool keepBytes)
{
    const qint64 timestampPos = _reader->pos();
    quint64 timestamp = 0;
    if (!_readTimestamp(timestamp)) {
        return Located::End;
    }
    qint64 start = 0;
    qint64 end = 0;
    qint64 incompleteStart = -1;
    QByteArray bytes;
    if (!_nextGoodFrame(start, end, keepBytes ? &bytes : nullptr, &incompleteStart)) {
        if (incompleteStart < 0 || !_reader->seek(incompleteStart)) {
            return Located::End;
        }
        record = Record();
        record.timestamp = timestamp;
        record.start = incompleteStart;
        record.trailing = true;
        for (int c = _reader->getByte(); c >= 0; c = _reader->getByte()) {
            record.bytes.append(char(c));
        }
        record.end = _reader->pos();
        return Located::Trailing;
    }
    if (start != timestampPos + timestampLength) {
        if (start < timestampLength || !_reader->seek(start - timestampLength) || !_readTimestamp(timestamp)
            || !_reader->seek(end)) {
            qCWarning(LogReplayLinkLog) << "Failed to seek next message:" << _reader->error() << _reader->errorString();
            return Located::End;
        }
    }
    record = Record();
    record.timestamp = timestamp;
    record.start = start;
    record.end = end;
    record.bytes = bytes;
    return Located::Frame;
}

// The next good frame from any byte position, with the timestamp stored before it.
bool LogReplayWorker::_findNextFrame(Record& record)
{
    qint64 start = 0;
    qint64 end = 0;
    QByteArray bytes;
    while (_nextGoodFrame(start, end, &bytes, nullptr)) {
        if (start < timestampLength) {
            // No room for a timestamp before it: not a record.
            continue;
        }
        quint64 timestamp = 0;
        if (!_reader->seek(start - timestampLength) || !_readTimestamp(timestamp) || !_reader->seek(end)) {
            qCWarning(LogReplayLinkLog) << "Failed to seek next message:" << _reader->error() << _reader->errorString();
            return false;
        }
        record = Record();
        record.timestamp = timestamp;
        record.start = start;
        record.end = end;
        record.bytes = bytes;
        return true;
    }
    return false;
}

bool LogReplayWorker::_rewind()
{
    if (!_reader->seek(0)) {
        qCWarning(LogReplayLinkLog) << "failed to reset log file:" << _reader->error() << _reader->errorString();
        return false;
    }
    return true;
}

// Reads the record after the one just delivered into _pending; false at the end of the log.
bool LogReplayWorker::_loadNextRecord()
{
    Record record;
    const quint64 previousTime = _currentLogTime;
    for (;;) {
        if (_readRecord(record, true) == Located::End) {
            _pendingValid = false;
            return false;
        }
        if (record.trailing) {
            // The cut-off last frame comes after the last good one; it goes out at the end at the
            // latest, whatever its stamp says.
            record.timestamp = std::clamp(record.timestamp, _logStartTime, _logEndTime);
            break;
        }
        if (!_outsideLogSpan(record, previousTime)) {
            break;
        }
        _noteRecordOutsideSpan(record);
    }
    _pending = record;
    _pendingValid = true;
    _currentLogTime = record.timestamp;
    return true;
}

// A record stamped after the log's end would hold playback until that time came. One stamped before
// the start is either a recording clock set back, whose records go on in the past and are paced
// from there, or a damaged stamp between records of the log's own span, which would be the base of
// a wait as long as the damage is large: it is the damage when the records on both sides of it lie
// in the span. The reader is left where it was.
bool LogReplayWorker::_outsideLogSpan(const Record& record, quint64 previousTime)
{
    if (record.timestamp > _logEndTime) {
        return true;
    }
    if (record.timestamp >= _logStartTime || previousTime < _logStartTime) {
        return false;
    }
    const qint64 resume = _reader->pos();
    Record next;
    const bool backInSpan
        = _readRecord(next, false) != Located::End && next.timestamp >= _logStartTime && next.timestamp <= _logEndTime;
    _reader->seek(resume);
    return backInSpan;
}

void LogReplayWorker::_noteRecordOutsideSpan(const Record& record)
{
    qCDebug(LogReplayLinkLog) << "Skipping the record at" << record.start << "stamped" << record.timestamp;
    if (_outsideSpanNoticeGiven) {
        return;
    }
    _outsideSpanNoticeGiven = true;
    emit errorOccurred(
        tr("Skipped a record at byte %1 whose time lies outside the log; playback goes on").arg(record.start));
}

void LogReplayWorker::_positionAtEnd()
{
    _reader->seek(_reader->size());
    _pending = Record();
    _pendingValid = false;
    _currentLogTime = _logEndTime;
}

bool LogReplayWorker::_openLog()
{
    if (_reader->isOpen()) {
        _closeLog();
        emit errorOccurred(tr("Attempt to load new log while log being played"));
        return false;
    }
    if (!_reader->open(_filename)) {
        emit errorOccurred(tr("Unable to open log file: '%1', error: %2").arg(_filename, _reader->errorString()));
        return false;
    }

    quint64 startTime = 0;
    quint64 endTime = 0;
    _decideTimestampOrder();
    _rewind();
    if (_readTimestamp(startTime)) {
        _rewind();
        // The end is the timestamp of the last good frame, so the whole file is parsed once.
        Record record;
        while (_readRecord(record, false) == Located::Frame) {
            endTime = record.timestamp;
        }
    }
    if (endTime <= startTime) {
        _closeLog();
        emit errorOccurred(tr("The log file '%1' is corrupt or empty.").arg(_filename));
        return false;
    }

    _logStartTime = startTime;
    _logEndTime = endTime;
    _outsideSpanNoticeGiven = false;
    _logDuration = endTime - startTime;
    _currentLogTime = startTime;
    _rewind();
    _loadNextRecord();
    emit logFileStats(quint32(_logDuration / 1000000));
    return true;
}

void LogReplayWorker::play()
{
    if (!_reader->isOpen()) {
        return;
    }
    if (!_pendingValid) {
        // A previous run reached the end: start again from the first frame.
        if (_rewind()) {
            _loadNextRecord();
        }
        if (!_pendingValid) {
            return;
        }
    }
    _playbackStartWallMsecs = _clock.elapsed();
    _playbackStartLogTime = _currentLogTime;
    _readTimer->start(1);
    emit playbackStarted();
}

void LogReplayWorker::pause()
{
    if (_readTimer) {
        _readTimer->stop();
    }
    emit playbackPaused();
}

void LogReplayWorker::setPlaybackSpeed(double playbackSpeed)
{
    if (!std::isfinite(playbackSpeed) || playbackSpeed <= 0) {
        qCWarning(LogReplayLinkLog) << "Ignoring playback speed" << playbackSpeed;
        return;
    }
    const double oldSpeed = _playbackSpeed;
    _playbackSpeed = std::clamp(playbackSpeed, minimumPlaybackSpeed, maximumPlaybackSpeed);
    // While paused the new speed waits for play(): delivering frames now would play with the
    // controls showing pause, and with recording and automatic connections allowed again.
    if (!_readTimer || !_readTimer->isActive()) {
        return;
    }
    // The pacing restarts at the log time reached by now, so the frame being waited for keeps the
    // part of its gap already waited and the rest is paced at the new speed.
    const qint64 now = _clock.elapsed();
    const double elapsedLogUsecs = double(now - _playbackStartWallMsecs) * 1000.0 * oldSpeed;
    const quint64 reached = _playbackStartLogTime + quint64(std::max(0.0, elapsedLogUsecs));
    _playbackStartLogTime = std::min(reached, _currentLogTime);
    _playbackStartWallMsecs = now;
    _readTimer->start(int(_delayMsecs()));
}

void LogReplayWorker::movePlayhead(double percentComplete)
{
    if (_readTimer && _readTimer->isActive()) {
        pause();
    }
    if (!_reader->isOpen()) {
        return;
    }
    const double fraction = std::isnan(percentComplete) ? 0.0 : std::clamp(percentComplete, 0.0, 100.0) / 100.0;
    const quint64 wanted = _logStartTime + quint64(fraction * double(_logDuration));

    // Bytes are not spread evenly over a log's time, so the byte fraction alone can land far from
    // the wanted time, on either side. The position is found by halving the byte range instead:
    // the playhead goes to the first frame whose time is not before the wanted time.
    qint64 low = 0;
    qint64 high = _reader->size();
    Record record;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (!_reader->seek(middle)) {
            emit errorOccurred(tr("Unable to seek to new position"));
            return;
        }
        if (_findNextFrame(record) && record.timestamp < wanted) {
            low = record.end;
        } else {
            high = middle;
        }
    }
    if (!_reader->seek(low)) {
        emit errorOccurred(tr("Unable to seek to new position"));
        return;
    }
    bool found = _findNextFrame(record);
    while (found && _outsideLogSpan(record, _logStartTime)) {
        _noteRecordOutsideSpan(record);
        found = _findNextFrame(record);
    }
    if (found) {
        _pending = record;
        _pendingValid = true;
        _currentLogTime = record.timestamp;
    } else {
        _positionAtEnd();
    }
    emit currentLogTimeSecs(_secondsIntoLog(_currentLogTime));
    emit playbackPercentCompleteChanged(_percentComplete(_currentLogTime));
}

void LogReplayWorker::_readNextLogEntry()
{
    for (;;) {
        if (!_pendingValid) {
            _endOfLog();
            return;
        }
        emit dataReceived(_pending.bytes);
        emit playbackPercentCompleteChanged(_percentComplete(_currentLogTime));
        if (_pending.trailing || !_loadNextRecord()) {
            _pendingValid = false;
            _endOfLog();
            return;
        }
        const qint64 delay = _delayMsecs();
        if (delay >= dueWithinMsecs) {
            emit currentLogTimeSecs(_secondsIntoLog(_currentLogTime));
            _readTimer->start(int(delay));
            return;
        }
    }
}

// The wait until the pending frame is due, never negative.
qint64 LogReplayWorker::_delayMsecs()
{
    const qint64 now = _clock.elapsed();
    if (_currentLogTime < _playbackStartLogTime) {
        // The log's time went backwards: the frame is due now and the rest is paced from it.
        _playbackStartLogTime = _currentLogTime;
        _playbackStartWallMsecs = now;
        return 0;
    }
    const double logMsecs = double((_currentLogTime - _playbackStartLogTime) / 1000);
    const double due = double(_playbackStartWallMsecs) + logMsecs / _playbackSpeed;
    return qint64(std::clamp(due - double(now), 0.0, double(std::numeric_limits<int>::max())));
}

void LogReplayWorker::_endOfLog()
{
    if (_readTimer) {
        _readTimer->stop();
    }
    emit playbackPaused();
    emit playbackAtEnd();
}

double LogReplayWorker::_percentComplete(quint64 logTime) const
{
    if (_logDuration == 0) {
        return 0;
    }
    const quint64 clamped = std::clamp(logTime, _logStartTime, _logEndTime);
    return double(clamped - _logStartTime) / double(_logDuration) * 100.0;
}

quint32 LogReplayWorker::_secondsIntoLog(quint64 logTime) const
{
    const quint64 clamped = std::clamp(logTime, _logStartTime, std::max(_logStartTime, _logEndTime));
    return quint32((clamped - _logStartTime) / 1000000);
}
