// A log transfer's chunk arithmetic, gaps and its buffered file.

#include "KVXLogEntry.h"
#include "LogTransfer.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <random>

// Each private slot is run by Qt Test as its own test, and a slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row. Every test builds its own
// LogTransfer, so received bins and round state never carry over between tests; only the folder is
// shared.
class tst_LogTransfer : public QObject
{
    Q_OBJECT

private slots:
    void chunkArithmetic_data();
    void chunkArithmetic();
    void gapsOfAChunk();
    void missingRunsAreJoinedWhenTooMany_data();
    void missingRunsAreJoinedWhenTooMany();
    void roundEndsAtItsTail();
    void packetsInAnyOrderMakeTheLog_data();
    void packetsInAnyOrderMakeTheLog();
    void openFailsWithoutAFile();

private:
    // One folder serves the whole run and is removed with the test object. Tests keep apart by
    // file name, while the rows of one table reuse the same path.
    QTemporaryDir _dir;
};

void tst_LogTransfer::chunkArithmetic_data()
{
    QTest::addColumn<uint>("size");
    QTest::addColumn<uint>("chunks");
    QTest::addColumn<uint>("firstBins");
    QTest::addColumn<uint>("lastBins");

    QTest::newRow("empty") << 0u << 0u << 0u << 0u;
    QTest::newRow("one byte") << 1u << 1u << 1u << 1u;
    QTest::newRow("100 bytes") << 100u << 1u << 2u << 2u;
    QTest::newRow("one bin") << 90u << 1u << 1u << 1u;
    QTest::newRow("one chunk") << 46080u << 1u << 512u << 512u;
    // The 46080 bytes of a chunk are 512 bins of 90 bytes, so one byte more opens a second chunk
    // with a single bin.
    QTest::newRow("one byte more") << 46081u << 2u << 512u << 1u;
    QTest::newRow("two chunks and a bin") << 92250u << 3u << 512u << 1u;
    // 93206 full chunks take 4294932480 bytes and leave 34815, which need 387 bins, the last one
    // partly filled. Rounding up by first adding the divisor less one would wrap in 32 bits at
    // this size.
    QTest::newRow("largest log") << 0xffffffffu << 93207u << 512u << 387u;
}

void tst_LogTransfer::chunkArithmetic()
{
    QFETCH(uint, size);
    QFETCH(uint, chunks);
    QFETCH(uint, firstBins);
    QFETCH(uint, lastBins);

    QCOMPARE(LogTransfer::chunkCount(size), chunks);
    QCOMPARE(LogTransfer::binCount(size, 0), firstBins);
    // An empty log has no last chunk, and 0 - 1 would wrap to the largest uint, so chunk 0 stands
    // in.
    QCOMPARE(LogTransfer::binCount(size, chunks == 0 ? 0 : chunks - 1), lastBins);
    // The index just past the last chunk has to give no bins rather than a wrapped remainder.
    QCOMPARE(LogTransfer::binCount(size, chunks), 0u);
}

void tst_LogTransfer::gapsOfAChunk()
{
    KVXLogEntry entry(0, QDateTime(), 900, true);
    LogTransfer transfer(entry, _dir.filePath(QStringLiteral("gaps")), QStringLiteral("gaps"));
    QCOMPARE(transfer.open(), LogTransfer::OpenResult::Opened);
    QCOMPARE(transfer.binCount(), 10u);
    QCOMPARE(transfer.firstGap().first, 0u);
    // The end of a gap is exclusive: with nothing received, the gap covers bins 0 to 9 and ends at
    // 10.
    QCOMPARE(transfer.firstGap().end, 10u);
    for (const uint32_t bin : { 0u, 1u, 4u, 5u, 9u }) {
        transfer.setBinReceived(bin);
    }
    QCOMPARE(transfer.firstGap().first, 2u);
    QCOMPARE(transfer.firstGap().end, 4u);
    QVERIFY(!transfer.chunkComplete());
    for (const uint32_t bin : { 2u, 3u, 6u, 7u, 8u }) {
        transfer.setBinReceived(bin);
    }
    QVERIFY(transfer.chunkComplete());
    // With no gap left, first equals the bin count, so a caller has to check for completion before
    // using it as a bin.
    QCOMPARE(transfer.firstGap().first, 10u);
    QVERIFY(transfer.lastChunk());
}

using Runs = QList<LogTransfer::Run>;

void tst_LogTransfer::missingRunsAreJoinedWhenTooMany_data()
{
    QTest::addColumn<QList<uint>>("received");
    QTest::addColumn<int>("maxRuns");
    QTest::addColumn<Runs>("runs");

    QTest::newRow("nothing yet") << QList<uint> {} << 4 << Runs { { 0, 20 } };
    QTest::newRow("complete") << QList<uint> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }
                              << 4 << Runs {};
    QTest::newRow("every run") << QList<uint> { 0, 1, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 } << 4
                               << Runs { { 2, 4 }, { 6, 9 } };
    // Runs 2-3, 6-8, 12, 19: the stretch of two received bins (4, 5) goes first, then of three (9-11).
    QTest::newRow("joined over the shortest stretches")
        << QList<uint> { 0, 1, 4, 5, 9, 10, 11, 13, 14, 15, 16, 17, 18 } << 2 << Runs { { 2, 13 }, { 19, 20 } };
}

