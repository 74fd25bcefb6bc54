// The map circle: construction, dirty tracking through the centre and the radius Fact, its
// metadata resource, assignment and the JSON form with its failures.

#include "KVXMapCircle.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Follows a map circle from its two ways of construction through edits, assignment and the JSON
// form. The centre is a plain property while the radius is a Fact with metadata, so a change of
// the radius has to find its way from the Fact to the circle's dirty mark. Copy construction takes
// the rotation flags over, whereas assignment takes only centre and radius. A refused JSON entry
// must leave the circle untouched, and neither reading nor writing resets the dirty mark.
class tst_KVXMapCircle : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void parentOnlyConstruction();
    void fullConstruction();
    void radiusMetaData();
    void dirtyTracking();
    void readJson();
    void readJsonErrors_data();
    void readJsonErrors();
    void writeJson_data();
    void writeJson();
    void assignKeepsOwnFlags();
};

void tst_KVXMapCircle::init()
{
    // Set before each test function because Qt Test clears the filter afterwards; any warning then
    // fails the running test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_KVXMapCircle::parentOnlyConstruction()
{
    KVXMapCircle circle;
    QVERIFY(!circle.interactive());
    QVERIFY(!circle.showRotation());
    QVERIFY(circle.clockwiseRotation());
    QVERIFY(!circle.dirty());
    // A circle made without a centre stays invalid in this respect until setCenter() or readJson()
    // supplies one.
    QVERIFY(!circle.center().isValid());
}

void tst_KVXMapCircle::fullConstruction()
{
    // The two flags are showRotation and clockwiseRotation, in that order; both are the opposite
    // of the defaults checked above, so ignored arguments would be noticed.
    KVXMapCircle circle(QGeoCoordinate(47.1, 8.2), 75.5, true, false);
    QCOMPARE(circle.center(), QGeoCoordinate(47.1, 8.2));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 75.5);
    QCOMPARE(circle.radius()->name(), QStringLiteral("Radius"));
    QVERIFY(circle.showRotation());
    QVERIFY(!circle.clockwiseRotation());
    QVERIFY(!circle.dirty());

    // The copy takes the rotation flags with it, unlike the assignment in assignKeepsOwnFlags(),
    // and starts not dirty.
    KVXMapCircle copy(circle);
    QCOMPARE(copy.center(), circle.center());
    QCOMPARE(copy.radius()->rawValue().toDouble(), 75.5);
    QVERIFY(copy.showRotation());
    QVERIFY(!copy.clockwiseRotation());
    QVERIFY(!copy.dirty());
}

void tst_KVXMapCircle::radiusMetaData()
{
    // The circle is made without centre and radius on purpose: the metadata has to be there for
    // this form of construction too.
    KVXMapCircle circle;
    const FactMetaData* metaData = circle.radius()->metaData();
    QVERIFY(metaData);
    QCOMPARE(metaData->name(), QStringLiteral("Radius"));
    QCOMPARE(metaData->shortDescription(), QStringLiteral("Radius for geofence circle."));
    QCOMPARE(metaData->type(), FactMetaData::valueTypeDouble);
    QCOMPARE(metaData->decimalPlaces(), 1);
    QCOMPARE(metaData->rawMin().toDouble(), 0.1);
    QCOMPARE(metaData->rawUnits(), QStringLiteral("m"));
    // Checks that the path in metaDataFile can be opened from this test program, which needs the
    // resource to be linked in.
    QVERIFY(QFile::exists(QLatin1String(KVXMapCircle::metaDataFile)));

    // The metadata converts, so a radius read into a QML-made circle keeps its decimals.
    circle.radius()->setRawValue(12.5);
    QCOMPARE(circle.radius()->rawValue().toDouble(), 12.5);
}

void tst_KVXMapCircle::dirtyTracking()
{
    KVXMapCircle circle(QGeoCoordinate(47.1, 8.2), 50, false, true);
    QSignalSpy centerSpy(&circle, &KVXMapCircle::centerChanged);
    QSignalSpy dirtySpy(&circle, &KVXMapCircle::dirtyChanged);

    circle.setCenter(QGeoCoordinate(47.2, 8.2));
    // The same centre a second time must stay silent, so both counts below remain at 1.
    circle.setCenter(QGeoCoordinate(47.2, 8.2));
    QCOMPARE(centerSpy.count(), 1);
    QCOMPARE(dirtySpy.count(), 1);
    QVERIFY(circle.dirty());

    circle.setDirty(false);
    // Here the value is set on the Fact and not on the circle, so the circle has to listen to its
    // radius to become dirty.
    circle.radius()->setRawValue(60);
    QVERIFY(circle.dirty());
    circle.setDirty(false);
    // The value is 60 already; an unchanged raw value must not mark the circle dirty again.
    circle.radius()->setRawValue(60);
    QVERIFY(!circle.dirty());
}

