// Camera events with their positions from ULog and PX4 log files.

#include "GeoTagFixtures.h"
#include "PX4LogParser.h"
#include "ULogParser.h"

#include <QtTest/QtTest>

using namespace GeoTagFixtures;

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class tst_CameraCaptureSources : public QObject
{
    Q_OBJECT

private slots:
    void ulogCaptures();
    void longitudeWrapped_data();
    void longitudeWrapped();
    void ulogFailures_data();
    void ulogFailures();
    void ulogCancel();
    void px4Triggers();
    void px4TriggerWithoutPosition();
    void px4DamagedLogs_data();
    void px4DamagedLogs();
};

void tst_CameraCaptureSources::ulogCaptures()
{
    const QByteArray log = ulogWithCaptures({ { 10.5, 47.1, 8.2, 480.5f, 1 }, { 20.25, -33.9, 180.0, -3.0f, 2 } });
    QList<CameraCaptureRecord> records;
    // Starts with a leftover text, so the comparison below shows that a successful reading clears
    // the error.
    QString error = QStringLiteral("stale");
    QVERIFY(ULogParser::readCameraCaptures(log, records, error));
    QCOMPARE(error, QString());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].timestamp, 10.5);
    // The sample holds 1700000000000000 microseconds and the record gives seconds.
    QCOMPARE(records[0].timestampUtc, 1700000000.0);
    QCOMPARE(records[0].imageSequence, 1u);
    QCOMPARE(records[0].latitude, 47.1);
    QCOMPARE(records[0].longitude, 8.2);
    QCOMPARE(records[0].altitude, 480.5f);
    QCOMPARE(records[0].groundDistance, 12.5f);
    QCOMPARE(int(records[0].captureResult), 1);
    QCOMPARE(records[1].timestamp, 20.25);
    // The capture was logged at 180.0. Both name the same meridian, and the reader uses the
    // negative form.
    QCOMPARE(records[1].longitude, -180.0);
}

// The expected range runs from -180 inclusive to 180 exclusive. A single shift by 360 is not
// enough for every row: -540.5 needs two, -540.5 + 720 = 179.5.
void tst_CameraCaptureSources::longitudeWrapped_data()
{
    QTest::addColumn<double>("logged");
    QTest::addColumn<double>("expected");
    QTest::newRow("east") << 8.2 << 8.2;
    QTest::newRow("180 east") << 180.0 << -180.0;
    QTest::newRow("past 180 east") << 190.0 << -170.0;
    QTest::newRow("past 180 west") << -190.0 << 170.0;
    QTest::newRow("one and a half turns west") << -540.5 << 179.5;
}

void tst_CameraCaptureSources::longitudeWrapped()
{
    QFETCH(double, logged);
    QFETCH(double, expected);
    QList<CameraCaptureRecord> records;
    QString error;
    QVERIFY(ULogParser::readCameraCaptures(ulogWithCaptures({ { 10.5, 47.1, logged, 480.5f, 1 } }), records, error));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].longitude, expected);
    // The ULog reader and the PX4 helper have to agree, so both are held to the same expected
    // value.
    QCOMPARE(PX4LogParser::wrapLongitude(logged), expected);
}

void tst_CameraCaptureSources::ulogFailures_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("error");

    // The fifth float in q takes the four bytes of the absent ground_distance, so the sample still
    // fits its format and the missing field alone causes the failure.
    QTest::newRow("no ground_distance") << ulogWithCaptures({ { 1, 1, 1, 1, 1 } },
        "camera_capture:uint64_t timestamp;uint64_t timestamp_utc;uint32_t seq;double lat;"
        "double lon;float alt;float[5] q;int8_t result;uint8_t[2] _padding0;")
                                        << "Could not detect camera_capture packets in ULog";
    // Format and samples are complete, but the topic is logged as instance 1. The reader is
    // expected to treat this like a missing topic.
    QTest::newRow("only instance 1") << ulogWithCaptures({ { 1, 1, 1, 1, 1 } }, cameraCaptureFormat(), 1)
                                     << "Could not detect camera_capture packets in ULog";
    QTest::newRow("no samples") << ulogWithCaptures({}) << "Could not detect camera_capture packets in ULog";
    QTest::newRow("not a ULog") << QByteArray(100, 'x') << "Could not parse ULog";
    // The file header takes 16 bytes and the flag-bits message 43, so a cut at 30 falls inside
    // that message.
    QTest::newRow("truncated to the file header")
        << ulogWithCaptures({ { 1, 1, 1, 1, 1 } }).left(30) << "Could not parse ULog";
    // No format message defines pose_t, so the definitions cannot be resolved. This has an error
    // text of its own, separate from a stream that cannot be parsed.
    QTest::newRow("undefined nested type")
        << ulogWithCaptures({ { 1, 1, 1, 1, 1 } }, "camera_capture:uint64_t timestamp;pose_t pose;")
        << "Could not parse ULog header";
}

