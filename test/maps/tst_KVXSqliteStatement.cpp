// The statement layer under the tile cache, on real files: a statement that failed runs again with
// new values, bound values outlive the caller's copies (tiles far larger than a page), and a
// binding that did not take makes the run fail instead of running with what was bound before.

#include "KVXSqliteConnection.h"
#include "KVXSqliteStatement.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_KVXSqliteStatement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reusedAfterFailedStep_data();
    void reusedAfterFailedStep();
    void bytesOutliveCallersCopy_data();
    void bytesOutliveCallersCopy();
    void failedBindingRunsNothing();
    void rowsAfterFailureEndAsFailed();

private:
    QTemporaryDir _dir;
    KVXSqliteConnection _db;
};

void tst_KVXSqliteStatement::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY(_dir.isValid());
    QFile::remove(_dir.filePath(QStringLiteral("t.db")));
    QVERIFY(_db.open(_dir.filePath(QStringLiteral("t.db"))));
    QVERIFY(_db.exec("CREATE TABLE T (k TEXT NOT NULL UNIQUE, v BLOB, n INTEGER)"));
}

void tst_KVXSqliteStatement::reusedAfterFailedStep_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("key taken") << QStringLiteral("a") << QStringLiteral("UNIQUE");
    QTest::newRow("key missing") << QString() << QStringLiteral("NOT NULL");
}

void tst_KVXSqliteStatement::reusedAfterFailedStep()
{
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    KVXSqliteStatement insert(_db, "INSERT INTO T(k, n) VALUES(?, ?)");
    QVERIFY(insert.isValid());
    insert.bind(0, QStringLiteral("a"));
    insert.bind(1, 1);
    QVERIFY(insert.exec());

    insert.bind(0, failing);
    insert.bind(1, 2);
    QVERIFY(!insert.exec());
    QVERIFY2(insert.lastError().contains(reason), qPrintable(insert.lastError()));
    QCOMPARE(_db.lastError(), insert.lastError());

    // The same statement, without preparing again.
    insert.bind(0, QStringLiteral("b"));
    insert.bind(1, 3);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError()));
    KVXSqliteStatement read(_db, "SELECT k, n FROM T ORDER BY k");
    QVERIFY(read.exec());
    QList<QPair<QString, qint64>> rows;
    while (read.next()) {
        rows.append({ read.stringValue(0), read.int64Value(1) });
    }
    QVERIFY(!read.failed());
    QCOMPARE(rows, (QList<QPair<QString, qint64>> { { "a", 1 }, { "b", 3 } }));
}

void tst_KVXSqliteStatement::bytesOutliveCallersCopy_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("a page and one byte") << 4097;
    QTest::newRow("a megabyte and a bit") << (1 << 20) + 13;
}

void tst_KVXSqliteStatement::bytesOutliveCallersCopy()
{
    QFETCH(int, size);
    QByteArray expected(size, Qt::Uninitialized);
    for (int i = 0; i < size; i++) {
        expected[i] = char(i * 31 + i / 4096);
    }
    KVXSqliteStatement insert(_db, "INSERT INTO T(k, v) VALUES(?, ?)");
    {
        // The caller changes its copies and lets them go before the step reads the values.
        QByteArray bytes = expected;
        bytes.detach();
        QString key = QStringLiteral("key-%1").arg(size);
        insert.bind(0, key);
        insert.bind(1, bytes);
        bytes.fill('x');
        key.fill(QLatin1Char('y'));
    }
    QVERIFY2(insert.exec(), qPrintable(insert.lastError()));
    insert.finish();

    KVXSqliteStatement read(_db, "SELECT v, length(v), typeof(v) FROM T WHERE k = ?");
    read.bind(0, QStringLiteral("key-%1").arg(size));
    QVERIFY(read.exec());
    QVERIFY(read.next());
    QCOMPARE(read.value(2).toString(), QStringLiteral("blob"));
    QCOMPARE(read.int64Value(1), qint64(size));
    QCOMPARE(read.bytesValue(0), expected);
    QVERIFY(!read.next());
    QVERIFY(!read.failed());
}

void tst_KVXSqliteStatement::failedBindingRunsNothing()
{
    KVXSqliteStatement insert(_db, "INSERT INTO T(k, n) VALUES(?, ?)");
    insert.bind(0, QStringLiteral("kept"));
    insert.bind(1, 1);
    QVERIFY(insert.exec());
    // The key goes to a place the statement lacks: run with the earlier key, it would fail as a
    // duplicate at best, or store the value under the wrong key.
    insert.bind(0, QStringLiteral("new"));
    insert.bind(2, 5);
    QVERIFY(!insert.exec());
    QVERIFY(!insert.lastError().isEmpty());
    KVXSqliteStatement count(_db, "SELECT COUNT(*) FROM T");
    QVERIFY(count.exec() && count.next());
    QCOMPARE(count.int64Value(0), 1);
    count.finish();
    // Complete bindings run again.
    insert.bind(0, QStringLiteral("new"));
    insert.bind(1, 2);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError()));
    QVERIFY(count.exec() && count.next());
    QCOMPARE(count.int64Value(0), 2);
}

void tst_KVXSqliteStatement::rowsAfterFailureEndAsFailed()
{
    // abs() of the smallest integer overflows when the step reaches that row: the rows before it
    // come, then the read ends as a failure, not as the end of the rows.
    QVERIFY(_db.exec("INSERT INTO T(k, n) VALUES('a', 1), ('b', -9223372036854775808)"));
    KVXSqliteStatement read(_db, "SELECT abs(n) FROM T ORDER BY k");
    QVERIFY(read.exec());
    QVERIFY(read.next());
    QCOMPARE(read.int64Value(0), 1);
    QVERIFY(!read.next());
    QVERIFY(read.failed());
    QVERIFY2(read.lastError().contains(QStringLiteral("overflow")), qPrintable(read.lastError()));
    // And runs again from the top.
    QVERIFY(read.exec());
    QVERIFY(read.next());
    QCOMPARE(read.int64Value(0), 1);
}

QTEST_GUILESS_MAIN(tst_KVXSqliteStatement)
#include "tst_KVXSqliteStatement.moc"
