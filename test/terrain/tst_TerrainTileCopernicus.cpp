// The terrain service's carpet replies into binary tiles: the envelope and key checks with their
// texts, sample conversion and clamping, ragged and oversized carpets, and that what the converter
// writes the tile reader accepts.

#include "TerrainTile.h"
#include "TerrainTileCopernicus.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>

#include <sys/resource.h>

namespace {

// Builds a complete, successful reply. The statistics are fixed at 100 to 200 whatever the carpet
// holds, so a test with other samples has to replace them or expect the reader's warnings.
QJsonObject carpetReply(const QJsonArray& carpet)
{
    // Corners are latitude first, then longitude.
    const QJsonObject bounds { { "sw", QJsonArray { 45.0, 7.0 } }, { "ne", QJsonArray { 45.01, 7.01 } } };
    const QJsonObject stats { { "min", 100 }, { "max", 200 }, { "avg", 150.5 } };
    const QJsonObject data { { "bounds", bounds }, { "stats", stats }, { "carpet", carpet } };
    return QJsonObject { { "status", "success" }, { "data", data } };
}

// Uses the formula 100 + 10 r + c, so a value names its cell. With 0 columns it gives that many
// empty rows.
QJsonArray grid(int rows, int columns)
{
    QJsonArray carpet;
    for (int r = 0; r < rows; r++) {
        QJsonArray row;
        for (int c = 0; c < columns; c++) {
            row.append(100 + 10 * r + c);
        }
        carpet.append(row);
    }
    return carpet;
}

QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Replaces one value inside "data" (path "stats/min" and the like).
QJsonObject withData(QJsonObject reply, const QString& group, const QString& key, const QJsonValue& value)
{
    // toObject() returns a value, not a reference, so each changed object has to be inserted again
    // into the one around it: inner into data, data into reply.
    QJsonObject data = reply.value("data").toObject();
    // An empty key replaces the whole group, as for "carpet"; otherwise a single member changes,
    // as for "sw" in "bounds".
    if (key.isEmpty()) {
        data.insert(group, value);
    } else {
        QJsonObject inner = data.value(group).toObject();
        inner.insert(key, value);
        data.insert(group, inner);
    }
    reply.insert("data", data);
    return reply;
}

} // namespace

class tst_TerrainTileCopernicus : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }
    void refused_data();
    void refused();
    void raggedCarpetRefusedSilently();
    void shortReplyAllocatesNoGrid();
    void converted();
    void samples_data();
    void samples();
    void statistics();
    void emptyCarpet();
    void longRowsCut();
};

void tst_TerrainTileCopernicus::refused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("warning");
    // Each row made from this reply changes one thing, so the refusal can be blamed on it.
    // withData() takes its reply by value and leaves this one as it is.
    const QJsonObject good = carpetReply(grid(2, 2));

    QTest::newRow("not json") << QByteArray("{\"status\":") << "getJsonFromData Terrain tile json doc parse error";
    QTest::newRow("array") << QByteArray("[1,2]") << "getJsonFromData Terrain tile json doc is no object";
    QJsonObject noData = good;
    noData.remove("data");
    QTest::newRow("no data") << bytes(
        noData) << "getJsonFromData Error in reading json:  \"The following required keys are missing: data\"";
    QJsonObject capital = good;
    // The comparison of the status is case sensitive; "success" is what carpetReply() writes.
    capital.insert("status", "Success");
    QTest::newRow("status Success") << bytes(capital) << "getJsonFromData Invalid terrain tile.";
    QTest::newRow("carpet not an array") << bytes(withData(good, "carpet", QString(), QJsonObject()))
                                         << "getJsonFromData Error in reading json: ";
    // A corner needs two numbers.
    QTest::newRow("sw one number") << bytes(withData(good, "bounds", "sw", QJsonArray { 45.0 }))
                                   << "serializeFromData Incomplete bounding location";
    // Each of these was stored as a tile the reader refuses (or, for text, one at 0 degrees).
    const QString noExtent = QStringLiteral("serializeFromData Terrain tile bounds are no extent");
    // 46.0 lies above the north edge at 45.01, so the box would have a negative height.
    QTest::newRow("sw north of ne") << bytes(withData(good, "bounds", "sw", QJsonArray { 46.0, 7.0 })) << noExtent;
    QTest::newRow("sw east of ne") << bytes(withData(good, "bounds", "sw", QJsonArray { 45.0, 7.5 })) << noExtent;
    // South and north are in order here, 45 to 90.5, so the refusal has to come from the range of
    // latitudes.
    QTest::newRow("latitude beyond the pole")
        << bytes(withData(good, "bounds", "ne", QJsonArray { 90.5, 7.01 })) << noExtent;
    QTest::newRow("longitude beyond 180")
        << bytes(withData(good, "bounds", "ne", QJsonArray { 45.01, 180.5 })) << noExtent;
    QTest::newRow("corner as text") << bytes(withData(good, "bounds", "sw", QJsonArray { "45", 7.0 })) << noExtent;
    QTest::newRow("corner null") << bytes(withData(good, "bounds", "ne", QJsonArray { 45.01, QJsonValue() }))
                                 << noExtent;
    QTest::newRow("stats without avg") << bytes(
        withData(good, "stats", QString(), QJsonObject { { "min", 1 }, { "max", 2 } }))
                                       << "serializeFromData Error in reading json: ";
    // One row more than an int16 can count. The rows are empty, so the number of rows alone
    // decides.
    QTest::newRow("too many rows") << bytes(withData(good, "carpet", QString(), grid(32768, 0)))
                                   << "serializeFromData Terrain tile grid too large 32768 0";
    // QJsonValue cannot write such a number, so it is put into the finished text: 2.5 occurs once
    // there, and 1e400 is beyond the largest double of about 1.8e308.
    QByteArray infinite = bytes(withData(good, "carpet", QString(), QJsonArray { QJsonArray { 1.0, 2.5 } }));
    infinite.replace("2.5", "1e400");
    QTest::newRow("sample beyond double") << infinite << "getJsonFromData Terrain tile json doc parse error";
    const QString notANumber = QStringLiteral("serializeFromData Terrain tile sample is not a number");
    QTest::newRow("null sample") << bytes(
        withData(good, "carpet", QString(), QJsonArray { QJsonArray { 1.0, QJsonValue() } }))
                                 << notANumber;
    // Digits within quotes are still text, and one such sample refuses the whole carpet.
    QTest::newRow("text sample") << bytes(withData(good, "carpet", QString(), QJsonArray { QJsonArray { "812", 2.5 } }))
                                 << notANumber;
}

