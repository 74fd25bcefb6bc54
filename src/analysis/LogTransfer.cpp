/*
 * Receives one log chunk by chunk, tracking received bins in a bitmap and gathering packets into
 * contiguous runs before they reach the file. open() has to succeed first; it and nextChunk() each
 * start a fresh bitmap. The gap queries read that bitmap, whereas the order checks use the runs
 * last given to beginRound(). write() handles bytes only and leaves the bitmap alone, and finish()
 * writes out what is still gathered.
 */
#include "LogTransfer.h"

#include "KVXLogEntry.h"

#include <algorithm>
#include <cstring>

uint32_t LogTransfer::chunkCount(uint32_t logSize)
{
    // Rounds up in 64 bits, since a size near the 32-bit limit would wrap: 46080 bytes make one
    // chunk, 46081 make two, 0 makes none.
    return uint32_t((uint64_t(logSize) + chunkBytes - 1) / chunkBytes);
}

uint32_t LogTransfer::binCount(uint32_t logSize, uint32_t chunk)
{
    const uint64_t start = uint64_t(chunk) * chunkBytes;
    // Past the end there are no bins; without this check the unsigned subtraction below would wrap
    // to a huge count.
    if (start >= logSize) {
        return 0;
    }
    const uint64_t bins = (logSize - start + binBytes - 1) / binBytes;
    return uint32_t(std::min<uint64_t>(binsPerChunk, bins));
}

LogTransfer::LogTransfer(KVXLogEntry& entry, const QString& filePath, const QString& fileName)
    : _logId(entry.id())
    , _entry(&entry)
    , _logSize(entry.size())
    , _fileName(fileName)
    , _file(filePath)
{
}

LogTransfer::~LogTransfer()
{
    if (_file.isOpen()) {
        (void)_flush();
        _file.close();
    }
}

LogTransfer::OpenResult LogTransfer::open()
{
    // Unbuffered: the transfer gathers its own runs and seeks between them.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return OpenResult::CreateFailed;
    }
    // Full size from the start, so runs can be written at any offset in any order.
    if (!_file.resize(_logSize)) {
        removeFile();
        return OpenResult::SizeFailed;
    }
    _chunk = 0;
    _bins = QBitArray(qsizetype(binCount(_logSize, 0)));
    rateTimer.start();
    return OpenResult::Opened;
}

void LogTransfer::nextChunk()
{
    _chunk++;
    _bins = QBitArray(qsizetype(binCount(_logSize, _chunk)));
    _awaitedGap = Gap();
    beginRound({}, {}, 0);
}

LogTransfer::Gap LogTransfer::firstGap() const
{
    Gap gap;
    const uint32_t bins = binCount();
    gap.first = 0;
    while (gap.first < bins && _bins.testBit(qsizetype(gap.first))) {
        gap.first++;
    }
    // With nothing missing, first and end both equal the bin count, an empty gap.
    gap.end = gap.first;
    while (gap.end < bins && !_bins.testBit(qsizetype(gap.end))) {
        gap.end++;
    }
    return gap;
}

QList<LogTransfer::Run> LogTransfer::missingRuns(int maxRuns) const
{
    QList<Run> runs;
    const uint32_t bins = binCount();
    for (uint32_t bin = 0; bin < bins;) {
        if (_bins.testBit(qsizetype(bin))) {
            bin++;
            continue;
        }
        Run run { bin, bin };
        while (run.end < bins && !_bins.testBit(qsizetype(run.end))) {
            run.end++;
        }
        runs.append(run);
        bin = run.end;
    }
    // Joins the two runs with the fewest received bins between them until the limit holds; those
    // bins are then requested again. With maxRuns 2, runs 0-2, 5-6 and 20-21 (ends exclusive)
    // become 0-6 and 20-21. A limit of 0 or less joins nothing.
    while (maxRuns > 0 && runs.size() > maxRuns) {
        qsizetype shortest = 1;
        for (qsizetype i = 2; i < runs.size(); i++) {
            if (runs[i].first - runs[i - 1].end < runs[shortest].first - runs[shortest - 1].end) {
                shortest = i;
            }
        }
        runs[shortest - 1].end = runs[shortest].end;
        runs.removeAt(shortest);
    }
    return runs;
}

