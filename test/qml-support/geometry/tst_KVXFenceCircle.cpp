// The geofence circle: the inclusion flag and the versioned plan entry.

#include "KVXFenceCircle.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks a geofence circle by building, copying and assigning it, and by sending it through its
// JSON plan entry in both directions. Qt Test runs the private slots as tests: init() comes before
// a test function and again before its next data row, and a slot ending in _data fills the table
// that the slot of the same name reads with QFETCH. Reading is tried with an accepted entry and
// with refused ones, which must leave the circle as it was.
class tst_KVXFenceCircle : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void construction();
    void writeJson();
    void readJson_data();
    void readJson();
    void readJsonErrors_data();
    void readJsonErrors();
};

void tst_KVXFenceCircle::init()
{
    // Qt Test drops this filter when a test function ends, so it is set again here; with it, a
    // warning from the tested code fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_KVXFenceCircle::construction()
{
    KVXFenceCircle parentOnly;
    QVERIFY(parentOnly.inclusion());
    QVERIFY(!parentOnly.dirty());

    KVXFenceCircle full(QGeoCoordinate(47.1, 8.2), 25, false);
    QVERIFY(!full.inclusion());
    QVERIFY(!full.showRotation());
    QVERIFY(full.clockwiseRotation());
    QCOMPARE(full.radius()->rawValue().toDouble(), 25.0);
    QVERIFY(!full.dirty());

    KVXFenceCircle copy(full);
    QVERIFY(!copy.inclusion());
    QCOMPARE(copy.center(), full.center());

    // The spy is attached before the assignment, so its count of 1 belongs to the flag going from
    // true to false there.
    QSignalSpy inclusionSpy(&parentOnly, &KVXFenceCircle::inclusionChanged);
    parentOnly = full;
    QVERIFY(!parentOnly.inclusion());
    QCOMPARE(inclusionSpy.count(), 1);
    QVERIFY(parentOnly.dirty());
}

void tst_KVXFenceCircle::writeJson()
{
    KVXFenceCircle circle(QGeoCoordinate(47.3977, 8.5456), 25, false);
    QJsonObject json;
    circle.writeJson(json);
    QCOMPARE(json,
        QJsonDocument::fromJson(
            R"({"version": 1, "inclusion": false, "circle": {"center": [47.3977, 8.5456], "radius": 25}})")
            .object());
}

void tst_KVXFenceCircle::readJson_data()
{
    QTest::addColumn<bool>("flagBefore");
    QTest::addColumn<int>("inclusionSignals");
    // The entry that is read holds false: starting from true gives one signal, starting from false
    // gives none.
    QTest::newRow("flag changes") << true << 1;
    QTest::newRow("flag unchanged") << false << 0;
}

void tst_KVXFenceCircle::readJson()
{
    QFETCH(bool, flagBefore);
    QFETCH(int, inclusionSignals);
    KVXFenceCircle circle(QGeoCoordinate(47.3977, 8.5456), 25, flagBefore);
    QSignalSpy inclusionSpy(&circle, &KVXFenceCircle::inclusionChanged);
    QString errorString;
    QVERIFY(circle.readJson(
        QJsonDocument::fromJson(
            R"({"version": 1, "inclusion": false, "circle": {"center": [47.3977, 8.5456], "radius": 25}})")
            .object(),
        errorString));
    QVERIFY(!circle.inclusion());
    QCOMPARE(inclusionSpy.count(), inclusionSignals);
    // Same centre and radius: only a changed flag makes the zone dirty.
    QCOMPARE(circle.dirty(), inclusionSignals == 1);
}

void tst_KVXFenceCircle::readJsonErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("version 2") << QByteArray(
        R"({"version": 2, "inclusion": false, "circle": {"center": [1, 2], "radius": 5}})")
                               << "GeoFence Circle only supports version 1";
    QTest::newRow("no inclusion") << QByteArray(R"({"version": 1, "circle": {"center": [1, 2], "radius": 5}})")
                                  << "The following required keys are missing: inclusion";
    // The flag in this entry is well formed and differs from the circle's true, so the row also
    // shows that a bad circle part keeps the flag from being taken over.
    QTest::newRow("bad circle") << QByteArray(
        R"({"version": 1, "inclusion": false, "circle": {"center": [1, 2, 3], "radius": 5}})")
                                << "Coordinate array must contain 2 values";
}

void tst_KVXFenceCircle::readJsonErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // Centre, radius and flag differ from what the refused entries hold, so a partly applied entry
    // would show in the checks below.
    KVXFenceCircle circle(QGeoCoordinate(47.1, 8.2), 50, true);
    QString errorString;
    QVERIFY(!circle.readJson(QJsonDocument::fromJson(json).object(), errorString));
    QCOMPARE(errorString, error);
    QVERIFY(circle.inclusion());
    QCOMPARE(circle.center(), QGeoCoordinate(47.1, 8.2));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 50.0);
    QVERIFY(!circle.dirty());
}

QTEST_GUILESS_MAIN(tst_KVXFenceCircle)
#include "tst_KVXFenceCircle.moc"
