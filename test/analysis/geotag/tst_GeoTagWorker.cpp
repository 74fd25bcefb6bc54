// A geotagging run on real photographs and logs in a temporary folder, on the test's thread.

#include "ExifParser.h"
#include "GeoTagFixtures.h"
#include "GeoTagWorker.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <limits>

using namespace GeoTagFixtures;

namespace {

// Runs GeoTagWorker on generated photographs and logs, without a controller or a second thread, so
// a run is over when process() returns. Photograph times are counted in seconds from this moment
// and events from 100 s into the log, so equal numbers in writePhotos() and writeLog() mean a
// matching pair. run() collects the worker's signals in a Run, and the tests compare it with the
// copies found in the target folder. Paths are set first, then prepareRun() is called, then
// process().
const QDateTime kFirstPhoto(QDate(2024, 5, 17), QTime(10, 31, 7), Qt::LocalTime);

// Holds copies of what one run returned and signalled, so it can be examined after the worker is
// gone.
struct Run {
    bool result = false;
    QStringList errors;
    QList<double> progress;
    QStringList unpaired;
    QStringList pairedTwice;
    QStringList noPosition;
    // Stays at -1 if runEnded never comes, which keeps that case apart from a run that ended with
    // 0 tagged.
    int tagged = -1;
};

} // namespace

class tst_GeoTagWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pairing_data();
    void pairing();
    void progressAndCopies();
    void intoSaveDirectory();
    void cancelBeforeTheNextPhoto();
    void failures_data();
    void failures();
    void unwritableTargetLeavesNoCopy();
    void eventsWithoutPositionLeftUntagged_data();
    void eventsWithoutPositionLeftUntagged();

private:
    // Photographs "img_00.jpg"… captured at the given seconds after kFirstPhoto.
    void writePhotos(const QList<int>& seconds, const QStringList& names = {});
    // Events at the given seconds after the first photograph's, plus a fraction of a second.
    void writeLog(const QList<int>& eventSeconds, double fraction = 0.3);
    Run run(const QString& saveDirectory = QString());
    // Valid for runs without a save folder, whose copies go to TAGGED.
    QString tagged(const QString& name) const { return _dir->filePath(QStringLiteral("photos/TAGGED/") + name); }

    std::unique_ptr<QTemporaryDir> _dir;
    QString _photos;
    QString _log;
};

// TAGGED is made here, empty, so a listing of it after a run shows that run's copies and nothing
// else.
void tst_GeoTagWorker::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _photos = _dir->filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(_photos + QStringLiteral("/TAGGED")));
    _log = _dir->filePath(QStringLiteral("flight.ulg"));
}

// Given names must be at least as many as the seconds. Without them the index is padded to two
// digits, 3 giving "img_03.jpg", so that name order stays capture order beyond ten photographs.
void tst_GeoTagWorker::writePhotos(const QList<int>& seconds, const QStringList& names)
{
    for (int i = 0; i < seconds.size(); ++i) {
        const QString name = names.isEmpty() ? QStringLiteral("img_%1.jpg").arg(i, 2, 10, QLatin1Char('0')) : names[i];
        QVERIFY(writeFile(_photos + '/' + name, photo(kFirstPhoto.addSecs(seconds[i]))));
    }
}

void tst_GeoTagWorker::writeLog(const QList<int>& eventSeconds, double fraction)
{
    QList<Capture> captures;
    for (int i = 0; i < eventSeconds.size(); ++i) {
        // Position follows the index and not the time, so a copy can be traced to its event. With
        // a fraction of 0.3, the second entry, at 10 s, becomes 110.3 s, latitude 47.001 and
        // altitude 501.
        captures.append({ 100.0 + eventSeconds[i] + fraction, 47.0 + i * 0.001, 8.0, 500.0f + i, uint32_t(i) });
    }
    _log = _dir->filePath(QStringLiteral("flight.ulg"));
    QVERIFY(writeFile(_log, ulogWithCaptures(captures)));
}

// Worker and test share a thread, so the connections are direct and the result is complete when
// process() returns. The lambdas refer to the local result, which outlives the run.
Run tst_GeoTagWorker::run(const QString& saveDirectory)
{
    GeoTagWorker worker;
    worker.setLogFile(_log);
    worker.setImageDirectory(_photos);
    // An empty path selects the TAGGED folder inside the image folder.
    worker.setSaveDirectory(saveDirectory);
    Run result;
    connect(&worker, &GeoTagWorker::error, this, [&result](const QString& e) { result.errors << e; });
    connect(&worker, &GeoTagWorker::progressChanged, this, [&result](double p) { result.progress << p; });
    // The second number is left unnamed because no test here looks at it.
    connect(&worker, &GeoTagWorker::runEnded, this,
        [&result](
            int tagged, int, const QStringList& unpaired, const QStringList& twice, const QStringList& noPosition) {
            result.tagged = tagged;
            result.unpaired = unpaired;
            result.pairedTwice = twice;
            result.noPosition = noPosition;
        });
    worker.prepareRun();
    result.result = worker.process();
    return result;
}

