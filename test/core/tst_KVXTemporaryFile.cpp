// Temporary files: names from the template, uniqueness, the private directory.

#include "KVXTemporaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Checks names built from a template, a fresh name at each open, the directory the files go to,
// and what is left once the object is gone. initTestCase runs before the other slots and points
// HOME at a throwaway directory, which directoryIsPrivate then finds again through QDir::homePath.
// The rows of uniqueName_data drive uniqueName, while two of the other tests open real files.
class tst_KVXTemporaryFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uniqueName_data();
    void uniqueName();
    void everyOpenGetsAFreshName();
    void directoryIsPrivate();
    void destructionLeavesTheFile();
};

void tst_KVXTemporaryFile::initTestCase()
{
    // Static, so the directory outlives this function; a plain local would delete the new home
    // before the first test used it.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
}

void tst_KVXTemporaryFile::uniqueName_data()
{
    QTest::addColumn<QString>("fileTemplate");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("stem and extension") << QStringLiteral("FlightDataXXXXXX.mavlink")
                                        << QStringLiteral("^FlightData\\d{6}\\.mavlink$");
    QTest::newRow("no placeholder") << QStringLiteral("scratch") << QStringLiteral("^scratch\\d{6}$");
    // The back reference demands the same six digits in both places: a123456b123456 passes,
    // a123456b654321 does not.
    QTest::newRow("twice") << QStringLiteral("aXXXXXXbXXXXXX") << QStringLiteral("^a(\\d{6})b\\1$");
}

void tst_KVXTemporaryFile::uniqueName()
{
    QFETCH(QString, fileTemplate);
    QFETCH(QString, pattern);
    const QString name = KVXTemporaryFile::uniqueName(fileTemplate);
    QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
}

void tst_KVXTemporaryFile::everyOpenGetsAFreshName()
{
    KVXTemporaryFile file(QStringLiteral("FlightDataXXXXXX.mavlink"));
    QSet<QString> names;
    for (int i = 0; i < 5; i++) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(QFileInfo(file.fileName()).absolutePath(), KVXTemporaryFile::temporaryDirectory());
        names.insert(file.fileName());
        file.close();
        // With the file gone, the next open could reuse the name without a collision, so five
        // different names show that each open makes a new one.
        file.remove();
    }
    QCOMPARE(names.size(), 5);
}

void tst_KVXTemporaryFile::directoryIsPrivate()
{
    const QString directory = KVXTemporaryFile::temporaryDirectory();
    QVERIFY(!directory.isEmpty());
    QVERIFY(directory.startsWith(QDir::homePath()));
    QVERIFY(directory != QDir::tempPath());
    const QFile::Permissions permissions = QFileInfo(directory).permissions();
    QVERIFY(!(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
}

void tst_KVXTemporaryFile::destructionLeavesTheFile()
{
    QString name;
    {
        KVXTemporaryFile file(QStringLiteral("leftXXXXXX"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There is no flush or close here: the destructor at the end of this scope has to bring
        // the four bytes to disk and, unlike QTemporaryFile by default, keep the file.
        file.write("data");
        name = file.fileName();
    }
    QFile check(name);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("data"));
}

QTEST_GUILESS_MAIN(tst_KVXTemporaryFile)
#include "tst_KVXTemporaryFile.moc"
