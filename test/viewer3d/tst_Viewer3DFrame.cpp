/*
 * Checks the local frame of the 3D view: metres east, north and up from a reference position. The
 * first tests feed pairs of positions to the conversion and to the coordinate type built around
 * it. The others call the backend's handlers directly, without a vehicle or a file, and follow
 * where the reference comes from. It is taken from the first usable vehicle position and then
 * kept, unless a map file supplies one, which holds until that file is withdrawn.
 */
#include "GeoCoordinateType.h"
#include "Viewer3DQmlBackend.h"
#include "Viewer3DUtils.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

class tst_Viewer3DFrame : public QObject
{
    Q_OBJECT

private slots:
    void enu_data();
    void enu();
    void farPointsKeepPrecision();
    void localCoordinate();
    void vehicleReference_data();
    void vehicleReference();
    void fileReferenceWinsUntilANewFile();
};

void tst_Viewer3DFrame::enu_data()
{
    QTest::addColumn<QGeoCoordinate>("reference");
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::addColumn<QVector3D>("expected");
    QTest::addColumn<float>("tolerance");
    // One degree at the equator is 6378137 m × π / 180 = 111319 m, so 0.001 degree gives 111.319
    // m.
    QTest::newRow("equator") << QGeoCoordinate(0, 0, 0) << QGeoCoordinate(0, 0.001, 0) << QVector3D(111.319f, 0, 0)
                             << 0.001f;
    // Meridians draw together towards the poles: at 47 degrees the same 0.001 degree of longitude
    // is shorter by about cos 47 = 0.68, hence 76 m.
    QTest::newRow("47 N east") << QGeoCoordinate(47, 8, 0) << QGeoCoordinate(47, 8.001, 0) << QVector3D(76.07f, 0, 0)
                               << 0.3f;
    QTest::newRow("47 N north") << QGeoCoordinate(47, 8, 0) << QGeoCoordinate(47.001, 8, 0)
                                << QVector3D(0, 111.2f, 0) << 0.3f;
    QTest::newRow("up") << QGeoCoordinate(47, 8, 0) << QGeoCoordinate(47, 8, 100) << QVector3D(0, 0, 100) << 0.001f;
    // Equal positions must cancel out exactly. The tolerance of 0 works because the comparison in
    // the test also accepts equality.
    QTest::newRow("same point") << QGeoCoordinate(-33.9, 151.2, 20) << QGeoCoordinate(-33.9, 151.2, 20)
                                << QVector3D(0, 0, 0) << 0.0f;
}

void tst_Viewer3DFrame::enu()
{
    QFETCH(QGeoCoordinate, reference);
    QFETCH(QGeoCoordinate, point);
    QFETCH(QVector3D, expected);
    QFETCH(float, tolerance);
    const QVector3D enu = convertGpsToEnu(point, reference);
    for (int axis = 0; axis < 3; axis++) {
        QVERIFY2(std::abs(enu[axis] - expected[axis]) <= tolerance,
            qPrintable(QStringLiteral("axis %1: %2").arg(axis).arg(enu[axis], 0, 'f', 4)));
    }
}

// Earth-centred coordinates are millions of metres: in single precision a point 5 km away would be
// off by decimetres.
void tst_Viewer3DFrame::farPointsKeepPrecision()
{
    const QGeoCoordinate reference(47, 8, 0);
    // The point lies 0.045 degree, about 5 km, north of the reference, and the step is 0.00001
    // degree of longitude, about 0.76 m. Between 4.2 and 8.4 million, neighbouring floats are 0.5
    // apart, so the subtraction of earth-centred values has to happen in double precision to meet
    // the 1 cm asked for below.
    const QVector3D step = convertGpsToEnu(QGeoCoordinate(47.045, 8.00001, 0), reference)
        - convertGpsToEnu(QGeoCoordinate(47.045, 8, 0), reference);
    QVERIFY2(std::abs(step.x() - 0.7579f) < 0.01f, qPrintable(QString::number(step.x(), 'f', 4)));
    QVERIFY(std::abs(step.y()) < 0.01f);
}