// The seconds of photographs and events are on one scale. Expected names are listed in name order,
// as the folder listing returns them.
void tst_GeoTagWorker::pairing_data()
{
    QTest::addColumn<QList<int>>("photoSeconds");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("eventSeconds");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QStringList>("taggedNames");
    QTest::addColumn<QStringList>("unpaired");
    QTest::addColumn<QStringList>("pairedTwice");

    const QStringList five { "img_00.jpg", "img_01.jpg", "img_02.jpg", "img_03.jpg", "img_04.jpg" };
    // Five photographs face seven events. The events at -20 and -10 come before the first
    // photograph and must neither shift the pairs nor be reported.
    QTest::newRow("10 s apart, two extra leading events")
        << QList<int> { 0, 10, 20, 30, 40 } << QStringList() << QList<int> { -20, -10, 0, 10, 20, 30, 40 } << 0.0
        << five << QStringList() << QStringList();
    // The fraction is the same for all events, so the gaps between them are still 10 s and the
    // outcome must equal the row before.
    QTest::newRow("events a fraction after the second")
        << QList<int> { 0, 10, 20, 30, 40 } << QStringList() << QList<int> { -20, -10, 0, 10, 20, 30, 40 } << 0.7
        << five << QStringList() << QStringList();
    // "c" is last by name but was taken first: offsets are measured from it, so the later ones go
    // negative and never pair.
    QTest::newRow("name order differs from capture order")
        << QList<int> { 10, 20, 0 } << QStringList { "a.jpg", "b.jpg", "c.jpg" } << QList<int> { 0, 10, 20 } << 0.3
        << QStringList { "c.jpg" } << QStringList { "a.jpg", "b.jpg" } << QStringList();
    // The photograph at 10 s has no event, yet the one at 20 s must still get its own. Pairing by
    // index would give the second event to img_01.jpg instead.
    QTest::newRow("one photograph without an event")
        << QList<int> { 0, 10, 20 } << QStringList() << QList<int> { 0, 20 } << 0.3
        << QStringList { "img_00.jpg", "img_02.jpg" } << QStringList { "img_01.jpg" } << QStringList();
    // Two events in the photograph's second: the copy keeps the first event's position.
    QTest::newRow("two events in one second")
        << QList<int> { 0, 10 } << QStringList() << QList<int> { 0, 10, 10 } << 0.3
        << QStringList { "img_00.jpg", "img_01.jpg" } << QStringList() << QStringList { "img_01.jpg" };
}

void tst_GeoTagWorker::pairing()
{
    QFETCH(QList<int>, photoSeconds);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, eventSeconds);
    QFETCH(double, fraction);
    QFETCH(QStringList, taggedNames);
    writePhotos(photoSeconds, names);
    writeLog(eventSeconds, fraction);
    const Run result = run();
    QCOMPARE(result.errors, QStringList());
    QVERIFY(result.result);
    QCOMPARE(result.tagged, int(taggedNames.size()));
    // QTEST takes the expected value from the named column itself, which is why these two columns
    // are not fetched above.
    QTEST(result.unpaired, "unpaired");
    QTEST(result.pairedTwice, "pairedTwice");
    QDir target(_photos + QStringLiteral("/TAGGED"));
    QCOMPARE(target.entryList(QDir::Files), taggedNames);
    // writeLog() gives the events altitudes of 500, 501 and 502. The two in the photograph's
    // second have 501 and 502, so 501 m, written as 50100/100, proves that the first was kept.
    if (QTest::currentDataTag() == QByteArrayLiteral("two events in one second")) {
        // The first of the two events in that second (index 1) is the one written.
        QCOMPARE(
            readTag(readFile(tagged("img_01.jpg")), "Exif.GPSInfo.GPSAltitude").first, QStringLiteral("50100/100"));
    }
}

