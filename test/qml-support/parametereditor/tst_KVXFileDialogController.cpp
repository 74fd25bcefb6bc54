// The file dialog controller on real files in a temporary folder: completing typed names with the
// filters' extension, listing a folder by filters, existence, deletion (and its failure), URLs.

#include "KVXFileDialogController.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Checks the file dialog controller's helpers one by one, on typed names, URLs and real files. The
// name, listing and URL tests are table driven: a _data function supplies the rows and its partner
// runs once per row. File tests make their own temporary folder, which is removed when the test
// function returns, so they share nothing on disk. Warnings fail a test unless it has announced
// them beforehand.
class tst_KVXFileDialogController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fullyQualifiedFilename_data();
    void fullyQualifiedFilename();
    void getFiles_data();
    void getFiles();
    void existsAndDelete();
    void urlToLocalFile_data();
    void urlToLocalFile();
    void shortMobilePathWarns();

private:
    KVXFileDialogController _controller;
};

void tst_KVXFileDialogController::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_KVXFileDialogController::fullyQualifiedFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("warnings");

    const QStringList plan { "*.plan", "*" };
    const QStringList shapes { "*.kml", "*.shp" };
    QTest::newRow("extension appended") << "survey" << plan << "/data/survey.plan" << QStringList();
    QTest::newRow("extension there") << "survey.plan" << plan << "/data/survey.plan" << QStringList();
    // The name already ends with the second filter's extension, so the first one must not be
    // added: the result is not area.shp.kml. All filters are therefore compared before anything is
    // appended.
    QTest::newRow("the second filter matches") << "area.shp" << shapes << "/data/area.shp" << QStringList();
    QTest::newRow("the first extension wins") << "area" << shapes << "/data/area.kml" << QStringList();
    // "myplan" ends with the letters "plan", and that counts as a match although no dot comes
    // before them.
    QTest::newRow("the test looks at the end only") << "myplan" << plan << "/data/myplan" << QStringList();
    QTest::newRow("no filters: never changed") << "survey" << QStringList() << "/data/survey" << QStringList();
    QTest::newRow("*.* passed over") << "survey" << QStringList({ "*.*", "*.plan" }) << "/data/survey.plan"
                                     << QStringList();
    QTest::newRow("a plain word warns and is passed over")
        << "survey" << QStringList({ "plan", "*.plan" }) << "/data/survey.plan"
        << QStringList({ "unsupported name filter format \"plan\"" });
    // Neither filter yields an extension to append, and unlike the plain word above, neither may
    // cause a warning.
    QTest::newRow("no usable extension: the name stays")
        << "survey" << QStringList({ "*", "*.*" }) << "/data/survey" << QStringList();
}

void tst_KVXFileDialogController::fullyQualifiedFilename()
{
    QFETCH(QString, name);
    QFETCH(QStringList, filters);
    QFETCH(QString, result);
    QFETCH(QStringList, warnings);
    for (const QString& warning : warnings) {
        // Has to be registered before the call. Each registration covers one message, and one that
        // never arrives fails the test, so the row demands exactly this warning.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    QCOMPARE(_controller.fullyQualifiedFilename(QStringLiteral("/data"), name, filters), result);
}

void tst_KVXFileDialogController::getFiles_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("one extension") << QStringList({ "*.plan" }) << QStringList({ "a.plan", "b.plan" });
    // The result is in name order and not in filter order: c.kml comes last although its filter is
    // first.
    QTest::newRow("two extensions") << QStringList({ "*.kml", "*.plan" })
                                    << QStringList({ "a.plan", "b.plan", "c.kml" });
    QTest::newRow("everything, no folders or hidden files")
        << QStringList({ "*" }) << QStringList({ "a.plan", "b.plan", "c.kml", "notes" });
}

void tst_KVXFileDialogController::getFiles()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // b.plan is created before a.plan so that the sorting shows. The hidden file matches "*.plan"
    // by name, so only its being hidden keeps it out of the list.
    for (const char* name : { "b.plan", "a.plan", "c.kml", "notes", ".hidden.plan" }) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches the filter, to show that folders are left out by kind and not by
    // name.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.plan")));

    QCOMPARE(_controller.getFiles(dir.path(), filters), files);
    // A folder that does not exist gives an empty list, without a warning.
    QCOMPARE(_controller.getFiles(dir.filePath(QStringLiteral("absent")), filters), QStringList());
}

void tst_KVXFileDialogController::existsAndDelete()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("survey.plan"));
    {
        // The inner scope closes the file before it is deleted, since Windows refuses to delete an
        // open file.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(_controller.fileExists(name));

    QVERIFY(_controller.deleteFile(name));
    QVERIFY(!_controller.fileExists(name));
    // Gone already: the dialog hears of the failure.
    QVERIFY(!_controller.deleteFile(name));
}

void tst_KVXFileDialogController::urlToLocalFile_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("result");

    QTest::newRow("file URL") << QUrl(QStringLiteral("file:///data/survey%20one.plan")) << "/data/survey one.plan";
    // A URL that is not a local file comes back as its full text and not as an empty path.
    QTest::newRow("web URL") << QUrl(QStringLiteral("https://example.com/a.plan")) << "https://example.com/a.plan";
}

void tst_KVXFileDialogController::urlToLocalFile()
{
    QFETCH(QUrl, url);
    QFETCH(QString, result);
    // The expected text is converted as well, so the rows can be written with forward slashes on
    // every platform.
    QCOMPARE(_controller.urlToLocalFile(url), QDir::toNativeSeparators(result));
}

void tst_KVXFileDialogController::shortMobilePathWarns()
{
    QTest::ignoreMessage(QtWarningMsg, "fullFolderPathToShortMobilePath should only be used in mobile builds");
    QCOMPARE(_controller.fullFolderPathToShortMobilePath(QStringLiteral("/data/plans")), QStringLiteral("/data/plans"));
}

QTEST_GUILESS_MAIN(tst_KVXFileDialogController)
#include "tst_KVXFileDialogController.moc"
