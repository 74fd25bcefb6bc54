// The KVX.Geo QML singleton, in a real QML engine.

#include "KVXGeoHelper.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

namespace {

// QGeoCoordinate's constructor turns an out-of-range latitude into NaN; the setters keep it.
QGeoCoordinate unchecked(double latitude, double longitude)
{
    QGeoCoordinate coord;
    coord.setLatitude(latitude);
    coord.setLongitude(longitude);
    return coord;
}

} // namespace

// The C++ singleton is first called directly for its text formats, then through QML source loaded
// into two engines one after the other. Since the engines share one helper object, the last test
// compares addresses as well as texts. Registering the QML type comes first, in initTestCase,
// because the import of KVX.Geo is resolved when a component is loaded.
class tst_KVXGeoHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void convertGeoToUTM_data();
    void convertGeoToUTM();
    void convertGeoToMGRS_data();
    void convertGeoToMGRS();
    void qmlSingletonSharedByEngines();

private:
    QObject* _create(QQmlEngine& engine, const QByteArray& qml);
};

void tst_KVXGeoHelper::initTestCase()
{
    KVXGeoHelper::registerQmlType();
}

void tst_KVXGeoHelper::convertGeoToUTM_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("text");
    // The band letter is the real one and northings above 999999 m keep every metre (no 5.42346e+06).
    QTest::newRow("band S") << QGeoCoordinate(33.3, 44.4) << QStringLiteral("38S E 444141 N 3684706");
    // Metres are rounded to whole numbers here; in the band S row 444140.54 becomes 444141, while
    // the MGRS text for the same point has 44140.
    QTest::newRow("band T") << QGeoCoordinate(47.3977, 8.5456) << QStringLiteral("32T E 465711 N 5249461");
    QTest::newRow("southern band H") << QGeoCoordinate(-33.9249, 18.4241) << QStringLiteral("34H E 261882 N 6243182");
    QTest::newRow("band X") << QGeoCoordinate(78.22, 15.65) << QStringLiteral("33X E 514814 N 8683004");
    // Latitude 0 counts as north, hence band N and northing 0 without the southern offset.
    QTest::newRow("equator") << QGeoCoordinate(0.0, 0.0) << QStringLiteral("31N E 166021 N 0");
    // Polar points have no zone number: "UPS" and a hemisphere letter take the place of zone and
    // band. The first N is that hemisphere, the second labels the northing.
    QTest::newRow("north polar") << QGeoCoordinate(85.0, 0.0) << QStringLiteral("UPS N E 2000000 N 1444543");
    QTest::newRow("latitude 91") << unchecked(91.0, 0.0) << QString();
    // UTM text is empty for NaN as well as for latitude 91, whereas the MGRS conversion answers
    // NaN with its INVALID text.
    QTest::newRow("NaN") << QGeoCoordinate() << QString();
}

void tst_KVXGeoHelper::convertGeoToUTM()
{
    QFETCH(QGeoCoordinate, coord);
    QTEST(KVXGeoHelper::instance()->convertGeoToUTM(coord), "text");
}

void tst_KVXGeoHelper::convertGeoToMGRS_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("text");
    QTest::newRow("Baghdad") << QGeoCoordinate(33.3, 44.4) << QStringLiteral("38SMB 44140 84706");
    QTest::newRow("latitude 91") << unchecked(91.0, 0.0) << QString();
    QTest::newRow("NaN") << QGeoCoordinate() << QStringLiteral("INVALID  ");
}

void tst_KVXGeoHelper::convertGeoToMGRS()
{
    QFETCH(QGeoCoordinate, coord);
    QTEST(KVXGeoHelper::instance()->convertGeoToMGRS(coord), "text");
}

// Returns null when the source does not load, after logging the component's errors so that the
// caller's failed QVERIFY can be explained. The caller owns the object and must destroy it before
// the engine.
QObject* tst_KVXGeoHelper::_create(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    QObject* obj = component.create();
    if (!obj) {
        qWarning() << component.errorString();
    }
    return obj;
}

void tst_KVXGeoHelper::qmlSingletonSharedByEngines()
{
    const QByteArray qml("import QtQml\nimport QtPositioning\nimport KVX.Geo 1.0\nQtObject {\n"
                         "  property var helper: KVXGeoHelper\n"
                         "  property string utm: KVXGeoHelper.convertGeoToUTM(QtPositioning.coordinate(33.3, 44.4))\n"
                         "  property string mgrs: KVXGeoHelper.convertGeoToMGRS(QtPositioning.coordinate(33.3, 44.4))\n"
                         "  property string refused: KVXGeoHelper.convertGeoToUTM(QtPositioning.coordinate())\n"
                         "}\n");
    // Points to the helper, not to the QML object that exposes it, so it can still be compared
    // after that object is deleted.
    QObject* first = nullptr;
    {
        // The engine is declared before the scoped pointer, so the object is destroyed first. The
        // closing brace then ends the engine, which must not take the helper with it.
        QQmlEngine engine;
        QScopedPointer<QObject> obj(_create(engine, qml));
        QVERIFY(obj);
        QCOMPARE(obj->property("utm").toString(), QStringLiteral("38S E 444141 N 3684706"));
        QCOMPARE(obj->property("mgrs").toString(), QStringLiteral("38SMB 44140 84706"));
        QCOMPARE(obj->property("refused").toString(), QString());
        first = obj->property("helper").value<QObject*>();
        // QML must receive the C++ instance itself, not an object the engine created.
        QCOMPARE(first, KVXGeoHelper::instance());
    }

    // The first engine is gone; the helper survived it and serves the next one.
    QQmlEngine engine;
    QScopedPointer<QObject> obj(_create(engine, qml));
    QVERIFY(obj);
    QCOMPARE(obj->property("helper").value<QObject*>(), first);
    // Calling a method shows that the helper still works after the first engine's end; an equal
    // address alone would not.
    QCOMPARE(
        KVXGeoHelper::instance()->convertGeoToMGRS(QGeoCoordinate(33.3, 44.4)), QStringLiteral("38SMB 44140 84706"));
}

QTEST_MAIN(tst_KVXGeoHelper)
#include "tst_KVXGeoHelper.moc"
