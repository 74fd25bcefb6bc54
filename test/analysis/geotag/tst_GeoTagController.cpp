// The geotag controller: its path checks, and runs on its worker thread from start to end.

#include "GeoTagController.h"
#include "GeoTagFixtures.h"
#include "GeoTagWorker.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace GeoTagFixtures;

// Gives a GeoTagController its paths through the property setters, starts it, and reads back the
// error, summary, progress and tagged copies. init() makes a new temporary folder and sets the
// photograph and log paths, and writeFixture() then fills them; files have to be on disk before a
// path is set, because the setters check it at once. The run tests let the worker go on in its own
// thread and wait in an event loop until inProgress falls. The refusal tests instead expect
// startTagging() to return with a message and inProgress still false.
class tst_GeoTagController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pathChecks_data();
    void pathChecks();
    void runEndsByItself();
    void cancelDoesNotWaitForTheWorker();
    void startRefusals_data();
    void startRefusals();
    void taggedFolderNotPlain_data();
    void taggedFolderNotPlain();
    void saveFolderIsTheImageFolder_data();
    void saveFolderIsTheImageFolder();

private:
    void writeFixture(int photos);
    // Replacing the pointer in init() deletes the previous test's folder with all it held, so data
    // rows cannot see one another's files.
    std::unique_ptr<QTemporaryDir> _dir;
    QString _photos;
    QString _log;
};

// Qt Test calls this before a plain test and before a data row alike. The photograph folder is
// created here, while the log is just a path until writeFixture() writes it.
void tst_GeoTagController::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _photos = _dir->filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(_photos));
    _log = _dir->filePath(QStringLiteral("flight.ulg"));
}

// Photographs and events get the same 10 s spacing so that they pair. With three, the photographs
// are taken at 10:31:07, 10:31:17 and 10:31:27 and the events lie at 100, 110 and 120 s in the
// log. A failing QVERIFY leaves this helper alone: the test is marked failed, but its caller runs
// on.
void tst_GeoTagController::writeFixture(int photos)
{
    const QDateTime first(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime);
    QList<Capture> captures;
    for (int i = 0; i < photos; ++i) {
        QVERIFY(writeFile(_photos + QStringLiteral("/img_%1.jpg").arg(i), photo(first.addSecs(10 * i))));
        captures.append({ 100.0 + 10 * i, 47.0, 8.0, 500.0f, uint32_t(i) });
    }
    QVERIFY(writeFile(_log, ulogWithCaptures(captures)));
}

// The error and stored columns are independent. Two rows expect a message and a stored path, since
// images already in a target folder are a warning, whereas an empty, missing or wrong kind of path
// is refused and not kept.
void tst_GeoTagController::pathChecks_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value"); // relative to the temporary folder; "" stays empty
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("stored");

    QTest::newRow("image folder") << "imageDirectory"
                                  << "photos"
                                  << "" << true;
    QTest::newRow("image folder, already tagged")
        << "imageDirectory"
        << "tagged"
        << "Images have already been tagged. Existing images will be removed." << true;
    QTest::newRow("image folder empty") << "imageDirectory"
                                        << ""
                                        << "Invalid Directory." << false;
    QTest::newRow("image folder missing") << "imageDirectory"
                                          << "missing"
                                          << "Invalid Directory." << false;
    QTest::newRow("log file") << "logFile"
                              << "flight.ulg"
                              << "" << true;
    QTest::newRow("log file empty") << "logFile"
                                    << ""
                                    << "Empty Filename." << false;
    // The path exists, so a check for existence alone would let it through.
    QTest::newRow("log file is a folder") << "logFile"
                                          << "photos"
                                          << "Invalid Filename." << false;
    QTest::newRow("log file missing") << "logFile"
                                      << "none.ulg"
                                      << "Invalid Filename." << false;
    QTest::newRow("save folder") << "saveDirectory"
                                 << "empty"
                                 << "" << true;
    QTest::newRow("save folder with images") << "saveDirectory"
                                             << "full"
                                             << "The save folder already contains images." << true;
    QTest::newRow("save folder empty") << "saveDirectory"
                                       << ""
                                       << "Invalid Directory." << false;
}

