// The geofence polygon: the inclusion flag's dirty tracking and the versioned plan entry.

#include "GeometryTestSupport.h"
#include "KVXFencePolygon.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace GeometryTestSupport;

// Exercises a geofence polygon whose inclusion flag travels with its vertices through setting,
// copying, assignment and the JSON plan entry. The dirty mark is followed throughout, because the
// flag and the vertices both influence it. Failed reads come in two kinds: those refused before
// the vertices are touched and those that fail among the vertices, after the earlier ones are
// gone. Vertices come from the shared square() fixture, and init() runs before a test function and
// before its next data row.
class tst_KVXFencePolygon : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void inclusionMarksDirty();
    void writeJson();
    void readJsonInclusion_data();
    void readJsonInclusion();
    void readJsonErrors_data();
    void readJsonErrors();
    void copyAndAssign();
};

void tst_KVXFencePolygon::init()
{
    // The pattern matches any text, so a warning that a test does not expect counts as a failure.
    // Qt Test forgets the filter after a test function, hence the call in init().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_KVXFencePolygon::inclusionMarksDirty()
{
    KVXFencePolygon polygon(true);
    QVERIFY(!polygon.dirty());
    QSignalSpy inclusionSpy(&polygon, &KVXFencePolygon::inclusionChanged);
    // Setting the value the flag already has must neither signal nor mark the polygon dirty.
    polygon.setInclusion(true);
    QCOMPARE(inclusionSpy.count(), 0);
    QVERIFY(!polygon.dirty());
    polygon.setInclusion(false);
    QCOMPARE(inclusionSpy.count(), 1);
    QVERIFY(polygon.dirty());
}

void tst_KVXFencePolygon::writeJson()
{
    KVXFencePolygon polygon(false);
    polygon.appendVertices(square(100).mid(0, 3));
    QJsonObject json;
    polygon.writeJson(json);
    QCOMPARE(json.value(QStringLiteral("version")).toInt(), 1);
    QVERIFY(json.value(QStringLiteral("version")).isDouble());
    QCOMPARE(json.value(QStringLiteral("inclusion")), QJsonValue(false));
    QCOMPARE(json.value(QStringLiteral("polygon")).toArray().count(), 3);
    // Writing also resets the dirty mark, so a caller that writes an entry for another purpose
    // than saving loses the note of unsaved changes.
    QVERIFY(!polygon.dirty());
}

void tst_KVXFencePolygon::readJsonInclusion_data()
{
    QTest::addColumn<bool>("flagBefore");
    QTest::addColumn<int>("inclusionSignals");
    QTest::addColumn<bool>("dirtyAfter");
    // Reading vertices alone leaves the polygon not dirty, as the second row shows; a flag that
    // goes from true to false during the read adds one signal and leaves it dirty.
    QTest::newRow("flag changes") << true << 1 << true;
    QTest::newRow("flag already false") << false << 0 << false;
}

void tst_KVXFencePolygon::readJsonInclusion()
{
    QFETCH(bool, flagBefore);
    QFETCH(int, inclusionSignals);
    QFETCH(bool, dirtyAfter);
    KVXFencePolygon polygon(flagBefore);
    QSignalSpy inclusionSpy(&polygon, &KVXFencePolygon::inclusionChanged);
    QString errorString;
    QVERIFY(polygon.readJson(
        QJsonDocument::fromJson(
            R"({"version": 1, "inclusion": false, "polygon": [[47.0, 8.0], [47.1, 8.1], [47.0, 8.2]]})")
            .object(),
        true, errorString));
    QCOMPARE(polygon.count(), 3);
    QVERIFY(!polygon.inclusion());
    QCOMPARE(inclusionSpy.count(), inclusionSignals);
    // With no signal recorded the spy's list is empty and first() must not be called on it.
    if (inclusionSignals) {
        QCOMPARE(inclusionSpy.first().at(0).toBool(), false);
    }
    QCOMPARE(polygon.dirty(), dirtyAfter);
}

void tst_KVXFencePolygon::readJsonErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // True for entries refused before the vertices are read: the 4 old ones stay and the polygon
    // is not dirty. False once reading has reached the vertices: 0 remain and the polygon is
    // dirty.
    QTest::addColumn<bool>("polygonKept");
    QTest::newRow("no inclusion") << QByteArray(R"({"version": 1, "polygon": [[47.0, 8.0]]})")
                                  << "The following required keys are missing: inclusion" << true;
    QTest::newRow("no version") << QByteArray(R"({"inclusion": true, "polygon": []})")
                                << "The following required keys are missing: version" << true;
    QTest::newRow("inclusion as number") << QByteArray(R"({"version": 1, "inclusion": 1, "polygon": []})")
                                         << "Incorrect value type - key:type:expected inclusion:Double:Bool" << true;
    QTest::newRow("version 2") << QByteArray(R"({"version": 2, "inclusion": true, "polygon": []})")
                               << "GeoFence Polygon only supports version 1" << true;
    // A check that cut 1.5 down to 1 would let this entry pass; the version has to equal 1
    // exactly.
    QTest::newRow("version 1.5") << QByteArray(R"({"version": 1.5, "inclusion": true, "polygon": []})")
                                 << "GeoFence Polygon only supports version 1" << true;
    QTest::newRow("bad vertex") << QByteArray(R"({"version": 1, "inclusion": true, "polygon": [[47.0]]})")
                                << "Coordinate array must contain 2 values" << false;
}

void tst_KVXFencePolygon::readJsonErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QFETCH(bool, polygonKept);
    KVXFencePolygon polygon(false);
    polygon.appendVertices(square(100));
    // Appending marks the polygon dirty, so the mark is reset to make the later check speak about
    // the read alone.
    polygon.setDirty(false);
    QSignalSpy inclusionSpy(&polygon, &KVXFencePolygon::inclusionChanged);
    QString errorString;
    QVERIFY(!polygon.readJson(QJsonDocument::fromJson(json).object(), true, errorString));
    QCOMPARE(errorString, error);
    QCOMPARE(polygon.count(), polygonKept ? 4 : 0);
    QCOMPARE(polygon.dirty(), !polygonKept);
    // Holds for the entries with inclusion true as well, so a failed read does not take the flag
    // over, even when the flag itself was in order.
    QVERIFY(!polygon.inclusion());
    QCOMPARE(inclusionSpy.count(), 0);
}

void tst_KVXFencePolygon::copyAndAssign()
{
    KVXFencePolygon source(false);
    source.appendVertices(square(100));
    KVXFencePolygon copy(source);
    QVERIFY(!copy.inclusion());
    QCOMPARE(copy.pathCoordinates(), source.pathCoordinates());

    KVXFencePolygon target(true);
    // The target starts with the opposite flag, so the check below can pass only if the assignment
    // carries the flag along with the path.
    target = source;
    QVERIFY(!target.inclusion());
    QCOMPARE(target.pathCoordinates(), source.pathCoordinates());
    QVERIFY(target.dirty());
}

QTEST_GUILESS_MAIN(tst_KVXFencePolygon)
#include "tst_KVXFencePolygon.moc"