void tst_KVXMapCircle::readJson()
{
    KVXMapCircle circle;
    // Switched on beforehand, so that the check after the read can tell a flag that was turned off
    // from one that was off all along.
    circle.setInteractive(true);
    QSignalSpy showSpy(&circle, &KVXMapCircle::showRotationChanged);
    QSignalSpy clockwiseSpy(&circle, &KVXMapCircle::clockwiseRotationChanged);
    QSignalSpy interactiveSpy(&circle, &KVXMapCircle::interactiveChanged);
    QString errorString;
    QVERIFY(circle.readJson(
        QJsonDocument::fromJson(R"({"circle": {"center": [47.1, 8.2], "radius": 50}})").object(), errorString));
    QVERIFY(errorString.isEmpty());
    QCOMPARE(circle.center(), QGeoCoordinate(47.1, 8.2));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 50.0);
    QVERIFY(!circle.showRotation());
    QVERIFY(circle.clockwiseRotation());
    QVERIFY(!circle.interactive());
    QCOMPARE(showSpy.count(), 0);
    QCOMPARE(clockwiseSpy.count(), 0);
    // The read turned interactive off, yet interactiveChanged stays silent, so code that listens
    // to the signal alone does not learn of it.
    QCOMPARE(interactiveSpy.count(), 0);
    // Reading changed centre and radius; it never clears dirty.
    QVERIFY(circle.dirty());
}

void tst_KVXMapCircle::readJsonErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("no circle") << QByteArray("{}") << "The following required keys are missing: circle";
    QTest::newRow("circle not an object")
        << QByteArray(R"({"circle": [47.1, 8.2]})") << "Incorrect value type - key:type:expected circle:Array:Object";
    QTest::newRow("no radius") << QByteArray(R"({"circle": {"center": [47.1, 8.2]}})")
                               << "The following required keys are missing: radius";
    QTest::newRow("radius as text") << QByteArray(R"({"circle": {"center": [47.1, 8.2], "radius": "50"}})")
                                    << "Incorrect value type - key:type:expected radius:String:Double";
    // The centre takes exactly latitude and longitude; a third number is refused and not dropped.
    QTest::newRow("centre with altitude") << QByteArray(R"({"circle": {"center": [47.1, 8.2, 10], "radius": 50}})")
                                          << "Coordinate array must contain 2 values";
    QTest::newRow("short centre") << QByteArray(R"({"circle": {"center": [47.1], "radius": 50}})")
                                  << "Coordinate array must contain 2 values";
    // The array has the right length and null gets past the number check, so the entry fails only
    // when the finished coordinate is tested for validity.
    QTest::newRow("null centre") << QByteArray(R"({"circle": {"center": [null, 8.2], "radius": 50}})")
                                 << "Circle center is not a valid coordinate";
    // The reader's own limit is any value above zero; this message does not mention the 0.1
    // minimum of the metadata.
    QTest::newRow("zero radius") << QByteArray(R"({"circle": {"center": [47.1, 8.2], "radius": 0}})")
                                 << "Circle radius must be greater than zero";
    QTest::newRow("negative radius") << QByteArray(R"({"circle": {"center": [47.1, 8.2], "radius": -5}})")
                                     << "Circle radius must be greater than zero";
}

void tst_KVXMapCircle::readJsonErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // These values occur in none of the refused entries, so a centre stored before the radius was
    // checked would show up below.
    KVXMapCircle circle(QGeoCoordinate(10, 20), 30, true, false);
    QString errorString;
    QVERIFY(!circle.readJson(QJsonDocument::fromJson(json).object(), errorString));
    QCOMPARE(errorString, error);
    QCOMPARE(circle.center(), QGeoCoordinate(10, 20));
    QCOMPARE(circle.radius()->rawValue().toDouble(), 30.0);
    QVERIFY(circle.showRotation());
    QVERIFY(!circle.dirty());
}

void tst_KVXMapCircle::writeJson_data()
{
    QTest::addColumn<bool>("parentOnly");
    QTest::newRow("parent-only circle") << true;
    QTest::newRow("full circle") << false;
}

void tst_KVXMapCircle::writeJson()
{
    QFETCH(bool, parentOnly);
    std::unique_ptr<KVXMapCircle> circle = parentOnly
        ? std::make_unique<KVXMapCircle>()
        : std::make_unique<KVXMapCircle>(QGeoCoordinate(47.3977, 8.5456, 12), 150, false, true);
    if (parentOnly) {
        // A circle made without arguments gets its values through the setters, which mark it
        // dirty; the other one has them from its constructor and is not dirty.
        circle->setCenter(QGeoCoordinate(47.3977, 8.5456));
        circle->radius()->setRawValue(150);
    }
    QJsonObject json;
    circle->writeJson(json);
    QCOMPARE(json, QJsonDocument::fromJson(R"({"circle": {"center": [47.3977, 8.5456], "radius": 150}})").object());
    QVERIFY(json[QStringLiteral("circle")][QStringLiteral("radius")].isDouble());
    // Writing leaves the mark as it was: still set for the circle filled by setters, still unset
    // for the other. The polygon's writeJson() differs here and resets it.
    QCOMPARE(circle->dirty(), parentOnly);
}

void tst_KVXMapCircle::assignKeepsOwnFlags()
{
    KVXMapCircle source(QGeoCoordinate(47.1, 8.2), 40, true, false);
    // The source has all three flags opposite to a new circle's, so a flag carried over by the
    // assignment would be caught below.
    source.setInteractive(true);
    KVXMapCircle target;
    target = source;
    QCOMPARE(target.center(), source.center());
    QCOMPARE(target.radius()->rawValue().toDouble(), 40.0);
    QVERIFY(target.dirty());
    QVERIFY(!target.interactive());
    QVERIFY(!target.showRotation());
    QVERIFY(target.clockwiseRotation());
}

QTEST_GUILESS_MAIN(tst_KVXMapCircle)
#include "tst_KVXMapCircle.moc"
