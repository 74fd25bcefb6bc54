// The pool of tile buffers between the GUI thread and the cache worker: only buffers no one else
// holds are kept, a buffer handed out fits the tile (not more than twice its size), and the pool
// keeps no more than its limit.

#include "KVXTileBufferPool.h"

#include <QtTest/QtTest>

// Drives a pool through giveBack() and take() on one thread and compares count() and keptBytes()
// with what went in. Capacity, not size, is what these tests measure: a buffer that is only
// reserved counts in full. keptBytes() must follow both calls, since the limit is checked against
// the same sum.
class tst_KVXTileBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void keptOnlyWhenNotShared_data();
    void keptOnlyWhenNotShared();
    void handsOutAFittingBuffer_data();
    void handsOutAFittingBuffer();
    void keepsNoMoreThanItsLimit();
};

void tst_KVXTileBufferPool::keptOnlyWhenNotShared_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("rawData");
    QTest::addColumn<bool>("kept");
    QTest::newRow("detached") << false << false << true;
    QTest::newRow("a receiver kept the bytes") << true << false << false;
    QTest::newRow("raw data") << false << true << false;
}

void tst_KVXTileBufferPool::keptOnlyWhenNotShared()
{
    QFETCH(bool, shared);
    QFETCH(bool, rawData);
    QFETCH(bool, kept);
    static const char raw[] = "raw tile bytes";
    QByteArray buffer = rawData ? QByteArray::fromRawData(raw, sizeof(raw)) : QByteArray(1000, 'x');
    // This second reference is taken before giveBack(), so the pool meets a block with two
    // holders. Refilling such a block would change the receiver's tile.
    const QByteArray receiversCopy = shared ? buffer : QByteArray();
    // constData() does not detach. data() would give a shared buffer a block of its own, and the
    // row would no longer test sharing.
    const char* const memory = buffer.constData();

    KVXTileBufferPool pool;
    pool.giveBack(std::move(buffer));
    QCOMPARE(pool.count(), kept ? 1 : 0);
    if (shared) {
        QCOMPARE(receiversCopy, QByteArray(1000, 'x'));
    }
    const QByteArray taken = pool.take(1000);
    // Null means that the pool had nothing to give. A reused buffer has size 0 as well but is not
    // null.
    QCOMPARE(taken.isNull(), !kept);
    if (kept) {
        // The same memory, empty and ready to fill.
        QCOMPARE(taken.constData(), memory);
        QCOMPARE(taken.size(), 0);
        QVERIFY(taken.capacity() >= 1000);
        QCOMPARE(pool.count(), 0);
        QCOMPARE(pool.keptBytes(), 0);
    }
}

void tst_KVXTileBufferPool::handsOutAFittingBuffer_data()
{
    QTest::addColumn<qsizetype>("wanted");
    QTest::addColumn<qsizetype>("handedOut"); // 0: none fits
    QTest::newRow("exactly one's size") << qsizetype(20000) << qsizetype(20000);
    // The limit is inclusive: 60000 is exactly twice 30000, while 20000 is too small.
    QTest::newRow("half of the larger") << qsizetype(30000) << qsizetype(60000);
    // 20000 is too small, and 60000 is more than 2 * 25000 = 50000.
    QTest::newRow("above the smaller, under half of the larger") << qsizetype(25000) << qsizetype(0);
    QTest::newRow("a little below the smaller") << qsizetype(15000) << qsizetype(20000);
    QTest::newRow("larger than both") << qsizetype(60001) << qsizetype(0);
    // 2 * 9999 = 19998, just below the smaller buffer.
    QTest::newRow("less than half of both") << qsizetype(9999) << qsizetype(0);
}

void tst_KVXTileBufferPool::handsOutAFittingBuffer()
{
    QFETCH(qsizetype, wanted);
    QFETCH(qsizetype, handedOut);
    KVXTileBufferPool pool;
    QByteArray small;
    small.reserve(20000);
    QByteArray large;
    large.reserve(60000);
    // Read before the move, which takes the memory away. reserve() promises at least the size
    // asked for, so the real capacities are compared.
    const qsizetype smallCapacity = small.capacity();
    const qsizetype largeCapacity = large.capacity();
    pool.giveBack(std::move(small));
    pool.giveBack(std::move(large));
    QCOMPARE(pool.keptBytes(), smallCapacity + largeCapacity);

    const QByteArray taken = pool.take(wanted);
    if (handedOut == 0) {
        QVERIFY(taken.isNull());
        QCOMPARE(pool.count(), 2);
        return;
    }
    QCOMPARE(taken.capacity(), handedOut == 20000 ? smallCapacity : largeCapacity);
    QCOMPARE(pool.count(), 1);
    QCOMPARE(pool.keptBytes(), handedOut == 20000 ? largeCapacity : smallCapacity);
}

void tst_KVXTileBufferPool::keepsNoMoreThanItsLimit()
{
    KVXTileBufferPool pool(100000);
    for (int i = 0; i < 5; i++) {
        QByteArray buffer;
        buffer.reserve(30000);
        pool.giveBack(std::move(buffer));
    }
    // Three buffers make 90000 bytes; a fourth would make 120000, over the limit of 100000.
    QCOMPARE(pool.count(), 3);
    QVERIFY(pool.keptBytes() <= 100000);
    pool.clear();
    QCOMPARE(pool.count(), 0);
    QCOMPARE(pool.keptBytes(), 0);
    QVERIFY(pool.take(30000).isNull());
}

QTEST_GUILESS_MAIN(tst_KVXTileBufferPool)
#include "tst_KVXTileBufferPool.moc"