void tst_GeoTagController::pathChecks()
{
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(bool, stored);
    writeFixture(1);
    // The layout is the same for all rows; the value column picks the part that is tried. This
    // empty TAGGED subfolder is enough to bring up the "already tagged" message.
    QVERIFY(QDir().mkpath(_dir->filePath(QStringLiteral("tagged/TAGGED"))));
    QVERIFY(QDir().mkpath(_dir->filePath(QStringLiteral("full"))));
    QVERIFY(QDir().mkpath(_dir->filePath(QStringLiteral("empty"))));
    // The upper-case extension makes the save folder check find images whatever the case of their
    // suffix.
    QVERIFY(writeFile(_dir->filePath(QStringLiteral("full/old.JPG")), plainJpeg()));

    GeoTagController controller;
    // QSignalSpy's string form wants what the SIGNAL() macro yields, a signature with the digit 2
    // in front: "imageDirectory" becomes "2imageDirectoryChanged(QString)". The temporary byte
    // array lives until the constructor has returned.
    QSignalSpy changed(
        &controller, (property + QStringLiteral("Changed(QString)")).toLatin1().prepend('2').constData());
    // An empty name has to stay empty here, because filePath() would turn it into the temporary
    // folder itself, which exists.
    const QString path = value.isEmpty() ? QString() : _dir->filePath(value);
    controller.setProperty(qPrintable(property), path);
    QTEST(controller.errorMessage(), "error");
    QCOMPARE(controller.property(qPrintable(property)).toString(), stored ? path : QString());
    // A refused path must not announce a change, and a stored one announces it once, even with a
    // warning.
    QCOMPARE(changed.count(), stored ? 1 : 0);
}

void tst_GeoTagController::runEndsByItself()
{
    writeFixture(3);
    QVERIFY(QDir().mkpath(_photos + QStringLiteral("/TAGGED")));
    // A leftover under a name that no photograph has, so the run cannot just overwrite it; the
    // listing further down shows that it was removed.
    QVERIFY(writeFile(_photos + QStringLiteral("/TAGGED/stale.jpg"), "old"));
    GeoTagController controller;
    controller.setImageDirectory(_photos);
    controller.setLogFile(_log);
    QSignalSpy inProgress(&controller, &GeoTagController::inProgressChanged);
    controller.startTagging();
    // Already true when startTagging() returns, before the event loop has turned, so the wait
    // below cannot pass on a run that has not begun.
    QVERIFY(controller.inProgress());
    // The thread ends when the run returns, without a cancel.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.inProgress(), 20000);
    // One change to true and one to false.
    QCOMPARE(inProgress.count(), 2);
    QCOMPARE(controller.progress(), 100.0);
    QCOMPARE(controller.errorMessage(), QString());
    QCOMPARE(controller.summary(), QStringLiteral("3 of 3 photographs tagged"));
    QCOMPARE(QDir(_photos + QStringLiteral("/TAGGED")).entryList(QDir::Files),
        (QStringList { "img_0.jpg", "img_1.jpg", "img_2.jpg" }));

    // A second run starts again from the beginning.
    QSignalSpy progress(&controller, &GeoTagController::progressChanged);
    controller.startTagging();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.inProgress(), 20000);
    // The spy was made after the first run, so its first value belongs to the second: 1, and not
    // the 100 left from before.
    QCOMPARE(progress.first().first().toDouble(), 1.0);
    QCOMPARE(controller.progress(), 100.0);
}

void tst_GeoTagController::cancelDoesNotWaitForTheWorker()
{
    writeFixture(3);
    GeoTagController controller;
    controller.setImageDirectory(_photos);
    controller.setLogFile(_log);
    // The worker stops inside its run until the GUI thread has cancelled.
    QSemaphore cancelled;
    // Both semaphores start at zero. The worker releases this one to say that it has arrived and
    // then blocks on the other, so the cancel falls at a known point of the run.
    QSemaphore reached;
    // The direct connection runs the lambda inside the emit, on the worker's thread, which is what
    // lets acquire() hold up the run itself.
    connect(
        controller.worker(), &GeoTagWorker::progressChanged, controller.worker(),
        [&](double p) {
            // The photographs' times have been read at 40 but no copy is written yet, hence the
            // count of 0 of 3 and the empty TAGGED folder at the end.
            if (p == 40) {
                reached.release();
                cancelled.acquire();
            }
        },
        Qt::DirectConnection);
    controller.startTagging();
    // Blocks the GUI thread without an event loop, which works because the direct connection needs
    // none. The limit of 20 s keeps a run that never gets to 40 from hanging the test.
    QVERIFY(reached.tryAcquire(1, 20000));
    controller.cancelTagging(); // returns while the worker is still held
    // Cancelling is a request: the run counts as in progress until the worker has returned. Had
    // cancelTagging() waited for that, it would never have come back, as the semaphore is released
    // one line further on.
    QVERIFY(controller.inProgress());
    cancelled.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.inProgress(), 20000);
    QCOMPARE(controller.errorMessage(), QStringLiteral("Tagging cancelled"));
    QCOMPARE(controller.summary(), QStringLiteral("0 of 3 photographs tagged"));
    QVERIFY(QDir(_photos + QStringLiteral("/TAGGED")).isEmpty());
}

void tst_GeoTagController::startRefusals_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("error");
    QTest::newRow("image folder gone") << "photos"
                                       << "Cannot find the image directory.";
    QTest::newRow("save folder gone") << "out"
                                      << "Cannot find the save directory.";
}

