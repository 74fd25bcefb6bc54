// The position editor made by a real QML engine: the three notations filled from a coordinate, the
// coordinate taken back from each of them, texts and values that cannot be converted, and the active
// vehicle's position (a scripted vehicle over UDP).

#include "Fact.h"
#include "QmlSupportTestFixture.h"

#include <QtTest/QtTest>

// Works on one controller made by the QML engine for each test. initValues() fills the fields from
// the coordinate, and the setFrom functions go the other way, taking a new coordinate from one
// group of fields or from the vehicle. A spy on coordinateChanged tells an accepted change from a
// refused one.
class tst_EditPositionDialogController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initValues_data();
    void initValues();
    void beyondUtmLeavesUtmFields();
    void badMgrsResetsFields();
    void roundTrips_data();
    void roundTrips();
    void setFromGeoAlwaysEmits();
    void sameCoordinateOnce();
    void fromVehicle();

private:
    // The object stays owned by _object. The result is null if the QML type is not the expected
    // class.
    EditPositionDialogController* _controller() const
    {
        return qobject_cast<EditPositionDialogController*>(_object.get());
    }

    // Declared so that implicit destruction also removes the object before its engine and the
    // engine before the backend.
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _object;
};

void tst_EditPositionDialogController::initTestCase()
{
    QmlSupportTest::initProcess(QStringLiteral("TalvenkoEditPositionTest"));
}

void tst_EditPositionDialogController::init()
{
    _backend = std::make_unique<VehicleTestBackend>();
    _engine = std::make_unique<QQmlEngine>();
    QString errors;
    _object = QmlSupportTest::create(*_engine, "import Korvane.Controllers\nEditPositionDialogController { }", errors);
    QVERIFY2(_object, qPrintable(errors));
}

// The object has to go before the engine that made it. The vehicle count is compared without
// waiting, so a test that connects a vehicle must have let go of its links by the time the backend
// is gone.
void tst_EditPositionDialogController::cleanup()
{
    _object.reset();
    _engine.reset();
    _backend.reset();
    QCOMPARE(MultiVehicleManager::instance()->vehicleCount(), 0);
}

// The zone follows from the longitude in steps of six degrees: 8.5456 + 180 = 188.5456, divided by
// 6 is 31.4, which falls into zone 32. Hemisphere 0 is north and 1 is south, and the equator
// itself counts as north, with band letter N.
void tst_EditPositionDialogController::initValues_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("hemisphere");
    QTest::addColumn<QString>("mgrsStart");
    QTest::newRow("zurich") << 47.3977 << 8.5456 << 32 << 0 << "32T";
    QTest::newRow("sydney") << -33.8688 << 151.2093 << 56 << 1 << "56H";
    QTest::newRow("equator") << 0.0 << 0.0 << 31 << 0 << "31N";
}

void tst_EditPositionDialogController::initValues()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zone);
    QFETCH(int, hemisphere);
    QFETCH(QString, mgrsStart);
    EditPositionDialogController* controller = _controller();
    controller->setCoordinate(QGeoCoordinate(latitude, longitude, 10));
    controller->initValues();
    QCOMPARE(controller->latitude()->rawValue().toDouble(), latitude);
    QCOMPARE(controller->longitude()->rawValue().toDouble(), longitude);
    QCOMPARE(controller->zone()->rawValue().toInt(), zone);
    QCOMPARE(controller->hemisphere()->rawValue().toInt(), hemisphere);
    // A coarse check that the field was filled in metres. The smallest easting among the rows is
    // that of 0, 0, about 166 km, as it lies three degrees west of its zone's central meridian.
    QVERIFY(controller->easting()->rawValue().toDouble() > 100000);
    // Compares zone and band only; the square and digits after them are covered by the round trip.
    QVERIFY2(controller->mgrs()->rawValue().toString().startsWith(mgrsStart),
        qPrintable(controller->mgrs()->rawValue().toString()));
    // The metadata came from the shared file.
    QCOMPARE(controller->latitude()->shortDescription(), QStringLiteral("Latitude of item position"));
    QCOMPARE(controller->hemisphere()->enumStrings(), QStringList({ "North", "South" }));
}

// UTM ends at 84 degrees north, so 86 has no zone. The latitude field must follow the coordinate,
// while the UTM fields keep what the first initValues() put there.
void tst_EditPositionDialogController::beyondUtmLeavesUtmFields()
{
    EditPositionDialogController* controller = _controller();
    controller->setCoordinate(QGeoCoordinate(47.3977, 8.5456));
    controller->initValues();
    // Copied before the second initValues(), as the Fact itself may be rewritten by it.
    const QVariant easting = controller->easting()->rawValue();
    controller->setCoordinate(QGeoCoordinate(86, 8.5456));
    controller->initValues();
    QCOMPARE(controller->latitude()->rawValue().toDouble(), 86.0);
    QCOMPARE(controller->zone()->rawValue().toInt(), 32);
    QCOMPARE(controller->hemisphere()->rawValue().toInt(), 0);
    QCOMPARE(controller->easting()->rawValue(), easting);
}

