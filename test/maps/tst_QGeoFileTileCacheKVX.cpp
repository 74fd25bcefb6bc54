// The map cache's directories on a host where none can be made: no cache root, and the mapping
// engine's own folder then goes to the home fallback, never to "/providers" at the top of the file
// system. A process of its own, since the cache root is settled once per process.

#include "QGeoFileTileCacheKVX.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_QGeoFileTileCacheKVX : public QObject
{
    Q_OBJECT

private slots:
    void noCacheRootFallsBackToHome();
};

void tst_QGeoFileTileCacheKVX::noCacheRootFallsBackToHome()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file where the cache folders would go: nothing can be made below it, not even by root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("HOME", blocker.toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (blocker + QStringLiteral("/cache")).toLocal8Bit());

    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Could not create mapping disk cache directory")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Could not create mapping disk cache directory")));
    QTest::ignoreMessage(QtCriticalMsg, "Could not find suitable map cache directory.");
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Could not create mapping disk cache directory")));
    const QGeoFileTileCacheKVX first({});
    QVERIFY(QGeoFileTileCacheKVX::cachePath().isEmpty());
    QVERIFY(QGeoFileTileCacheKVX::databaseFilePath().isEmpty());
    QVERIFY(first.directory().isEmpty());

    // A home that can be written to later: the engine's folder goes there.
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toLocal8Bit());
    const QGeoFileTileCacheKVX second({});
    QVERIFY(QGeoFileTileCacheKVX::cachePath().isEmpty());
    QCOMPARE(QDir(second.directory()).absolutePath(), QDir(home + QStringLiteral("/.kvxmapscache")).absolutePath());
    QVERIFY(QFileInfo(second.directory()).isDir());
}

QTEST_MAIN(tst_QGeoFileTileCacheKVX)
#include "tst_QGeoFileTileCacheKVX.moc"
