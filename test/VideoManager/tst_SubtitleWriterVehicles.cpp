// The subtitle track while vehicles come and go: two scripted test vehicles over UDP, a recording's
// subtitles running, and the active vehicle removed mid-recording. The writer must never read the
// removed vehicle's values (run it under AddressSanitizer to see a stale read) and goes on with the
// values of the vehicle that takes over.

#include "../vehicle/VehicleTestFixture.h"
#include "SubtitleWriter.h"
#include "VehicleLinkManager.h"
#include "VehicleQmlSource.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// The Dialogue lines written so far.
QStringList dialogues(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Dialogue:")) {
            lines << QString::fromUtf8(line);
        }
    }
    return lines;
}

// The names of the first column of the last tick written: empty when the tick had no facts.
QString lastNames(const QStringList& lines)
{
    constexpr int linesPerTick = 7;
    if (lines.count() < linesPerTick) {
        return {};
    }
    const QString& names = lines.at(lines.count() - linesPerTick);
    return names.section(QLatin1Char('}'), 1);
}

} // namespace

class tst_SubtitleWriterVehicles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void activeVehicleRemovedWhileRecording();
};

void tst_SubtitleWriterVehicles::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_SubtitleWriterVehicles"));
    // As the application's boot does: the grid's cells take the active vehicle's facts.
    QmlVehicleSource::install(new VehicleQmlSource(MultiVehicleManager::instance(), MultiVehicleManager::instance()));
}

void tst_SubtitleWriterVehicles::activeVehicleRemovedWhileRecording()
{
    QTemporaryDir dir;
    TestVehicle first;
    first.setSystemId(1);
    TestVehicle second;
    second.setSystemId(2);
    VehicleTest::Links links;
    Vehicle* const firstVehicle = VehicleTest::linkVehicle(first, links);
    QVERIFY(firstVehicle);
    Vehicle* const secondVehicle = VehicleTest::linkVehicle(second, links);
    QVERIFY(secondVehicle);
    LinkInterface* const secondLink = secondVehicle->vehicleLinkManager()->primaryLink().get();
    QVERIFY(secondLink);
    MultiVehicleManager* const vehicles = MultiVehicleManager::instance();
    vehicles->setActiveVehicle(secondVehicle);
    QTRY_COMPARE(vehicles->activeVehicle(), secondVehicle);

    SubtitleWriter writer;
    writer.setTickInterval(10);
    const QString video = dir.filePath(QStringLiteral("flight.mkv"));
    const QString subtitles = SubtitleWriter::subtitleFileName(video);
    writer.startCapture(video);
    QVERIFY(writer.capturing());
    QTRY_VERIFY(dialogues(subtitles).count() >= 7 * 2);
    const QString names = lastNames(dialogues(subtitles));
    QVERIFY2(!names.isEmpty(), "the telemetry bar shows no values");

    // The active vehicle goes while the recording runs; the other one takes over.
    QPointer<Vehicle> removed(secondVehicle);
    secondLink->disconnect();
    QTRY_VERIFY(removed.isNull());
    QTRY_COMPARE(vehicles->activeVehicle(), firstVehicle);
    // Ticks go on with the values of the vehicle now active, the same cells as before.
    const qsizetype written = dialogues(subtitles).count();
    QTRY_VERIFY(dialogues(subtitles).count() >= written + 7 * 3);
    QVERIFY(writer.capturing());
    QCOMPARE(lastNames(dialogues(subtitles)), names);
    writer.stopCapture();
    QVERIFY(!writer.capturing());
}

QTEST_GUILESS_MAIN(tst_SubtitleWriterVehicles)
#include "tst_SubtitleWriterVehicles.moc"