void tst_CameraCaptureSources::ulogFailures()
{
    QFETCH(QByteArray, log);
    QList<CameraCaptureRecord> records;
    QString error;
    QVERIFY(!ULogParser::readCameraCaptures(log, records, error));
    QTEST(error, "error");
    // A failed reading must leave no partial list behind.
    QVERIFY(records.isEmpty());
}

void tst_CameraCaptureSources::ulogCancel()
{
    // The flag is set before the call, so the outcome does not depend on timing. The log itself is
    // valid, which leaves the cancel as the reason for the failure.
    const std::atomic_bool cancel { true };
    QList<CameraCaptureRecord> records;
    QString error;
    QVERIFY(!ULogParser::readCameraCaptures(ulogWithCaptures({ { 1, 1, 1, 1, 1 } }), records, error, &cancel));
    QVERIFY(records.isEmpty());
}

void tst_CameraCaptureSources::px4Triggers()
{
    // Sequence 30 jumps too far and is skipped; each trigger takes the first complete position
    // after it (an incomplete one, cut short by the next record, is passed over).
    PX4LogWriter log;
    log.formats();
    log.trigger(1000000, 0).position(473977418, 85455938, 488.5f).other();
    log.trigger(2000000, 1).position(10, 20, 1.0f).other();
    // The broken position has 3 + 5 = 8 of its 15 bytes before the next record starts. Taking it
    // anyway would mix that record's bytes into the coordinates.
    log.trigger(3000000, 2)
        .raw("\xA3\x95\x10"
             "short")
        .other()
        .position(-10, 1800000000, -2.5f)
        .other();
    log.trigger(4000000, 30).position(99, 99, 9.0f).other();
    // Sequence 3 is accepted after the skipped 30, so the jump is measured from the last accepted
    // trigger, 2, and not from the last one seen.
    log.trigger(5000000, 3).position(30, 40, 3.0f).other();
    QList<CameraCaptureRecord> records;
    QVERIFY(PX4LogParser::readCameraTriggers(log.bytes, records));
    QCOMPARE(records.size(), 4);
    QList<quint32> sequences;
    for (const auto& record : records) {
        sequences << record.imageSequence;
    }
    QCOMPARE(sequences, (QList<quint32> { 0, 1, 2, 3 }));
    QCOMPARE(records[0].timestamp, 1.0);
    QCOMPARE(records[0].latitude, 47.3977418);
    QCOMPARE(records[0].longitude, 8.5455938);
    QCOMPARE(records[0].altitude, 488.5f);
    // From -10 in units of 1e-7 degree, so this position comes from the complete record after the
    // broken one.
    QCOMPARE(records[2].latitude, -1e-6);
    QCOMPARE(records[2].longitude, -180.0);
    QCOMPARE(records[2].altitude, -2.5f);
    // The fourth record is the fifth trigger. A latitude of 9.9e-6 here would mean that it took
    // the position belonging to sequence 30.
    QCOMPARE(records[3].timestamp, 5.0);
    QCOMPARE(records[3].latitude, 3e-6);
}

void tst_CameraCaptureSources::px4TriggerWithoutPosition()
{
    // No position record follows the last trigger: it gives no event rather than one at 0, 0.
    PX4LogWriter log;
    log.formats().trigger(1000000, 0).position(10, 20, 1.0f).other().trigger(2000000, 1).other();
    QList<CameraCaptureRecord> records;
    // A trigger left without a position does not make the reading fail.
    QVERIFY(PX4LogParser::readCameraTriggers(log.bytes, records));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].imageSequence, 0u);
}

void tst_CameraCaptureSources::px4DamagedLogs_data()
{
    QTest::addColumn<QByteArray>("log");
    PX4LogWriter whole;
    whole.formats().trigger(1000000, 0).position(10, 20, 1.0f).other();
    QTest::newRow("no format records") << PX4LogWriter().trigger(1, 0).position(1, 2, 3).other().bytes;
    // The closing record has 9 bytes, so removing 12 also takes 3 from the position and leaves it
    // 12 of 15.
    QTest::newRow("cut inside the position") << whole.bytes.left(whole.bytes.size() - 12);
    // Keeps the 3 start bytes of the trigger and 3 of the 8 bytes of its time.
    QTest::newRow("cut inside the trigger") << whole.bytes.left(whole.bytes.indexOf("\xA3\x95\x37") + 6);
    QTest::newRow("empty") << QByteArray();
    // The first start byte repeats without the second one ever following, so the search has to
    // move on and end at the end of the data.
    QTest::newRow("record starts only") << QByteArray(500, '\xA3');
}

void tst_CameraCaptureSources::px4DamagedLogs()
{
    QFETCH(QByteArray, log);
    QList<CameraCaptureRecord> records;
    // Unlike the ULog reader, this one reports success for damaged input and shows the damage just
    // by an empty list.
    QVERIFY(PX4LogParser::readCameraTriggers(log, records));
    QVERIFY(records.isEmpty());
}

QTEST_GUILESS_MAIN(tst_CameraCaptureSources)
#include "tst_CameraCaptureSources.moc"