void tst_LogTransfer::missingRunsAreJoinedWhenTooMany()
{
    QFETCH(QList<uint>, received);
    QFETCH(int, maxRuns);
    QFETCH(Runs, runs);

    KVXLogEntry entry(0, QDateTime(), 20 * LogTransfer::binBytes, true);
    LogTransfer transfer(entry, _dir.filePath(QStringLiteral("runs")), QStringLiteral("runs"));
    QCOMPARE(transfer.open(), LogTransfer::OpenResult::Opened);
    for (const uint bin : received) {
        transfer.setBinReceived(bin);
    }
    QCOMPARE(transfer.missingRuns(maxRuns), runs);
}

void tst_LogTransfer::roundEndsAtItsTail()
{
    KVXLogEntry entry(0, QDateTime(), 20 * LogTransfer::binBytes, true);
    LogTransfer transfer(entry, _dir.filePath(QStringLiteral("round")), QStringLiteral("round"));
    QCOMPARE(transfer.open(), LogTransfer::OpenResult::Opened);
    for (uint32_t bin = 0; bin < 20; bin++) {
        if (bin != 3 && bin != 8 && bin != 18) {
            transfer.setBinReceived(bin);
        }
    }
    // Bin 18 is still on its way from the round before; the tail skips it.
    transfer.beginRound({ { 3, 4 }, { 8, 11 }, { 18, 19 } }, { 18 }, 3);
    QVERIFY(!transfer.endsRound(3));
    QVERIFY(!transfer.endsRound(18));
    QVERIFY(transfer.endsRound(8) && transfer.endsRound(9) && transfer.endsRound(10));
    QCOMPARE(transfer.binsAfter(3), (QList<uint32_t> { 8, 9, 10, 18 }));
    QCOMPARE(transfer.binsAfter(9), (QList<uint32_t> { 10, 18 }));
    // Bins 3, 8 and 18 are missing from the chunk; leaving out 8 and 18 still leaves 3.
    QVERIFY(transfer.missingBesides({ 8, 18 }));
    QVERIFY(!transfer.missingBesides({ 3, 8, 18 }));

    // In order, the carried bin anywhere: no reordering. A bin below one newly arrived: reordering.
    QVERIFY(!transfer.breaksOrder(18));
    QVERIFY(!transfer.breaksOrder(3));
    QVERIFY(!transfer.breaksOrder(18));
    QVERIFY(!transfer.breaksOrder(8));
    QVERIFY(transfer.breaksOrder(3));

    // The order is the round's, not the bins': the run at the chunk's end may be asked for first.
    transfer.beginRound({ { 18, 20 }, { 3, 4 } }, {}, 3);
    QVERIFY(!transfer.breaksOrder(18));
    QVERIFY(!transfer.breaksOrder(3));
    QVERIFY(transfer.breaksOrder(19));
}

void tst_LogTransfer::packetsInAnyOrderMakeTheLog_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<int>("maxFileWrites");

    // Three full chunks and a tail of 7 bytes allow four writes, one per chunk, for 1537 packets.
    QTest::newRow("in order, short last packet") << 46080 * 3 + 7 << false << 4;
    // The 518 packets plus 50 repeats stay far below 100000, so this row puts no real limit on the
    // writes.
    QTest::newRow("shuffled with repeats") << 46080 + 500 << true << 100000;
}

void tst_LogTransfer::packetsInAnyOrderMakeTheLog()
{
    QFETCH(int, size);
    QFETCH(bool, shuffled);
    QFETCH(int, maxFileWrites);

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(3);
    QByteArray bytes(size, Qt::Uninitialized);
    std::generate(bytes.begin(), bytes.end(), [&random] { return char(random()); });
    QList<uint32_t> offsets;
    for (uint32_t at = 0; at < uint32_t(size); at += LogTransfer::binBytes) {
        offsets << at;
    }
    if (shuffled) {
        std::shuffle(offsets.begin(), offsets.end(), random);
        // mid returns a copy, so the list can be appended to itself. The repeated packets must
        // also be reported as Written and leave the contents unchanged.
        offsets << offsets.mid(0, 50);
    }
    KVXLogEntry entry(0, QDateTime(), uint32_t(size), true);
    const QString path = _dir.filePath(QStringLiteral("log"));
    {
        LogTransfer transfer(entry, path, QStringLiteral("log"));
        QCOMPARE(transfer.open(), LogTransfer::OpenResult::Opened);
        // The file has its full length before any packet arrives. Since both rows use this path,
        // the second also shows that the longer file left by the first is cut to the new size.
        QCOMPARE(QFileInfo(path).size(), qint64(size));
        for (const uint32_t at : std::as_const(offsets)) {
            const uint32_t count = std::min<uint32_t>(LogTransfer::binBytes, uint32_t(size) - at);
            QCOMPARE(transfer.write(at, reinterpret_cast<const uint8_t*>(bytes.constData()) + at, count),
                LogTransfer::WriteResult::Written);
        }
        QVERIFY(transfer.finish());
        // The count is taken after finish(), so a write made there is included.
        QVERIFY2(transfer.fileWrites() <= maxFileWrites, qPrintable(QString::number(transfer.fileWrites())));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == bytes);
}

void tst_LogTransfer::openFailsWithoutAFile()
{
    KVXLogEntry entry(0, QDateTime(), 100, true);
    // A folder that is a file cannot hold the log.
    const QString notAFolder = _dir.filePath(QStringLiteral("plain"));
    QFile plain(notAFolder);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    LogTransfer transfer(entry, notAFolder + QStringLiteral("/log"), QStringLiteral("log"));
    QCOMPARE(transfer.open(), LogTransfer::OpenResult::CreateFailed);
}

// The slots need no window, so a main without a GUI application is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_LogTransfer)
#include "tst_LogTransfer.moc"
