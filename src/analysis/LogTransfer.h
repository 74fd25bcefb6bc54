#pragma once

// One onboard log on its way into a file. The log moves in bins of 90 bytes (one LOG_DATA each, at
// an offset that is a multiple of 90) gathered in chunks of 512 bins; the transfer keeps the bin
// table of the current chunk only. The file is sized to the whole log before the first request and
// every packet is written at its own offset, so packets of a chunk may come in any order and
// repeats overwrite. Writes are gathered in a buffer and reach the file as contiguous runs, never
// one write per packet; a bin counts as received only once its bytes are in that buffer, and any
// failure to move the buffer into the file fails the whole log.
//
// Threading: GUI thread only.

#include <QtCore/QBitArray>
#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>

class KVXLogEntry;

class LogTransfer
{
public:
    static constexpr uint32_t binBytes = 90;
    static constexpr uint32_t binsPerChunk = 512;
    static constexpr uint32_t chunkBytes = binBytes * binsPerChunk; // 46080

    static uint32_t chunkCount(uint32_t logSize);
    static uint32_t binCount(uint32_t logSize, uint32_t chunk);

    enum class OpenResult { Opened, CreateFailed, SizeFailed };
    enum class WriteResult { Written, SeekFailed, WriteFailed };

    // filePath: the directory and fileName. The log's size is the entry's at construction.
    LogTransfer(KVXLogEntry& entry, const QString& filePath, const QString& fileName);
    // Closes the file where it stands (what is buffered is written).
    ~LogTransfer();

    LogTransfer(const LogTransfer&) = delete;
    LogTransfer& operator=(const LogTransfer&) = delete;

    // Creates the file and sizes it to the log; on failure nothing is left on disk.
    OpenResult open();

    uint32_t logId() const { return _logId; }
    KVXLogEntry* entry() const { return _entry; }
    QString fileName() const { return _fileName; }
    uint32_t logSize() const { return _logSize; }

    uint32_t chunk() const { return _chunk; }
    uint32_t chunkCount() const { return chunkCount(_logSize); }
    // Bins of the current chunk.
    uint32_t binCount() const { return uint32_t(_bins.size()); }
    bool chunkComplete() const { return _bins.count(false) == 0; }
    bool lastChunk() const { return _chunk + 1 >= chunkCount(); }
    void nextChunk();
    bool binReceived(uint32_t bin) const { return bin < binCount() && _bins.testBit(qsizetype(bin)); }
    void setBinReceived(uint32_t bin) { _bins.setBit(qsizetype(bin)); }
    // The first missing bin of the chunk and the end of the run of missing bins that starts there
    // (the next received bin, or the bin count); first equals the bin count when none is missing.
    struct Gap {
        uint32_t first = 0;
        uint32_t end = 0;
    };
    Gap firstGap() const;
    // The runs of missing bins in bin order, at most maxRuns of them: beyond that the runs split by
    // the shortest stretches of received bins are joined (those bins come again, as repeats).
    struct Run {
        uint32_t first = 0;
        uint32_t end = 0;
        bool operator==(const Run& other) const { return first == other.first && end == other.end; }
    };
    QList<Run> missingRuns(int maxRuns) const;

    // One round: the requests sent together. An in-order link answers them in that order, so a
    // packet of the round's last few bins (its tail) ends the round: whatever is still missing then
    // was lost, except the bins behind it in the round, which may still be on their way. Those are
    // carried into the next round, where they neither end it nor show reordering.
    void beginRound(const QList<Run>& runs, const QList<uint32_t>& carried, int tailBins);
    bool endsRound(uint32_t bin) const { return _roundTail.contains(bin); }
    // The bins that follow bin in the round's order.
    QList<uint32_t> binsAfter(uint32_t bin) const;
    // A bin of the chunk is missing that is not one of these.
    bool missingBesides(const QList<uint32_t>& bins) const;
    // A newly arrived bin that comes before one arrived earlier in the round's order: the link
    // reorders.
    bool breaksOrder(uint32_t bin);

    // The gap asked for last, until one of its bins arrives.
    void setAwaitedGap(const Gap& gap) { _awaitedGap = gap; }
    bool awaitingGap() const { return _awaitedGap.first < _awaitedGap.end; }
    void noteBinArrived(uint32_t bin)
    {
        if (bin >= _awaitedGap.first && bin < _awaitedGap.end) {
            _awaitedGap = Gap();
        }
    }

    // Bytes at their offset in the log.
    WriteResult write(uint32_t offset, const uint8_t* data, uint32_t count);
    // Writes what is buffered and closes the file; false when the file did not take every byte.
    bool finish();
    // Closes and deletes the file.
    void removeFile();

    // A failed log keeps its "Error" whatever arrives after.
    bool failed() const { return _failed; }
    void setFailed() { _failed = true; }

    // Sum of the packets written (a bin written twice counts twice), and the rate bookkeeping.
    uint32_t bytesWritten = 0;
    uint64_t rateBytes = 0;
    double rateAverage = 0;
    QElapsedTimer rateTimer;

    // Writes that reached the file, for the benchmark.
    int fileWrites() const { return _fileWrites; }

private:
    WriteResult _flush();

    // Large enough that one chunk received in order is a single write.
    static constexpr qsizetype _bufferCapacity = 64 * 1024;

    uint32_t _logId = 0;
    QPointer<KVXLogEntry> _entry;
    uint32_t _logSize = 0;
    QString _fileName;
    QFile _file;
    QBitArray _bins;
    uint32_t _chunk = 0;
    Gap _awaitedGap;
    QList<Run> _roundRuns;
    QList<uint32_t> _roundTail;
    QList<uint32_t> _roundCarried;
    int64_t _lastNewPosition = -1;
    QByteArray _pending;
    qint64 _pendingOffset = 0;
    int _fileWrites = 0;
    bool _failed = false;
};
