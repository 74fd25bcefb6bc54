// The Fly view and tool bar show a vehicle's own telemetry as it reports it, against scripted PX4
// vehicles over UDP: the battery indicator in battery id order and each battery in its own colour,
// the flown trail on the map from arming to the next arming, and the flight modes that the vehicle
// lists itself (standard modes) in the flight-mode drop-down, chosen there by click.

#include "FlyViewSettings.h"
#include "FlyViewTestSupport.h"
#include "StandardModes.h"
#include "TestVehicleStandardModes.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/battery_status.h"
#include "msgs/set_mode.h"

#include <QtGui/QColor>
#include <QtPositioning/QGeoCoordinate>

using FlyViewTest::VehicleConnection;

// Drives one booted main window with a scripted vehicle that each test connects anew, then
// compares what the QML items show with what the vehicle sent. Readings go from the vehicle's
// MAVLink messages over the link into Vehicle and on to the items; clicks take the opposite way.
// The tests share the window, so init returns it to the Fly view and cleanup closes popups, drops
// the link and waits until no vehicle is left. sendBattery and sendArmed use _connection
// unchecked, so a test has to create it first.
class tst_FlyViewTelemetry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void batteriesInIdOrder();
    void eachBatteryInItsOwnColour();
    void trailFromArmingToArming();
    void vehicleModesInTheModeMenu();

private:
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    QQuickItem* item(const QString& name) const { return FlyViewTest::findItem(_app.window, name); }
    QQuickItem* labelWithText(const QString& text) const;
    void click(QQuickItem* target) const;
    void sendBattery(uint8_t id, int8_t percent, uint8_t chargeState = 1);
    QColor paletteColor(const char* name) const;
    void sendArmed(bool armed);
    QVariantList trail() const;

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_FlyViewTelemetry::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
}

void tst_FlyViewTelemetry::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_FlyViewTelemetry::init()
{
    failOnUnexpectedWarnings();
    _app.window->setProperty("_currentView", QStringLiteral("fly"));
}

void tst_FlyViewTelemetry::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

// Gives null when no visible item has exactly this text. isVisible also takes the parents into
// account, so a label inside something hidden does not match; callers retry until the popup has
// built its labels.
QQuickItem* tst_FlyViewTelemetry::labelWithText(const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        auto* const shown = qobject_cast<QQuickItem*>(object);
        return shown && shown->isVisible() && object->property("text").toString() == text;
    }));
}

// Clicks the window at the item's centre, so whatever lies on top there receives it; callers
// settle the layout first. A null target fails the test, but QVERIFY returns from this helper and
// not from its caller.
void tst_FlyViewTelemetry::click(QQuickItem* target) const
{
    QVERIFY(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Packs a BATTERY_STATUS whose id, percentage and charge state vary. The arguments are positional,
// in the order of the message's fields: 2500 is 25 degrees in hundredths, the current 100 is 1 A
// in hundredths, and -1 says that the energy used is not estimated.
void tst_FlyViewTelemetry::sendBattery(uint8_t id, int8_t percent, uint8_t chargeState)
{
    uint16_t cells[10];
    // UINT16_MAX marks a cell as absent, so the first entry alone carries 15800 mV, the voltage of
    // the whole pack.
    std::fill(std::begin(cells), std::end(cells), uint16_t(UINT16_MAX));
    cells[0] = 15800;
    const uint16_t cellsExtended[4] = {};
    _connection->vehicle.send(mavlink_pack_battery_status, id, uint8_t(0), uint8_t(0), int16_t(2500),
        static_cast<const uint16_t*>(cells), int16_t(100), int32_t(0), int32_t(-1), percent, int32_t(0), chargeState,
        cellsExtended, uint8_t(0), uint32_t(0));
}

// Matches the start of the class name, because QML can append a suffix of its own. Without a
// palette or a property of that name the colour is invalid, which the caller has to check.
QColor tst_FlyViewTelemetry::paletteColor(const char* name) const
{
    QObject* const palette = FlyViewTest::findIf(_app.window,
        [](QObject* object) { return QByteArray(object->metaObject()->className()).startsWith("KVXPalette"); });
    return palette ? palette->property(name).value<QColor>() : QColor();
}

void tst_FlyViewTelemetry::sendArmed(bool armed)
{
    TestVehicle& vehicle = _connection->vehicle;
    const uint8_t armedFlag = 128; // MAV_MODE_FLAG_SAFETY_ARMED
    // Changes the armed bit alone and keeps the other mode bits and the custom mode, so the flight
    // mode stays as it was. A base mode of 1 becomes 129 when arming and 1 again when disarming.
    vehicle.setMode(
        uint8_t(armed ? vehicle.baseMode() | armedFlag : vehicle.baseMode() & ~armedFlag), vehicle.customMode());
    vehicle.sendHeartbeat();
}

// A missing polyline and a trail without points both give an empty list, so the trail test first
// checks that the item exists.
QVariantList tst_FlyViewTelemetry::trail() const
{
    QObject* const polyline = find(QStringLiteral("flyViewTrail"));
    return polyline ? polyline->property("path").toList() : QVariantList();
}

void tst_FlyViewTelemetry::batteriesInIdOrder()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Batteries link"));
    QVERIFY(vehicle);
    // Battery 10 reports first, then battery 2: their names sort as text the other way round.
    sendBattery(10, 40);
    sendBattery(2, 90);
    QTRY_VERIFY(vehicle->factGroupNames().contains(QStringLiteral("battery2")));
    QQuickItem* const indicator = item(QStringLiteral("batteryIndicator"));
    QVERIFY(indicator);
    // Id order puts battery 2 with 90 before battery 10 with 40; order by name or by arrival would
    // put the 40 first.
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("90%  40%"));

    FlyViewTest::settle(_app.window);
    click(indicator);
    QTRY_VERIFY(find(QStringLiteral("batteryPopup"))->property("opened").toBool());
    QQuickItem* second = nullptr;
    QQuickItem* tenth = nullptr;
    QTRY_VERIFY(
        (second = labelWithText(QStringLiteral("Battery 2"))) && (tenth = labelWithText(QStringLiteral("Battery 10"))));
    FlyViewTest::settle(_app.window);
    QVERIFY2(
        second->mapToScene(QPointF()).y() < tenth->mapToScene(QPointF()).y(), "battery 2 is listed after battery 10");
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("batteries-id-order")));
}