void tst_TerrainTileCopernicus::refused()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, warning);
    // Escaped, since the texts contain characters with a meaning in patterns, and anchored at the
    // start alone, so a row may give just the beginning of a message that goes on with details.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    // An empty array is the sign of refusal, as a converted tile has at least its 56 byte header.
    QVERIFY(TerrainTileCopernicus::serializeFromData(reply).isEmpty());
}

void tst_TerrainTileCopernicus::raggedCarpetRefusedSilently()
{
    // The first row sets the width at 3, and the second is one short. No message is announced, so
    // a warning would fail the test through init().
    const QJsonArray ragged { QJsonArray { 1, 2, 3 }, QJsonArray { 1, 2 } };
    QVERIFY(TerrainTileCopernicus::serializeFromData(bytes(carpetReply(ragged))).isEmpty());
}

// About 160 KB of reply announcing 32767 x 32767 samples (2 GiB of grid): refused on the second
// row's length before any grid exists. The address space is held to 1 GiB above what the process
// uses, so a grid allocated first would fail here.
void tst_TerrainTileCopernicus::shortReplyAllocatesNoGrid()
{
    QByteArray reply("{\"status\":\"success\",\"data\":{\"bounds\":{\"sw\":[45,7],\"ne\":[45.01,7.01]},"
                     "\"stats\":{\"min\":0,\"max\":0,\"avg\":0},\"carpet\":[[");
    // The first row is complete, with maxGridSize zeros; the rows after it are empty. That makes
    // about 64 KB of numbers and 96 KB of brackets.
    for (int column = 0; column < TerrainTileCopernicus::maxGridSize; column++) {
        reply.append(column ? ",0" : "0");
    }
    reply.append("]");
    // Starts at 1 because row 0 is already written.
    for (int row = 1; row < TerrainTileCopernicus::maxGridSize; row++) {
        reply.append(",[]");
    }
    reply.append("]}}");
    QVERIFY(reply.size() < 200 * 1024);

#if !defined(__SANITIZE_ADDRESS__)
    // Skipped under AddressSanitizer, which reserves so much address space for its own use that
    // such a limit could not be held.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    // The kernel's own account of this process. VmSize is the total address space, the same
    // quantity that RLIMIT_AS limits.
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    rlim_t used = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            // A line such as "VmSize: 123456 kB" loses its 7 character label, and the number is
            // taken as KiB: 123456 becomes 126418944 bytes.
            used = rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
        }
    }
    // With 0 the limit below would be 1 GiB in all and not 1 GiB above the present use.
    QVERIFY(used > 0);
    rlimit held = saved;
    // The soft limit may not exceed the hard one, or setrlimit() refuses it, hence the minimum.
    held.rlim_cur = std::min<rlim_t>(saved.rlim_max, used + (rlim_t(1) << 30));
    QCOMPARE(setrlimit(RLIMIT_AS, &held), 0);
#endif
    const QByteArray tile = TerrainTileCopernicus::serializeFromData(reply);
#if !defined(__SANITIZE_ADDRESS__)
    // Lifted before the result is checked, because a failing QVERIFY returns at once and would
    // leave the later tests under the limit.
    setrlimit(RLIMIT_AS, &saved);
#endif
    QVERIFY(tile.isEmpty());
}