void LogTransfer::beginRound(const QList<Run>& runs, const QList<uint32_t>& carried, int tailBins)
{
    _roundRuns = runs;
    _roundCarried = carried;
    _roundTail.clear();
    _lastNewPosition = -1;
    // Collects the round's last bins, latest first, skipping carried ones. Runs 0-3 and 10-12 with
    // bin 11 carried and tailBins 3 give 10, 2, 1.
    for (qsizetype i = runs.size() - 1; i >= 0 && _roundTail.size() < tailBins; i--) {
        for (uint32_t bin = runs[i].end; bin > runs[i].first && _roundTail.size() < tailBins; bin--) {
            if (!carried.contains(bin - 1)) {
                _roundTail.append(bin - 1);
            }
        }
    }
}

QList<uint32_t> LogTransfer::binsAfter(uint32_t bin) const
{
    QList<uint32_t> after;
    bool found = false;
    for (const Run& run : _roundRuns) {
        for (uint32_t at = run.first; at < run.end; at++) {
            if (found) {
                after.append(at);
            }
            // Set after the append test, so the bin itself is left out; a bin outside the round
            // yields an empty list.
            found = found || at == bin;
        }
    }
    return after;
}

bool LogTransfer::missingBesides(const QList<uint32_t>& bins) const
{
    const qsizetype missing = _bins.count(false);
    // Each listed bin must appear once, as a repeated missing bin would be subtracted twice and
    // could hide another gap.
    const qsizetype missingOfThese
        = std::count_if(bins.begin(), bins.end(), [this](uint32_t bin) { return !binReceived(bin); });
    return missing > missingOfThese;
}

bool LogTransfer::breaksOrder(uint32_t bin)
{
    if (_roundCarried.contains(bin)) {
        return false;
    }
    // The bin's place in the round's order; a bin the round did not ask for says nothing.
    int64_t position = 0;
    for (const Run& run : std::as_const(_roundRuns)) {
        if (bin >= run.first && bin < run.end) {
            position += bin - run.first;
            // Positions count requested bins, not bin numbers: for runs 0-3 and 10-12, bin 10 is
            // at position 3, so bin 2 arriving after it breaks the order. A repeat of the same bin
            // does not.
            if (position < _lastNewPosition) {
                return true;
            }
            _lastNewPosition = position;
            return false;
        }
        position += run.end - run.first;
    }
    return false;
}

LogTransfer::WriteResult LogTransfer::write(uint32_t offset, const uint8_t* data, uint32_t count)
{
    if (!_pending.isEmpty()) {
        const qint64 end = _pendingOffset + _pending.size();
        const qint64 at = qint64(offset) - _pendingOffset;
        // Into or right behind the run being gathered: no write yet.
        if (at >= 0 && offset <= end && at + count <= _bufferCapacity) {
            if (at + count > _pending.size()) {
                _pending.resize(qsizetype(at + count));
            }
            std::memcpy(_pending.data() + at, data, count);
            return WriteResult::Written;
        }
        const WriteResult flushed = _flush();
        if (flushed != WriteResult::Written) {
            return flushed;
        }
    }
    _pendingOffset = offset;
    _pending = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    // Written may mean only gathered; a disk failure for these bytes shows up in a later write()
    // or in finish().
    return WriteResult::Written;
}

LogTransfer::WriteResult LogTransfer::_flush()
{
    if (_pending.isEmpty()) {
        return WriteResult::Written;
    }
    // Emptied before writing, so a failed run is not tried again.
    const QByteArray bytes = std::exchange(_pending, QByteArray());
    if (_file.pos() != _pendingOffset && !_file.seek(_pendingOffset)) {
        return WriteResult::SeekFailed;
    }
    _fileWrites++;
    return _file.write(bytes) == bytes.size() ? WriteResult::Written : WriteResult::WriteFailed;
}

bool LogTransfer::finish()
{
    // The flush result is kept apart because close() can reset the file's error; the error is read
    // afterwards to catch a failing close.
    const bool written = _flush() == WriteResult::Written;
    _file.close();
    return written && _file.error() == QFileDevice::NoError;
}

void LogTransfer::removeFile()
{
    // Dropped first, so no gathered bytes outlive the file they were meant for.
    _pending.clear();
    _file.close();
    if (_file.exists()) {
        _file.remove();
    }
}