void tst_FlyViewTelemetry::eachBatteryInItsOwnColour()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Battery colours link"));
    QVERIFY(vehicle);
    // A full first battery and a critical second one (MAV_BATTERY_CHARGE_STATE_CRITICAL).
    sendBattery(1, 90);
    sendBattery(2, 40, 3);
    QQuickItem* const indicator = item(QStringLiteral("batteryIndicator"));
    QVERIFY(indicator);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("90%  40%"));
    const QColor green = paletteColor("colorGreen");
    const QColor red = paletteColor("colorRed");
    // Without a palette both colours would be invalid and equal, and the colour checks below would
    // prove nothing.
    QVERIFY(green.isValid() && red.isValid() && green != red);
    QCOMPARE(indicator->property("iconColor").value<QColor>(), red);
    auto* const face = indicator->findChild<QQuickItem*>(QStringLiteral("indicatorText"));
    QVERIFY(face);
    const QString shown = face->property("text").toString();
    QVERIFY2(shown.contains(QStringLiteral("<font color=\"%1\">90%</font>").arg(green.name()))
            && shown.contains(QStringLiteral("<font color=\"%1\">40%</font>").arg(red.name())),
        qPrintable(shown));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("batteries-own-colours")));
}

void tst_FlyViewTelemetry::trailFromArmingToArming()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Trail link"));
    QVERIFY(vehicle);
    QVERIFY(find(QStringLiteral("flyViewTrail")));
    const QGeoCoordinate start(47.3977, 8.5456);
    _connection->fly(start.latitude(), start.longitude());
    QTRY_VERIFY(vehicle->armed());
    QTRY_COMPARE(trail().count(), 1);

    // North in 10 m steps: one segment, whose end follows the vehicle.
    QGeoCoordinate position = start;
    // Each position is awaited before the next goes out, so the steps are handled one by one. The
    // direction stays the same, so the path keeps two points while its end moves to 10, 20 and 30
    // m from the start.
    for (int step = 0; step < 3; step++) {
        position = position.atDistanceAndAzimuth(10, 0);
        _connection->sendPosition(position.latitude(), position.longitude(), 30);
        QTRY_VERIFY(trail().count() == 2 && trail().last().value<QGeoCoordinate>().distanceTo(position) < 0.05);
    }
    // A metre further is not a step; a turn east starts a segment.
    _connection->sendPosition(position.atDistanceAndAzimuth(1, 0).latitude(), position.longitude(), 30);
    const QGeoCoordinate east = position.atDistanceAndAzimuth(10, 90);
    _connection->sendPosition(east.latitude(), east.longitude(), 30);
    QTRY_COMPARE(trail().count(), 3);
    // The corner has to be the last 10 m step. Had the extra metre been taken into the trail, the
    // corner would lie about 1 m north and miss this 5 cm limit.
    QVERIFY(trail().at(1).value<QGeoCoordinate>().distanceTo(position) < 0.05);
    QVERIFY(trail().last().value<QGeoCoordinate>().distanceTo(east) < 0.05);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("trail")));

    // Disarmed, the trail stays on the map; armed again it starts afresh.
    sendArmed(false);
    QTRY_VERIFY(!vehicle->armed());
    _connection->sendPosition(start.latitude(), start.longitude(), 30);
    FlyViewTest::settle(_app.window);
    // The count should not change here, so a retrying compare would pass at once; the settle above
    // gives the position time to arrive.
    QCOMPARE(trail().count(), 3);
    sendArmed(true);
    QTRY_VERIFY(vehicle->armed());
    QTRY_COMPARE(trail().count(), 0);
    _connection->sendPosition(east.latitude(), east.longitude(), 30);
    QTRY_COMPARE(trail().count(), 1);
    QVERIFY(trail().first().value<QGeoCoordinate>().distanceTo(east) < 0.05);
}