void tst_GeoTagWorker::progressAndCopies()
{
    writePhotos({ 0, 10, 20, 30 });
    writeLog({ 0, 10, 20, 30 });
    const QByteArray source = readFile(_photos + QStringLiteral("/img_02.jpg"));
    const Run result = run();
    QVERIFY(result.result);
    // The stages report 1, 20, 40, 60 and 80. After that, copy i of n reports 80 + 20 * i / n once
    // written: with four photographs 80, 85, 90 and 95, then 100 at the end. The second 80 is
    // therefore the first copy and no repeated stage.
    QCOMPARE(result.progress, (QList<double> { 1, 20, 40, 60, 80, 80, 85, 90, 95, 100 }));
    // The photographs themselves are unchanged; the copy carries its event's position.
    QCOMPARE(readFile(_photos + QStringLiteral("/img_02.jpg")), source);
    // The third photograph pairs with the event of index 2, whose latitude is 47.0 + 2 * 0.001 =
    // 47.002.
    const QByteArray copy = readFile(tagged("img_02.jpg"));
    QCOMPARE(readTag(copy, "Exif.GPSInfo.GPSLatitude").first, ExifParser::degreesMinutesSeconds(47.002));
    QCOMPARE(readTag(copy, "Exif.GPSInfo.GPSLatitudeRef").first, QStringLiteral("N"));
    // A tag the photograph had before the run has to survive the writing of the position.
    QCOMPARE(readTag(copy, "Exif.Image.Make").first, QStringLiteral("Talvenko test camera"));
}

void tst_GeoTagWorker::intoSaveDirectory()
{
    writePhotos({ 0, 10 });
    writeLog({ 0, 10 });
    const QString save = _dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(save));
    QVERIFY(run(save).result);
    QCOMPARE(QDir(save).entryList(QDir::Files), (QStringList { "img_00.jpg", "img_01.jpg" }));
    // With a save folder given, nothing may be written to the default one as well.
    QVERIFY(QDir(_photos + QStringLiteral("/TAGGED")).isEmpty());
}

void tst_GeoTagWorker::cancelBeforeTheNextPhoto()
{
    writePhotos({ 0, 10, 20, 30 });
    writeLog({ 0, 10, 20, 30 });
    GeoTagWorker worker;
    worker.setLogFile(_log);
    worker.setImageDirectory(_photos);
    QStringList errors;
    connect(&worker, &GeoTagWorker::error, this, [&errors](const QString& e) { errors << e; });
    // Cancelled once the second copy is written.
    connect(&worker, &GeoTagWorker::progressChanged, this, [&worker](double p) {
        // With four photographs 85 stands for the second copy, 80 + 20 * 1 / 4. Another number of
        // photographs moves the value: with two it would be 90, and the cancel would never be
        // sent. The call comes from inside process(), which has to notice it before the next
        // photograph.
        if (p == 85) {
            worker.cancelTagging();
        }
    });
    worker.prepareRun();
    QVERIFY(!worker.process());
    QCOMPARE(errors, QStringList { "Tagging cancelled" });
    // Copies finished before the cancel are kept, and the third and fourth are not begun.
    QCOMPARE(
        QDir(_photos + QStringLiteral("/TAGGED")).entryList(QDir::Files), (QStringList { "img_00.jpg", "img_01.jpg" }));
}

// lastProgress pins down the stage a run stopped in: 1 while listing images, 20 while reading
// capture times, 40 while reading the log and 60 while pairing.
void tst_GeoTagWorker::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("lastProgress");
    QTest::addColumn<bool>("warns"); // the EXIF reader's warning about the photograph

    QTest::newRow("no JPEG") << "noImages"
                             << "The image directory doesn't contain images, make sure your images are of the JPG "
                                "format"
                             << 1.0 << false;
    QTest::newRow("photo without capture time")
        << "noTime"
        << "Geotagging failed. Couldn't extract time from image: img_01.jpg" << 20.0 << true;
    QTest::newRow("damaged JPEG") << "damaged"
                                  << "Geotagging failed. Couldn't extract time from image: img_01.jpg" << 20.0 << true;
    QTest::newRow("missing log") << "noLog"
                                 << "Geotagging failed. Couldn't open log file." << 40.0 << false;
    QTest::newRow("truncated ULog") << "truncatedLog"
                                    << "Could not parse ULog" << 40.0 << false;
    QTest::newRow("ULog without camera events") << "noCaptures"
                                                << "Could not detect camera_capture packets in ULog" << 40.0 << false;
    // The file parses as a log, so the run gets past 40 and fails at pairing for want of events.
    // An empty ULog is turned down earlier, at 40.
    QTest::newRow("PX4 log without events") << "emptyPx4"
                                            << "Calibration failed: No triggers or images available." << 60.0 << false;
}