void tst_Viewer3DFrame::localCoordinate()
{
    GeoCoordinateType point;
    QSignalSpy coordinateChanged(&point, &GeoCoordinateType::coordinateChanged);
    QSignalSpy localChanged(&point, &GeoCoordinateType::localCoordinateChanged);
    point.setGpsRef(QGeoCoordinate(47, 8, 0));
    point.setCoordinate(QGeoCoordinate(47, 8.001, 35));
    // The same value again must stay silent, so the count below is 1 and not 2.
    point.setCoordinate(QGeoCoordinate(47, 8.001, 35));
    QCOMPARE(coordinateChanged.count(), 1);
    QVERIFY(std::abs(point.localCoordinate().x() - 76.07f) < 0.3f);
    // z is the altitude itself, not the up component.
    QCOMPARE(point.localCoordinate().z(), 35.0f);
    const int changes = int(localChanged.count());
    // Moving the reference onto the point's longitude must recompute the local position: one more
    // signal, and x falls from about 76 m to 0.
    point.setGpsRef(QGeoCoordinate(47, 8.001, 0));
    QCOMPARE(int(localChanged.count()), changes + 1);
    QVERIFY(std::abs(point.localCoordinate().x()) < 0.01f);
}

void tst_Viewer3DFrame::vehicleReference_data()
{
    QTest::addColumn<QGeoCoordinate>("position");
    QTest::addColumn<bool>("taken");
    QTest::newRow("usable") << QGeoCoordinate(47.3, 8.5, 420) << true;
    // A coordinate of exactly 0 is treated as not yet known, although 0 is a valid latitude and
    // longitude for QGeoCoordinate.
    QTest::newRow("latitude 0") << QGeoCoordinate(0, 8.5, 420) << false;
    QTest::newRow("longitude 0") << QGeoCoordinate(47.3, 0, 420) << false;
    QTest::newRow("invalid") << QGeoCoordinate() << false;
}

void tst_Viewer3DFrame::vehicleReference()
{
    QFETCH(QGeoCoordinate, position);
    QFETCH(bool, taken);
    Viewer3DQmlBackend backend;
    QSignalSpy changed(&backend, &Viewer3DQmlBackend::gpsRefChanged);
    backend._activeVehicleCoordinateChanged(position);
    QCOMPARE(changed.count(), taken ? 1 : 0);
    if (taken) {
        // The altitude of 420 is dropped: the reference lies at height 0, and QGeoCoordinate
        // compares altitudes too.
        QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.3, 8.5, 0));
        QCOMPARE(backend.refSource(), Viewer3DQmlBackend::RefFromVehicle);
        // Taken once, then kept.
        backend._activeVehicleCoordinateChanged(QGeoCoordinate(47.4, 8.6, 0));
        QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.3, 8.5, 0));
        // No vehicle: the source goes, the value stays.
        backend._activeVehicleChangedEvent(nullptr);
        QCOMPARE(backend.refSource(), Viewer3DQmlBackend::RefNone);
        QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.3, 8.5, 0));
    } else {
        QVERIFY(!backend.gpsRef().isValid());
    }
}

void tst_Viewer3DFrame::fileReferenceWinsUntilANewFile()
{
    Viewer3DQmlBackend backend;
    QSignalSpy changed(&backend, &Viewer3DQmlBackend::gpsRefChanged);
    backend._gpsRefChangedEvent(QGeoCoordinate(47.1, 8.2, 0), true);
    QCOMPARE(backend.refSource(), Viewer3DQmlBackend::RefFromOsmFile);
    backend._activeVehicleCoordinateChanged(QGeoCoordinate(47.3, 8.5, 0));
    QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.1, 8.2, 0));
    // A new file: the source is 0 again and the next vehicle position is taken.
    backend._gpsRefChangedEvent(QGeoCoordinate(0, 0, 0), false);
    QCOMPARE(backend.refSource(), Viewer3DQmlBackend::RefNone);
    QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.1, 8.2, 0));
    backend._activeVehicleCoordinateChanged(QGeoCoordinate(47.3, 8.5, 0));
    QCOMPARE(backend.gpsRef(), QGeoCoordinate(47.3, 8.5, 0));
    // One change from the file and one from the vehicle. The position refused in between and the
    // reset raise no signal.
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(tst_Viewer3DFrame)
#include "tst_Viewer3DFrame.moc"