void tst_FlyViewTelemetry::vehicleModesInTheModeMenu()
{
    _connection = std::make_unique<VehicleConnection>();
    // PX4's mission mode, a descent that is standard mode 7 (Land) and a mode of the vehicle's own
    // that PX4's table does not know.
    const uint32_t inspectMode = 0x17000000;
    TestVehicleStandardModes modes(_connection->vehicle);
    // Each entry holds the standard mode number, the custom mode and the vehicle's own name; 0
    // stands for a mode that is not standard. PX4 keeps the main mode in bits 16 to 23 and the sub
    // mode above them, so 0x06040000 is main mode 4, sub mode 6.
    modes.setModes({ { 6, 0x04040000, QStringLiteral("Auto") }, { 7, 0x06040000, QStringLiteral("Descend") },
        { 0, inspectMode, QStringLiteral("Inspect Tower") } });
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Modes link"));
    QVERIFY(vehicle);
    // The fixture leaves out the bring-up; its standard-modes step asks so.
    auto* const standardModes = vehicle->service<StandardModes>();
    QVERIFY(standardModes);
    QSignalSpy completed(standardModes, &StandardModes::requestCompleted);
    standardModes->request();
    QVERIFY(completed.wait(5000));
    QCOMPARE(modes.requestedIndices(), QList<int>({ 1, 2, 3 }));

    QQuickItem* const indicator = item(QStringLiteral("flightModeIndicator"));
    QVERIFY(indicator);
    QTRY_VERIFY(indicator->isVisible());
    FlyViewTest::settle(_app.window);
    click(indicator);
    QTRY_VERIFY(find(QStringLiteral("flightModePopup"))->property("opened").toBool());
    QTRY_VERIFY(item(QStringLiteral("flightMode_Inspect Tower")));
    // The mode that the vehicle calls Auto appears as Mission. The wait for Inspect Tower comes
    // first, because the absence of Land and Descend means little until the vehicle's list has
    // reached the menu.
    QVERIFY(item(QStringLiteral("flightMode_Mission")));
    QVERIFY(!item(QStringLiteral("flightMode_Land")));
    QVERIFY(!item(QStringLiteral("flightMode_Descend")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("vehicle-modes-menu")));

    // Drops earlier messages, so that a SET_MODE found below comes from the click.
    _connection->vehicle.clearReceived();
    QQuickItem* const inspect = item(QStringLiteral("flightMode_Inspect Tower"));
    QTRY_VERIFY(inspect->isVisible() && inspect->isEnabled());
    FlyViewTest::settle(_app.window);
    click(inspect);
    QTRY_VERIFY(_connection->vehicle.receivedCount(MAVLINK_MSG_ID_SET_MODE) >= 1);
    mavlink_set_mode_t setMode {};
    mavlink_decode_set_mode(&_connection->vehicle.receivedOf(MAVLINK_MSG_ID_SET_MODE).first().message, &setMode);
    QCOMPARE(setMode.custom_mode, inspectMode);
    // The vehicle takes it, and the tool bar names it.
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("Inspect Tower"));
}

QTEST_APPLESS_MAIN(tst_FlyViewTelemetry)
#include "tst_FlyViewTelemetry.moc"