void tst_GeoTagWorker::failures()
{
    QFETCH(QString, setup);
    QFETCH(double, lastProgress);
    if (setup != "noImages") {
        writePhotos({ 0, 10 });
    }
    // A good log and, but for one row, good photographs are written first; the chosen setup then
    // spoils one thing, so the error can come from nothing else.
    writeLog({ 0, 10 });
    QFETCH(bool, warns);
    if (warns) {
        // Has to be set before the run. The pattern accepts any text, but the warning must really
        // come: a message announced here and not received fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    }
    if (setup == "noImages") {
        // The content is a JPEG and the suffix is not, which shows that images are found by file
        // name.
        QVERIFY(writeFile(_photos + QStringLiteral("/notes.png"), plainJpeg()));
    } else if (setup == "noTime") {
        QVERIFY(writeFile(_photos + QStringLiteral("/img_01.jpg"), plainJpeg()));
    } else if (setup == "damaged") {
        QVERIFY(writeFile(_photos + QStringLiteral("/img_01.jpg"), readFile(_photos + "/img_01.jpg").left(20)));
    } else if (setup == "noLog") {
        _log = _dir->filePath(QStringLiteral("missing.ulg"));
    } else if (setup == "truncatedLog") {
        QVERIFY(writeFile(_log, readFile(_log).left(20)));
    } else if (setup == "emptyPx4") {
        _log = _dir->filePath(QStringLiteral("flight.px4log"));
        QVERIFY(writeFile(_log, PX4LogWriter().formats().other().bytes));
    } else if (setup == "noCaptures") {
        QVERIFY(writeFile(_log, ulogWithCaptures({})));
    }
    const Run result = run();
    QVERIFY(!result.result);
    // A failure is reported once; a second message from a later step would mean that the run had
    // gone on.
    QCOMPARE(result.errors.size(), 1);
    QTEST(result.errors.first(), "error");
    QCOMPARE(result.progress.last(), lastProgress);
    // All these failures come before the copying stage, so no tagged file may exist.
    QVERIFY(QDir(_photos + QStringLiteral("/TAGGED")).isEmpty());
}

void tst_GeoTagWorker::unwritableTargetLeavesNoCopy()
{
    writePhotos({ 0, 10 });
    writeLog({ 0, 10 });
    // The save "folder" is a file: nothing can be created in it, and no partial copy appears.
    const QString notAFolder = _dir->filePath(QStringLiteral("blocked"));
    QVERIFY(writeFile(notAFolder, "x"));
    const Run result = run(notAFolder);
    QVERIFY(!result.result);
    QCOMPARE(result.errors, QStringList { "Geotagging failed. Couldn't write to image: img_00.jpg" });
    // A failed run still sends runEnded, so the count is 0 and not the initial -1.
    QCOMPARE(result.tagged, 0);
    // Lists the parent of the blocked target, where a partial or temporary file would turn up. The
    // photograph folder is a directory and so is not in the list.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), (QStringList { "blocked", "flight.ulg" }));
}

void tst_GeoTagWorker::eventsWithoutPositionLeftUntagged_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<float>("altitude");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN latitude") << nan << 8.0 << 500.0f;
    QTest::newRow("NaN longitude") << 47.0 << nan << 500.0f;
    QTest::newRow("NaN altitude") << 47.0 << 8.0 << std::numeric_limits<float>::quiet_NaN();
    // Infinity passes a test for NaN, so the check has to ask for finite values.
    QTest::newRow("infinite latitude") << std::numeric_limits<double>::infinity() << 8.0 << 500.0f;
    // A finite float, so that is not enough either: altitudes are stored in hundredths, and 3e40
    // is far beyond the 32-bit numerator of an EXIF rational.
    QTest::newRow("huge altitude") << 47.0 << 8.0 << 3e38f;
}

void tst_GeoTagWorker::eventsWithoutPositionLeftUntagged()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(float, altitude);
    writePhotos({ 0, 10, 20 });
    // The middle event was logged without a usable fix.
    const QList<Capture> captures { { 100.3, 47.0, 8.0, 500.0f, 0 }, { 110.3, latitude, longitude, altitude, 1 },
        { 120.3, 47.002, 8.0, 502.0f, 2 } };
    QVERIFY(writeFile(_log, ulogWithCaptures(captures)));
    const Run result = run();
    QCOMPARE(result.errors, QStringList());
    QVERIFY(result.result);
    QCOMPARE(result.tagged, 2);
    // The photograph did pair with its event, so it is listed here and not among the unpaired, and
    // the run still counts as a success.
    QCOMPARE(result.noPosition, QStringList { "img_01.jpg" });
    QCOMPARE(result.unpaired, QStringList());
    QCOMPARE(
        QDir(_photos + QStringLiteral("/TAGGED")).entryList(QDir::Files), (QStringList { "img_00.jpg", "img_02.jpg" }));
    // 502 m belongs to the third event, so leaving out the middle one did not shift the later
    // pair.
    QCOMPARE(readTag(readFile(tagged("img_02.jpg")), "Exif.GPSInfo.GPSAltitude").first, QStringLiteral("50200/100"));
}

// Nothing here needs a GUI; a core application is enough for the worker and its signals.
QTEST_GUILESS_MAIN(tst_GeoTagWorker)
#include "tst_GeoTagWorker.moc"
