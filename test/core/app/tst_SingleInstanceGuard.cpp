/*
 * Checks that among guards built with the same key and scope directory only one holds the claim at
 * a time. Several guards inside one process stand in for several starts of the program, and fresh
 * temporary directories keep them apart from an instance that really runs. The claim is followed
 * from acquire() through refusal of others to its end by release() or destruction. The keys and
 * the default directory behind it are compared with fixed values.
 */
#include "KVXTestApp.h"
#include "SingleInstanceGuard.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class tst_SingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void keys();
    void secondGuardRefused();
    void markLivesInScope();
    void releasedByDestruction();
    void otherScopeNotBlocked();
    void defaultScopeIsRuntimeDirectory();
};

void tst_SingleInstanceGuard::init()
{
    // The pattern matches any text, so any warning fails the test function. QTest drops this
    // setting after each function, which is why it is made here and not once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_SingleInstanceGuard::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

void tst_SingleInstanceGuard::keys()
{
    QCOMPARE(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), QStringLiteral("Talvenko RunGuardKey"));

    // SHA-1 of "Talvenko RunGuardKey_memLockKey" and "Talvenko RunGuardKey_sharedmemKey".
    const QString memLock = QStringLiteral("c2c983bf38f895fdd615b7773e511272fd6bf66b");
    const QString sharedMem = QStringLiteral("23c39162da5350b3a943d7ff83894e080b66d10f");
    QCOMPARE(SingleInstanceGuard::makeKeyHash(QStringLiteral("Talvenko RunGuardKey"), QStringLiteral("_memLockKey")),
        memLock);

    QTemporaryDir scope;
    QVERIFY(scope.isValid());
    // The guard never acquires: its keys are ready after construction. The directory has a random
    // name, yet the fixed hashes match, so the scope does not enter them.
    const SingleInstanceGuard guard(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), scope.path());
    QCOMPARE(guard.memLockKey(), memLock);
    QCOMPARE(guard.sharedMemKey(), sharedMem);
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    QVERIFY(hex.match(guard.memLockKey()).hasMatch());
    QVERIFY(hex.match(guard.sharedMemKey()).hasMatch());
    QVERIFY(guard.memLockKey() != guard.sharedMemKey());

    // The UTF-8 bytes are hashed, not Latin-1 or UTF-16 ones.
    QCOMPARE(SingleInstanceGuard::makeKeyHash(QStringLiteral("\u00e4"), QString()),
        QStringLiteral("961fa22f61a56e19f3f5f8867901ac8cf5e6d11f"));
}

void tst_SingleInstanceGuard::secondGuardRefused()
{
    QTemporaryDir scope;
    QVERIFY(scope.isValid());
    const QString key = SingleInstanceGuard::programKey(QStringLiteral("Talvenko"));

    SingleInstanceGuard first(key, scope.path());
    QVERIFY(first.acquire());

    SingleInstanceGuard second(key, scope.path());
    QVERIFY(!second.acquire());
    // Asked twice, because a refused attempt must not leave anything behind that lets the next one
    // through.
    QVERIFY(!second.acquire());

    // Once the first instance is gone, a new start succeeds.
    first.release();
    QVERIFY(second.acquire());
    SingleInstanceGuard third(key, scope.path());
    // Shows that the retry of the second guard made a real claim, which now shuts out others.
    QVERIFY(!third.acquire());
}

void tst_SingleInstanceGuard::markLivesInScope()
{
#ifdef Q_OS_UNIX
    QTemporaryDir scope;
    QVERIFY(scope.isValid());
    SingleInstanceGuard guard(QStringLiteral("mark test"), scope.path());
    // The path is known before acquire(), while the file itself exists only between acquire() and
    // release().
    QCOMPARE(guard.instanceMarkFile(), QDir(scope.path()).filePath(guard.sharedMemKey()));
    QVERIFY(!QFileInfo::exists(guard.instanceMarkFile()));
    QVERIFY(guard.acquire());
    QVERIFY(QFileInfo::exists(guard.instanceMarkFile()));
    guard.release();
    QVERIFY(!QFileInfo::exists(guard.instanceMarkFile()));
#else
    QSKIP("The mark is a kernel object here");
#endif
}

void tst_SingleInstanceGuard::releasedByDestruction()
{
    QTemporaryDir scope;
    QVERIFY(scope.isValid());
    const QString key = QStringLiteral("destruction test");
    {
        SingleInstanceGuard first(key, scope.path());
        // No release() is called: the end of this block destroys the guard, and that alone must
        // free the key.
        QVERIFY(first.acquire());
    }
    SingleInstanceGuard next(key, scope.path());
    QVERIFY(next.acquire());
}

void tst_SingleInstanceGuard::otherScopeNotBlocked()
{
    QTemporaryDir userA;
    QTemporaryDir userB;
    QVERIFY(userA.isValid() && userB.isValid());
    const QString key = SingleInstanceGuard::programKey(QStringLiteral("Talvenko"));

    SingleInstanceGuard first(key, userA.path());
    QVERIFY(first.acquire());
    SingleInstanceGuard other(key, userB.path());
    QVERIFY(other.acquire());
    SingleInstanceGuard sameUser(key, userA.path());
    // Proves that the first claim still stands, so the success in the other directory comes from
    // the scope.
    QVERIFY(!sameUser.acquire());
}

void tst_SingleInstanceGuard::defaultScopeIsRuntimeDirectory()
{
#ifdef Q_OS_UNIX
    QCOMPARE(SingleInstanceGuard::defaultScopeDirectory(),
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // writableLocation() returns an empty string when it finds no directory, and two empty strings
    // would pass the comparison above.
    QVERIFY(!SingleInstanceGuard::defaultScopeDirectory().isEmpty());
#else
    QVERIFY(SingleInstanceGuard::defaultScopeDirectory().isEmpty());
#endif
}

QTEST_GUILESS_MAIN(tst_SingleInstanceGuard)
#include "tst_SingleInstanceGuard.moc"