void tst_TerrainTileCopernicus::converted()
{
    const QByteArray reply = bytes(carpetReply(grid(3, 4)));
    // getJsonFromData() returns the content of "data" without the envelope. QJsonObject gives its
    // keys in sorted order, whatever the order in the reply.
    QCOMPARE(
        TerrainTileCopernicus::getJsonFromData(reply).toObject().keys(), QStringList({ "bounds", "carpet", "stats" }));
    const QByteArray tileBytes = TerrainTileCopernicus::serializeFromData(reply);
    QCOMPARE(tileBytes.size(), 56 + 2 * 3 * 4);
    const TerrainTile tile(tileBytes);
    QVERIFY(tile.isValid());
    QCOMPARE(tile.tileInfo().swLat, 45.0);
    QCOMPARE(tile.tileInfo().neLon, 7.01);
    QCOMPARE(tile.tileInfo().avgElevation, 150.5);
    // The first row of the carpet is the southern one and its first sample the western one; the
    // last sample, 100 + 10 * 2 + 3, ends up in the north-east.
    QCOMPARE(tile.elevation(QGeoCoordinate(45.0, 7.0)), 100.0);
    QCOMPARE(tile.elevation(QGeoCoordinate(45.0099, 7.0099)), 123.0);
}

void tst_TerrainTileCopernicus::samples_data()
{
    QTest::addColumn<double>("sample");
    QTest::addColumn<double>("stored");
    // Rounding or flooring would both give -4.
    QTest::newRow("-3.7 toward zero") << -3.7 << -3.0;
    QTest::newRow("8848.9 toward zero") << 8848.9 << 8848.0;
    // Clamped to the limit; keeping just the low 16 bits of 40000 would give -25536.
    QTest::newRow("above int16") << 40000.0 << 32767.0;
    QTest::newRow("below int16") << -40000.0 << -32768.0;
}

void tst_TerrainTileCopernicus::samples()
{
    QFETCH(double, sample);
    QFETCH(double, stored);
    // A single sample covers the whole box, so the coordinate below reads it wherever it lies
    // inside.
    QJsonObject reply = carpetReply(QJsonArray { QJsonArray { sample } });
    // Widened to the whole int16 range, otherwise the reader would warn that the sample lies
    // outside the statistics.
    reply = withData(reply, "stats", "min", -32768);
    reply = withData(reply, "stats", "max", 32767);
    const TerrainTile tile(TerrainTileCopernicus::serializeFromData(bytes(reply)));
    QVERIFY(tile.isValid());
    QCOMPARE(tile.elevation(QGeoCoordinate(45.005, 7.005)), stored);
}

void tst_TerrainTileCopernicus::statistics()
{
    // A minimum with a fraction and a maximum of null are both stored as 0; 12.5 does not become
    // 12. The keys are present, so the check for required keys passes and the tile is still made.
    QJsonObject reply = withData(carpetReply(grid(1, 1)), "stats", "min", 12.5);
    reply = withData(reply, "stats", "max", QJsonValue());
    const TerrainTile tile(TerrainTileCopernicus::serializeFromData(bytes(reply)));
    QVERIFY(tile.isValid());
    QCOMPARE(tile.tileInfo().minElevation, int16_t(0));
    QCOMPARE(tile.tileInfo().maxElevation, int16_t(0));
}

void tst_TerrainTileCopernicus::emptyCarpet()
{
    // No rows is no error: the converter writes the header alone, and the reader accepts it but
    // finds no cell for a coordinate.
    const QByteArray tileBytes = TerrainTileCopernicus::serializeFromData(bytes(carpetReply(QJsonArray())));
    QCOMPARE(tileBytes.size(), 56);
    const TerrainTile tile(tileBytes);
    QVERIFY(tile.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds$")));
    QVERIFY(std::isnan(tile.elevation(QGeoCoordinate(45.005, 7.005))));
}

void tst_TerrainTileCopernicus::longRowsCut()
{
    // The first row sets the width at 2, and the longer second row is cut to 3 and 4. A shorter
    // row, in contrast, refuses the carpet.
    const QJsonArray carpet { QJsonArray { 1, 2 }, QJsonArray { 3, 4, 5, 6 } };
    const TerrainTile tile(TerrainTileCopernicus::serializeFromData(bytes(carpetReply(carpet))));
    QVERIFY(tile.isValid());
    QCOMPARE(tile.tileInfo().gridSizeLon, int16_t(2));
    // The fixed statistics begin at 100, so reading the 4 gives this warning.
    QTest::ignoreMessage(QtWarningMsg, "Warning: elevation read is below min elevation in tile: 4 < 100");
    // 0.009 / 0.005 is 1.8 in both directions, which is row 1, column 1.
    QCOMPARE(tile.elevation(QGeoCoordinate(45.009, 7.009)), 4.0);
}

QTEST_GUILESS_MAIN(tst_TerrainTileCopernicus)
#include "tst_TerrainTileCopernicus.moc"
