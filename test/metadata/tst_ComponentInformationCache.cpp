// The component information cache on a real directory: file names and record layout, access
// order, eviction, restarts and the clean-up of invalid entries.

#include "ComponentInformationCache.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cstring>

namespace {

// Writes a file in one step and returns its path. The QFile closes when the function returns, so
// the bytes are on disk before a cache sees the path; an existing file of that name is truncated.
QString makeFile(const QString& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}

// Builds the 16 bytes of a ".meta" file: magic at offset 0, version at 4, access counter at 8,
// each in the byte order of the host because memcpy takes them as they lie in memory. With a
// counter of 7 on a little-endian machine, byte 8 is 07 and bytes 9 to 15 are zero.
QByteArray record(uint32_t magic, uint32_t version, uint64_t counter)
{
    QByteArray bytes(16, '\0');
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &version, 4);
    std::memcpy(bytes.data() + 8, &counter, 8);
    return bytes;
}

// Reads back the counter at offset 8. The file has to hold a whole 16-byte record, as the copy
// takes bytes 8 to 15 without looking at the size.
uint64_t storedCounter(const QString& metaFile)
{
    QFile file(metaFile);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    uint64_t counter = 0;
    std::memcpy(&counter, bytes.constData() + 8, 8);
    return counter;
}

} // namespace

// The tests work from outside the cache: they prepare files, call insert() and access(), then look
// at the directory and the stored counters. A restart is played by building a second cache on the
// same directory.
class tst_ComponentInformationCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void processWideCacheFolder();
    void insertAndAccessLayout();
    void insertExistingTagKeepsCachedCopy();
    void evictsLeastRecentlyUsed();
    void accessMakesEntryRecent();
    void countersContinueAfterRestart();
    void invalidEntriesRemovedAtStart_data();
    void invalidEntriesRemovedAtStart();
    void strayFilesAtStart();
    void accessWithoutCacheFile();

private:
    // The directory under test and the place for files about to be inserted are kept apart, so
    // counting files in the first sees only what the cache put there. Assigning new ones in init()
    // deletes the old directories with their contents.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<QTemporaryDir> _sources;
};

void tst_ComponentInformationCache::init()
{
    // The pattern matches any warning with text in it. Qt drops such patterns after each test
    // function, so it has to be set again here; a warning announced with ignoreMessage() still
    // passes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Moves the standard locations away from the user's own, which matters for the process-wide
    // cache below.
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    _sources = std::make_unique<QTemporaryDir>();
}

void tst_ComponentInformationCache::processWideCacheFolder()
{
    ComponentInformationCache* const cache = ComponentInformationCache::instance();
    QVERIFY(cache);
    QCOMPARE(cache->directory(),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/KVXCompInfoCache"));
    QVERIFY(QDir(cache->directory()).exists());
    QCOMPARE(ComponentInformationCache::instance(), cache);
}

void tst_ComponentInformationCache::insertAndAccessLayout()
{
    ComponentInformationCache cache(_dir->path(), 50);
    const QString source = makeFile(_sources->path(), QStringLiteral("general.json"), "{\"version\":1}");
    const QString cached = cache.insert(QStringLiteral("000000ff_01_0"), source);
    QCOMPARE(cached, _dir->path() + QStringLiteral("/000000ff_01_0.cache"));
    QVERIFY(!QFile::exists(source)); // moved in
    QFile meta(_dir->path() + QStringLiteral("/000000ff_01_0.meta"));
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QCOMPARE(meta.readAll(), record(0x9a9cad0e, 0, 0));
    // Closed before access() updates the counter in this same file; the QFile still knows its name
    // afterwards.
    meta.close();

    QCOMPARE(cache.access(QStringLiteral("000000ff_01_0")), cached);
    QCOMPARE(storedCounter(meta.fileName()), uint64_t(1));
    // An unknown tag gives an empty path, not an error or a warning.
    QCOMPARE(cache.access(QStringLiteral("00000001_04_0")), QString());
}

void tst_ComponentInformationCache::insertExistingTagKeepsCachedCopy()
{
    ComponentInformationCache cache(_dir->path(), 50);
    cache.insert(QStringLiteral("a"), makeFile(_sources->path(), QStringLiteral("one"), "first"));
    const QString second = makeFile(_sources->path(), QStringLiteral("two"), "second");
    // The second source is consumed like the first, but its contents are dropped: a tag stands for
    // fixed contents, so the copy already there stays.
    const QString cached = cache.insert(QStringLiteral("a"), second);
    QVERIFY(!QFile::exists(second));
    QFile file(cached);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("first"));
    QCOMPARE(cache.numFiles(), 1);
}

void tst_ComponentInformationCache::evictsLeastRecentlyUsed()
{
    ComponentInformationCache cache(_dir->path(), 50);
    // One insert more than the limit of 50. The counters run from 0 to 50, so tag0 holds the
    // lowest and has to go.
    for (int i = 0; i < 51; i++) {
        cache.insert(QStringLiteral("tag%1").arg(i), makeFile(_sources->path(), QString::number(i), "x"));
    }
    QCOMPARE(cache.numFiles(), 50);
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/tag0.cache")));
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/tag0.meta")));
    QVERIFY(QFile::exists(_dir->path() + QStringLiteral("/tag1.cache")));
    // 50 entries with a ".cache" and a ".meta" file each.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files).count(), 100);
}