// The folders are fine when chosen and vanish before the start, so the checks in the setters
// cannot catch this and startTagging() has to look again.
void tst_GeoTagController::startRefusals()
{
    QFETCH(QString, remove);
    writeFixture(1);
    QVERIFY(QDir().mkpath(_dir->filePath(QStringLiteral("out"))));
    GeoTagController controller;
    controller.setImageDirectory(_photos);
    controller.setLogFile(_log);
    controller.setSaveDirectory(_dir->filePath(QStringLiteral("out")));
    // Deletes the folder named by the row with its contents, after the setters have accepted it.
    QVERIFY(QDir(_dir->filePath(remove)).removeRecursively());
    controller.startTagging();
    QTEST(controller.errorMessage(), "error");
    QVERIFY(!controller.inProgress());
}

void tst_GeoTagController::taggedFolderNotPlain_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("link to a folder") << true;
    QTest::newRow("plain file") << false;
}

// TAGGED is emptied at the start of a run, so following a link there would delete files in some
// other folder. Both a link and a file of that name must be refused and left as they are.
void tst_GeoTagController::taggedFolderNotPlain()
{
    QFETCH(bool, link);
    writeFixture(1);
    const QString tagged = _photos + QStringLiteral("/TAGGED");
    const QString elsewhere = _dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // The file that would be lost if the clean-up went through the link.
    QVERIFY(writeFile(elsewhere + QStringLiteral("/keep.txt"), "someone else's file"));
    if (link) {
        QVERIFY(QFile::link(elsewhere, tagged));
    } else {
        QVERIFY(writeFile(tagged, "a file named TAGGED"));
    }
    GeoTagController controller;
    controller.setImageDirectory(_photos);
    // Said when the folder is chosen, not only when the run is refused.
    QCOMPARE(controller.errorMessage(),
        QStringLiteral("%1 is not a plain folder and will not be used; remove it or choose a save folder").arg(tagged));
    controller.setLogFile(_log);
    controller.startTagging();
    // The wording differs from the message at the choice, so this comparison also shows that
    // startTagging() made its own check.
    QCOMPARE(controller.errorMessage(),
        QStringLiteral("%1 is not a plain folder; remove it or choose a save folder").arg(tagged));
    QVERIFY(!controller.inProgress());
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo(tagged).isSymLink() == link);
    // exists() follows links, so for the link row this also needs the target folder to be there
    // still.
    QVERIFY(QFileInfo::exists(tagged));
}

void tst_GeoTagController::saveFolderIsTheImageFolder_data()
{
    QTest::addColumn<QString>("save"); // the save folder as chosen, relative to the temporary folder
    QTest::addColumn<bool>("saveFirst"); // chosen before the image folder
    // All rows name one and the same folder in different spellings, so comparing the path strings
    // would miss the last two.
    QTest::newRow("same folder") << "photos" << false;
    QTest::newRow("same folder, chosen first") << "photos" << true;
    QTest::newRow("through a link") << "link" << false;
    QTest::newRow("with a trailing dot") << "photos/." << false;
}

// Tagged copies written into the image folder itself would replace the photographs: the choice
// says so, and no run starts.
void tst_GeoTagController::saveFolderIsTheImageFolder()
{
    QFETCH(QString, save);
    QFETCH(bool, saveFirst);
    writeFixture(2);
    QVERIFY(QFile::link(_photos, _dir->filePath(QStringLiteral("link"))));
    const QByteArray original = readFile(_photos + QStringLiteral("/img_0.jpg"));
    const QString message = QStringLiteral(
        "The save folder is the image folder: the tagged copies would replace the photographs. Choose another save "
        "folder.");
    GeoTagController controller;
    controller.setLogFile(_log);
    // Whichever folder comes first has nothing to be compared with, so both setters have to make
    // the check.
    if (saveFirst) {
        controller.setSaveDirectory(_dir->filePath(save));
        controller.setImageDirectory(_photos);
    } else {
        controller.setImageDirectory(_photos);
        controller.setSaveDirectory(_dir->filePath(save));
    }
    // The save folder also holds images, but the more serious message must win over the plain
    // "already contains images" warning.
    QCOMPARE(controller.errorMessage(), message);
    controller.startTagging();
    QCOMPARE(controller.errorMessage(), message);
    // No run was started (a start sets inProgress before the worker thread runs), so the
    // photographs are as they were.
    QVERIFY(!controller.inProgress());
    QCOMPARE(readFile(_photos + QStringLiteral("/img_0.jpg")), original);
}

// A core application without a GUI is enough: it supplies the event loop that brings the worker
// thread's signals to the controller.
QTEST_GUILESS_MAIN(tst_GeoTagController)
#include "tst_GeoTagController.moc"