// A text or zone that cannot be converted changes nothing: no signal, the same coordinate, and the
// edited field goes back to the value that belongs to that coordinate.
void tst_EditPositionDialogController::badMgrsResetsFields()
{
    EditPositionDialogController* controller = _controller();
    const QGeoCoordinate coordinate(47.3977, 8.5456, 12);
    controller->setCoordinate(coordinate);
    controller->initValues();
    const QString mgrs = controller->mgrs()->rawValue().toString();
    QSignalSpy spy(controller, &EditPositionDialogController::coordinateChanged);
    controller->mgrs()->setRawValue(QStringLiteral("plain words"));
    controller->setFromMGRS();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(controller->coordinate(), coordinate);
    QCOMPARE(controller->mgrs()->rawValue().toString(), mgrs);

    // UTM zones run from 1 to 60, so 0 is refused and 32 has to return.
    controller->zone()->setRawValue(0);
    controller->setFromUTM();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(controller->zone()->rawValue().toInt(), 32);
}

void tst_EditPositionDialogController::roundTrips_data()
{
    QTest::addColumn<QString>("notation");
    QTest::newRow("utm") << "utm";
    QTest::newRow("mgrs") << "mgrs";
}

void tst_EditPositionDialogController::roundTrips()
{
    QFETCH(QString, notation);
    EditPositionDialogController* controller = _controller();
    controller->setCoordinate(QGeoCoordinate(-33.8688, 151.2093, 40));
    controller->initValues();
    // Moves the coordinate away without calling initValues(), so the fields still describe the
    // first position. Without this step the test would pass even if the conversion did nothing.
    controller->setCoordinate(QGeoCoordinate(1, 1, 40));
    QSignalSpy spy(controller, &EditPositionDialogController::coordinateChanged);
    if (notation == QLatin1String("utm")) {
        controller->setFromUTM();
    } else {
        controller->setFromMGRS();
    }
    // The distance check below allows 1 m because the centre of a 1 m square can lie up to about
    // 0.71 m from the original point.
    QCOMPARE(spy.count(), 1);
    // MGRS at 1 m gives the centre of the square.
    QVERIFY(controller->coordinate().distanceTo(QGeoCoordinate(-33.8688, 151.2093)) < 1.0);
    // Neither notation carries a height, so the 40 has to come from the coordinate held before the
    // conversion.
    QCOMPARE(controller->coordinate().altitude(), 40.0);
}

void tst_EditPositionDialogController::setFromGeoAlwaysEmits()
{
    EditPositionDialogController* controller = _controller();
    controller->setCoordinate(QGeoCoordinate(10, 20, 30));
    controller->initValues();
    QSignalSpy spy(controller, &EditPositionDialogController::coordinateChanged);
    // Nothing was edited since initValues(), and still the signal is expected. After the latitude
    // edit the second call must keep longitude 20 and altitude 30.
    controller->setFromGeo();
    QCOMPARE(spy.count(), 1);
    controller->latitude()->setRawValue(11);
    controller->setFromGeo();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(controller->coordinate(), QGeoCoordinate(11, 20, 30));
}

void tst_EditPositionDialogController::sameCoordinateOnce()
{
    EditPositionDialogController* controller = _controller();
    QSignalSpy spy(controller, &EditPositionDialogController::coordinateChanged);
    // Goes through Qt's property system, as a QML binding does. Writing an equal value the second
    // time must stay silent, unlike setFromGeo().
    controller->setProperty("coordinate", QVariant::fromValue(QGeoCoordinate(5, 6)));
    controller->setProperty("coordinate", QVariant::fromValue(QGeoCoordinate(5, 6)));
    QCOMPARE(spy.count(), 1);
}

// Goes through three states in turn: no vehicle, a vehicle without a position, and one with a
// position. Only the last may change the coordinate.
void tst_EditPositionDialogController::fromVehicle()
{
    EditPositionDialogController* controller = _controller();
    controller->setCoordinate(QGeoCoordinate(5, 6));
    QSignalSpy spy(controller, &EditPositionDialogController::coordinateChanged);
    controller->setFromVehicle();
    QCOMPARE(spy.count(), 0);

    // Locals, so both are gone before cleanup() counts the vehicles; the links, declared later,
    // are destroyed first.
    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* vehicle = QmlSupportTest::connectVehicle(testVehicle, links);
    QVERIFY(vehicle);
    // No fix yet: the item keeps its position.
    QVERIFY(!vehicle->coordinate().isValid());
    controller->setFromVehicle();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(controller->coordinate(), QGeoCoordinate(5, 6));
    // Sets the position directly on the vehicle, so the test needs no position message from the
    // link. The altitude of 500 must be taken over too.
    vehicle->setCoordinate(QGeoCoordinate(47.1, 8.2, 500));
    controller->setFromVehicle();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(controller->coordinate(), QGeoCoordinate(47.1, 8.2, 500));
}

QTEST_MAIN(tst_EditPositionDialogController)
#include "tst_EditPositionDialogController.moc"
