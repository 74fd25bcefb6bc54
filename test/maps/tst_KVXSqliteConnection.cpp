// The connection under the tile cache, on real files: an open that cannot happen, a write to a file
// opened read-only and a read or write of a file another connection has locked all come back as
// failures with SQLite's reason, and the same statement runs once the lock is gone.

#include "KVXSqliteConnection.h"
#include "KVXSqliteStatement.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_KVXSqliteConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void failedOpenReported_data();
    void failedOpenReported();
    void writeToReadOnlyReported();
    void lockedFileReported_data();
    void lockedFileReported();

private:
    QString _path() const { return _dir.filePath(QStringLiteral("t.db")); }
    // A file with a table and one row, closed again.
    void _makeFile()
    {
        KVXSqliteConnection db;
        QVERIFY(db.open(_path()));
        QVERIFY(db.exec("CREATE TABLE T (k TEXT UNIQUE); INSERT INTO T VALUES('a')"));
    }

    QTemporaryDir _dir;
};

void tst_KVXSqliteConnection::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY(_dir.isValid());
    QFile::remove(_path());
}

void tst_KVXSqliteConnection::failedOpenReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("folder missing") << QStringLiteral("no such folder/t.db") << false;
    QTest::newRow("read-only file missing") << QStringLiteral("absent.db") << true;
    QTest::newRow("a folder") << QStringLiteral(".") << false;
}

void tst_KVXSqliteConnection::failedOpenReported()
{
    QFETCH(QString, path);
    QFETCH(bool, readOnly);
    KVXSqliteConnection db;
    QVERIFY(!db.open(_dir.filePath(path), readOnly ? KVXSqliteConnection::ReadOnly : KVXSqliteConnection::ReadWrite));
    QVERIFY(!db.isOpen());
    QVERIFY2(db.lastError().startsWith(QStringLiteral("Error opening database: ")), qPrintable(db.lastError()));
    // Nothing runs on it, and nothing reports success.
    QVERIFY(!db.exec("SELECT 1"));
    KVXSqliteStatement statement(db, "SELECT 1");
    QVERIFY(!statement.isValid());
    QVERIFY(!statement.exec());
    QVERIFY(!statement.next());
    QVERIFY(!QFile::exists(_dir.filePath(path)) || QFileInfo(_dir.filePath(path)).isDir());
}

void tst_KVXSqliteConnection::writeToReadOnlyReported()
{
    _makeFile();
    KVXSqliteConnection db;
    QVERIFY(db.open(_path(), KVXSqliteConnection::ReadOnly));
    KVXSqliteStatement insert(db, "INSERT INTO T VALUES(?)");
    QVERIFY(insert.isValid());
    insert.bind(0, QStringLiteral("b"));
    QVERIFY(!insert.exec());
    QVERIFY2(insert.lastError().contains(QStringLiteral("readonly")), qPrintable(insert.lastError()));
    QVERIFY(!db.exec("DELETE FROM T"));
    // Reading still works.
    KVXSqliteStatement count(db, "SELECT COUNT(*) FROM T");
    QVERIFY(count.exec() && count.next());
    QCOMPARE(count.int64Value(0), 1);
}

void tst_KVXSqliteConnection::lockedFileReported_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("read") << QStringLiteral("SELECT COUNT(*) FROM T");
    QTest::newRow("write") << QStringLiteral("INSERT INTO T VALUES('b')");
}

void tst_KVXSqliteConnection::lockedFileReported()
{
    QFETCH(QString, statement);
    _makeFile();
    KVXSqliteConnection holder;
    QVERIFY(holder.open(_path()));
    KVXSqliteConnection db;
    QVERIFY(db.open(_path()));
    db.setBusyTimeout(0);
    KVXSqliteStatement query(db, statement);
    QVERIFY(query.isValid());

    // An exclusive lock with the rollback journal keeps readers out as well as writers.
    QVERIFY(holder.exec("BEGIN EXCLUSIVE; INSERT INTO T VALUES('held')"));
    QVERIFY(!query.exec());
    QVERIFY2(query.lastError().contains(QStringLiteral("locked")), qPrintable(query.lastError()));
    QVERIFY(!db.transaction() || !db.exec("INSERT INTO T VALUES('c')"));
    db.rollback();

    QVERIFY(holder.commit());
    QVERIFY2(query.exec(), qPrintable(query.lastError()));
    KVXSqliteStatement count(db, "SELECT COUNT(*) FROM T");
    QVERIFY(count.exec() && count.next());
    QCOMPARE(count.int64Value(0), statement.startsWith(QLatin1String("INSERT")) ? 3 : 2);
}

QTEST_GUILESS_MAIN(tst_KVXSqliteConnection)
#include "tst_KVXSqliteConnection.moc"