void tst_ComponentInformationCache::accessMakesEntryRecent()
{
    ComponentInformationCache cache(_dir->path(), 3);
    for (int i = 0; i < 3; i++) {
        cache.insert(QStringLiteral("tag%1").arg(i), makeFile(_sources->path(), QString::number(i), "x"));
    }
    // The inserts gave tag0 to tag2 the counters 0, 1 and 2; this access lifts tag0 to 3. That
    // leaves tag1 lowest when tag3 needs room.
    QVERIFY(!cache.access(QStringLiteral("tag0")).isEmpty());
    cache.insert(QStringLiteral("tag3"), makeFile(_sources->path(), QStringLiteral("3"), "x"));
    QVERIFY(!cache.access(QStringLiteral("tag0")).isEmpty());
    QVERIFY(cache.access(QStringLiteral("tag1")).isEmpty());
}

void tst_ComponentInformationCache::countersContinueAfterRestart()
{
    {
        ComponentInformationCache cache(_dir->path(), 50);
        cache.insert(QStringLiteral("a"), makeFile(_sources->path(), QStringLiteral("a"), "x"));
        cache.insert(QStringLiteral("b"), makeFile(_sources->path(), QStringLiteral("b"), "x"));
        cache.access(QStringLiteral("a")); // a: 2, b: 1
    }
    // The limit of 2 is already reached by a and b, so the next insert must evict one. The new
    // counter follows the highest stored one, 2 + 1 = 3; starting again at 0 would make new
    // entries look oldest.
    ComponentInformationCache restarted(_dir->path(), 2);
    QCOMPARE(restarted.numFiles(), 2);
    restarted.insert(QStringLiteral("c"), makeFile(_sources->path(), QStringLiteral("c"), "x"));
    QCOMPARE(storedCounter(_dir->path() + QStringLiteral("/c.meta")), uint64_t(3));
    // b was least recently used before the restart.
    QVERIFY(restarted.access(QStringLiteral("b")).isEmpty());
    QVERIFY(!restarted.access(QStringLiteral("a")).isEmpty());
}

void tst_ComponentInformationCache::invalidEntriesRemovedAtStart_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<bool>("withCacheFile");
    QTest::newRow("version 1") << record(0x9a9cad0e, 1, 0) << true;
    QTest::newRow("wrong magic") << record(0x12345678, 0, 0) << true;
    // Magic and version are intact here and only part of the counter is cut off, so the size alone
    // makes it invalid.
    QTest::newRow("short record") << record(0x9a9cad0e, 0, 0).left(12) << true;
    QTest::newRow("no cache partner") << record(0x9a9cad0e, 0, 0) << false;
}

void tst_ComponentInformationCache::invalidEntriesRemovedAtStart()
{
    QFETCH(QByteArray, meta);
    QFETCH(bool, withCacheFile);
    makeFile(_dir->path(), QStringLiteral("bad.meta"), meta);
    if (withCacheFile) {
        makeFile(_dir->path(), QStringLiteral("bad.cache"), "x");
    }
    // A valid entry beside the bad one shows that the clean-up takes only the bad one, and that
    // its counter is read: 7 becomes 8 on the access below.
    makeFile(_dir->path(), QStringLiteral("good.meta"), record(0x9a9cad0e, 0, 7));
    makeFile(_dir->path(), QStringLiteral("good.cache"), "x");
    // Must come before the constructor, which does the validation. The test also fails if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Validation failed, removing cache files")));
    ComponentInformationCache cache(_dir->path(), 50);
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/bad.meta")));
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/bad.cache")));
    QCOMPARE(cache.numFiles(), 1);
    QVERIFY(!cache.access(QStringLiteral("good")).isEmpty());
    QCOMPARE(storedCounter(_dir->path() + QStringLiteral("/good.meta")), uint64_t(8));
}

void tst_ComponentInformationCache::strayFilesAtStart()
{
    makeFile(_dir->path(), QStringLiteral("lone.cache"), "x");
    makeFile(_dir->path(), QStringLiteral("other.json"), "x");
    ComponentInformationCache cache(_dir->path(), 50);
    // A ".cache" file without a record is left on disk but is no entry, while a file with a
    // foreign suffix is deleted. Both happen without a warning, or init()'s pattern would fail the
    // test.
    QVERIFY(QFile::exists(_dir->path() + QStringLiteral("/lone.cache")));
    QVERIFY(!QFile::exists(_dir->path() + QStringLiteral("/other.json")));
    QVERIFY(cache.access(QStringLiteral("lone")).isEmpty());
    QCOMPARE(cache.numFiles(), 0);
}

void tst_ComponentInformationCache::accessWithoutCacheFile()
{
    ComponentInformationCache cache(_dir->path(), 50);
    const QString cached = cache.insert(QStringLiteral("a"), makeFile(_sources->path(), QStringLiteral("a"), "x"));
    QFile::remove(cached);
    // The record is still there, so the empty result below comes from the missing ".cache" file
    // alone.
    QVERIFY(QFile::exists(_dir->path() + QStringLiteral("/a.meta")));
    QCOMPARE(cache.access(QStringLiteral("a")), QString());
}

QTEST_GUILESS_MAIN(tst_ComponentInformationCache)
#include "tst_ComponentInformationCache.moc"
