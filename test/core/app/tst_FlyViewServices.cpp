// The fly view and tool bar show what the vehicle's services know, against scripted PX4 vehicles
// over UDP and an SBS-1 feed from a TCP server on 127.0.0.1: air traffic on the map (and gone when
// silent), the Remote ID indicator's colour and its emergency button, the obstacle ring and the
// collision prevention switch, the terrain download progress, the operator's own actions, the GPS
// face with the RTK mark, where the map goes when a vehicle comes, one dialog per failed go-to, the
// vehicle list's rows, and pictures of all of it at two window sizes.

#include "ADSBVehicle.h"
#include "ADSBVehicleManager.h"
#include "ADSBVehicleManagerSettings.h"
#include "FlyViewSettings.h"
#include "FlyViewTestSupport.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "KVXAppServices.h"
#include "KVXDeviceInfo.h"
#include "MavlinkActionsSettings.h"
#include "ParameterManager.h"
#include "RemoteIDManager.h"
#include "RemoteIDSettings.h"
#include "TestVehicleParameters.h"
#include "VehicleCommandQueue.h"
#include "VehicleLinkManager.h"
#include "VehicleObjectAvoidance.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/adsb_vehicle.h"
#include "msgs/gps2_raw.h"
#include "msgs/gps_raw_int.h"
#include "msgs/obstacle_distance.h"
#include "msgs/open_drone_id_arm_status.h"
#include "msgs/open_drone_id_self_id.h"
#include "msgs/open_drone_id_system.h"
#include "msgs/param_set.h"
#include "msgs/statustext.h"
#include "msgs/sys_status.h"
#include "msgs/terrain_report.h"

#include <QtGui/QFontMetricsF>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using FlyViewTest::VehicleConnection;

namespace {

// One SBS-1 line of the transmission type with the fields given (by index), the others empty.
QByteArray sbsLine(int type, const QString& icao, const QMap<int, QString>& fields)
{
    // An SBS-1 line has 22 comma separated fields, counted here from 0. Starting with 22 empty
    // strings keeps the commas of unused fields: 22 parts join with 21 commas, so a callsign put
    // at index 10 still arrives at index 10.
    QStringList parts(22);
    parts[0] = QStringLiteral("MSG");
    parts[1] = QString::number(type);
    parts[2] = parts[3] = parts[5] = QStringLiteral("1");
    parts[4] = icao;
    // The caller's fields are written last and would overwrite the fixed ones at 0 to 5. Keys have
    // to lie between 0 and 21, because the list does not grow.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        parts[it.key()] = it.value();
    }
    // The line end belongs to the returned bytes, so that callers can write several lines to the
    // socket one after the other.
    return parts.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

// Whether object lies below ancestor, visually or by ownership.
bool inside(const QObject* ancestor, const QObject* object)
{
    // The walk starts at the object itself, so an object counts as inside itself. A null object or
    // a null ancestor gives false.
    while (object) {
        if (object == ancestor) {
            return true;
        }
        // For an item the visual parent goes before the QObject owner, because QML can show an
        // item below a different item than the one that owns it. An item without a visual parent,
        // such as a window's root item, and a plain QObject continue with their owner.
        const auto* const item = qobject_cast<const QQuickItem*>(object);
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return false;
}

// Whether the map shows the coordinate in its centre (within half a metre).
bool centredOn(QObject* map, const QGeoCoordinate& coordinate)
{
    // Altitude plays no part in distanceTo(). Callers pass valid coordinates, since distanceTo()
    // returns 0 when either side is invalid and the check would then hold for a map showing
    // anything.
    return map->property("center").value<QGeoCoordinate>().distanceTo(coordinate) < 0.5;
}

} // namespace

// Qt Test calls the private slots: initTestCase() once, then init() and cleanup() around each test
// and each data row. The application in _app is booted once and shared by the tests, while
// vehicles are made per test in _connection and _second and dropped by cleanup(). A setting or
// singleton value that a test changes therefore stays until cleanup() or the test itself puts it
// back.
class tst_FlyViewServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void adsbTrafficOnMap();
    void adsbTargetWithoutAltitude();
    void remoteIDIndicator_data();
    void remoteIDIndicator();
    void remoteIDEmergencyHeld();
    void remoteIDSettingsFromTheIndicator();
    void obstacleRingAndCollisionPrevention();
    void terrainDownloadProgress();
    void batteryOnlyInSysStatus();
    void mavlinkActionsFromFile();
    void gpsFaceWithRtkMark();
    void secondReceiverOnGpsPage();
    void unansweredGoToShownOnce_data();
    void unansweredGoToShownOnce();
    void vehicleListRowsWhole();
    void messagesShownOneAtATime();
    void criticalBannerLeavesDrawerReadable();
    void mapCentresOnActiveVehicle();
    void imageryProgressClearOfTelemetryBar();
    void screenshots();

private:
    // The result is null while nothing carries the name, for example a traffic target that has
    // gone. Tests poll with QTRY_VERIFY before they use an element that appears later. item()
    // gives the same lookup for elements that have to be visual items, with geometry to measure or
    // click.
    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    QQuickItem* item(const QString& name) const { return FlyViewTest::findItem(_app.window, name); }
    void click(QQuickItem* target) const;
    QObject* flyMap() const { return find(QStringLiteral("flyViewMap")); }
    // Opened dialogs whose text starts so.
    int openDialogs(const QString& start) const;
    // Status 0 means ready to arm, anything else a refusal. The error text is what the operator
    // gets to read, so it is given along with a refusal.
    void sendArmStatus(VehicleConnection& connection, uint8_t status, const char* error = "");
    void sendObstacles(VehicleConnection& connection);

    // Members are destroyed in reverse order, so connections and tile server go before the
    // application. cleanupTestCase() already takes the connections down in that order before it
    // shuts the application down.
    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
    // Used by the tests with two vehicles. It is built with the ID 2, which its row in the vehicle
    // list carries in its name: vehicleRow_2.
    std::unique_ptr<VehicleConnection> _second;
    // Holds the actions file of mavlinkActionsFromFile(). The directory is deleted with the test
    // object, so the file stays readable for as long as a setting may point to it.
    QTemporaryDir _dir;
};

void tst_FlyViewServices::initTestCase()
{
    // Set before the application boots, so that it holds from the first vehicle on. No test turns
    // it on again.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    // The layout tests measure at this window size, and screenshots() returns to it after its
    // larger picture. If booting fails here, Qt Test skips the tests, which would otherwise work
    // on a null window.
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
}

void tst_FlyViewServices::cleanupTestCase()
{
    // Connections have to be gone before the application shuts down. Normally cleanup() has
    // emptied both pointers already, and reset() on an empty pointer does nothing.
    _connection.reset();
    _second.reset();
    _app.shutDown();
}

void tst_FlyViewServices::init()
{
    failOnUnexpectedWarnings();
    // On the Fly view, whatever an earlier vehicle asked for.
    _app.window->setProperty("_currentView", QStringLiteral("fly"));
}

void tst_FlyViewServices::cleanup()
{
    // Qt Test runs cleanup() after a failed test too. That is why the switches tests turn on
    // midway are turned off here and not at the end of those tests, which a failed check would
    // never reach.
    FlyViewTest::closePopups(_app.window);
    SettingsManager::instance()->flyViewSettings()->showObstacleDistanceOverlay()->setRawValue(false);
    SettingsManager::instance()->flyViewSettings()->keepMapCenteredOnVehicle()->setRawValue(false);
    // gpsFaceWithRtkMark() and screenshots() set this value by hand, without a base station. It
    // belongs to the application's GPS manager and not to a vehicle, so it would otherwise still
    // be true in the next test.
    static_cast<GPSRTKFactGroup*>(GPSManager::instance()->gpsRtk()->gpsRtkFactGroup())->connected()->setRawValue(false);
    _second.reset();
    _connection.reset();
    // Waiting matters because the next test looks elements up by name. An indicator of the vehicle
    // that is just leaving could be taken for the new one's.
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

// Clicks the middle of the item through the window, so whatever lies on top at that point receives
// the event, as with a real mouse. The item has to be laid out and in its final place, which is
// why callers wait for visibility or call settle() first.
void tst_FlyViewServices::click(QQuickItem* target) const
{
    // A failed check returns from click() alone. The test is marked as failed, but the caller goes
    // on with its next line.
    QVERIFY(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Counts instead of answering yes or no, so that a test can tell one dialog from the same dialog
// shown twice. The text is matched by its start, which lets callers leave out a part that varies.
int tst_FlyViewServices::openDialogs(const QString& start) const
{
    int count = 0;
    for (QObject* object : _app.window->findChildren<QObject*>()) {
        // The class name is compared as a string, so no private Qt Quick header is needed, and
        // types derived from the popup match too. The "opened" property is false while the enter
        // or exit transition runs, so a dialog counts once it is fully open.
        if (object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("text").toString().startsWith(start)) {
            count++;
        }
    }
    return count;
}

void tst_FlyViewServices::sendArmStatus(VehicleConnection& connection, uint8_t status, const char* error)
{
    // The pack function is handed over with the message's own fields. The test vehicle fills in
    // the rest when it sends.
    connection.vehicle.send(mavlink_pack_open_drone_id_arm_status, status, error);
}

void tst_FlyViewServices::sendObstacles(VehicleConnection& connection)
{
    // 72 sectors of 5 degrees, a 20 m sensor: five sectors ahead hold an obstacle at 5 m, one at
    // 25 m is out of range, the rest see nothing.
    uint16_t distances[72];
    // 65535 is the message's value for a sector without a measurement. Distances are in
    // centimetres, so 500 below is 5 m and 2500 is 25 m.
    std::fill(std::begin(distances), std::end(distances), uint16_t(65535));
    for (int i = 0; i < 5; i++) {
        distances[i] = 500;
    }
    // Above the sensor's 2000 cm limit given below, so this sector must not be drawn.
    // obstacleRingAndCollisionPrevention() relies on it when it expects 5 sectors and not 6.
    distances[10] = 2500;
    // The order is sector width 5 degrees, nearest 20 cm, farthest 2000 cm, then the fractional
    // width and the angle offset. The fractional width of 0 leaves the whole number 5 in force,
    // and 72 sectors of 5 degrees make the full 360. Frame 12 is the vehicle's body frame, so
    // sector 0 points ahead.
    connection.vehicle.send(mavlink_pack_obstacle_distance, uint64_t(0), uint8_t(0), distances, uint8_t(5),
        uint16_t(20), uint16_t(2000), 0.0f, 0.0f, uint8_t(12));
}

void tst_FlyViewServices::adsbTrafficOnMap()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which avoids clashes with other programs or test
    // runs. The chosen number then goes into the settings below.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    ADSBVehicleManagerSettings* const settings = SettingsManager::instance()->adsbVehicleManagerSettings();
    settings->adsbServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    settings->adsbServerPort()->setRawValue(QString::number(server.serverPort()));
    // Switched on after address and port are in place, so that the connection goes to this test's
    // server and not to the address set before.
    settings->adsbServerConnectEnabled()->setRawValue(true);
    // If the connection has already been accepted, there is no new one to wait for and the wait
    // runs out. hasPendingConnections() covers that case.
    QVERIFY(server.waitForNewConnection(5000) || server.hasPendingConnections());
    // The socket is a child of the server, so it goes with it at the end of the test and needs no
    // deletion.
    QTcpSocket* const feed = server.nextPendingConnection();
    QVERIFY(feed);

    // One aircraft arrives in three pieces under the same ICAO address: type 3 brings altitude and
    // position, type 1 the callsign, type 4 the heading. The target has to gather them, so the
    // values from the later lines are polled for below.
    feed->write(sbsLine(3, QStringLiteral("ABC123"),
        { { 11, QStringLiteral("35000") }, { 14, QStringLiteral("47.40") }, { 15, QStringLiteral("8.55") },
            { 19, QStringLiteral("0") } }));
    // The blanks around the callsign are deliberate: the target has to show "TEST01" without them.
    feed->write(sbsLine(1, QStringLiteral("ABC123"), { { 10, QStringLiteral(" TEST01 ") } }));
    feed->write(sbsLine(4, QStringLiteral("ABC123"), { { 13, QStringLiteral("123.0") } }));
    feed->flush();

    QTRY_VERIFY(find(QStringLiteral("adsbTarget_ABC123")));
    QObject* const target = find(QStringLiteral("adsbTarget_ABC123"));
    QTRY_COMPARE(target->property("callsign").toString(), QStringLiteral("TEST01"));
    QTRY_COMPARE(target->property("heading").toDouble(), 123.0);
    const QGeoCoordinate coordinate = target->property("coordinate").value<QGeoCoordinate>();
    QCOMPARE(coordinate.latitude(), 47.40);
    QCOMPARE(coordinate.longitude(), 8.55);
    // The feed gives feet and the target holds metres: 35000 x 0.3048 = 10668. The label checked
    // below shows the same number on its second line.
    QCOMPARE(target->property("altitude").toDouble(), 35000 * 0.3048);
    QVERIFY(target->property("visible").toBool());
    const QString label = target->property("labelText").toString();
    QVERIFY2(label.startsWith(QLatin1String("TEST01\n10668")), qPrintable(label));

    // Silent for longer than a target lives: gone from the map.
    ADSBVehicleManager::instance()->setStaleTiming(50, 300);
    QTRY_VERIFY(!find(QStringLiteral("adsbTarget_ABC123")));

    // Off before the feed goes, which the manager would report.
    settings->adsbServerConnectEnabled()->setRawValue(false);
    // The manager is shared by the whole run. With the short lifetime left in place, the targets
    // of later tests would vanish while they are being looked at.
    ADSBVehicleManager::instance()->setStaleTiming(
        ADSBVehicleManager::staleCheckMsecs, ADSBVehicleManager::staleTimeoutMsecs);
    feed->close();
}

void tst_FlyViewServices::adsbTargetWithoutAltitude()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Traffic link"));
    QVERIFY(vehicle);
    _connection->fly();
    // These are the message's validity bits. The first target sends flags 1 | 16 = 17, the second
    // 1 | 2 | 16 = 19. Both carry an altitude field, and only the bit tells an unknown altitude
    // from a real 0.
    constexpr uint16_t validCoords = 1;
    constexpr uint16_t validAltitude = 2;
    constexpr uint16_t validCallsign = 16;
    // Position and callsign only; and a second target a few metres away, with its altitude.
    _connection->vehicle.send(mavlink_pack_adsb_vehicle, uint32_t(0xA1B2C3), int32_t(474000000), int32_t(85500000),
        uint8_t(0), int32_t(0), uint16_t(0), uint16_t(0), int16_t(0), "NOALT1", uint8_t(0), uint8_t(1),
        uint16_t(validCoords | validCallsign), uint16_t(0));
    // Altitude travels in millimetres, so 1200000 is the 1200 m expected in the label. Positions
    // are in units of 1e-7 degree: the latitudes differ by 100 units, about 1.1 m on the ground.
    _connection->vehicle.send(mavlink_pack_adsb_vehicle, uint32_t(0xA1B2C4), int32_t(474000100), int32_t(85500100),
        uint8_t(0), int32_t(1200000), uint16_t(0), uint16_t(0), int16_t(0), "ALT1200", uint8_t(0), uint8_t(1),
        uint16_t(validCoords | validAltitude | validCallsign), uint16_t(0));
    QTRY_VERIFY(find(QStringLiteral("adsbTarget_A1B2C3")));
    QTRY_VERIFY(find(QStringLiteral("adsbTarget_A1B2C4")));
    QObject* const unknown = find(QStringLiteral("adsbTarget_A1B2C3"));
    QObject* const known = find(QStringLiteral("adsbTarget_A1B2C4"));
    QTRY_COMPARE(unknown->property("callsign").toString(), QStringLiteral("NOALT1"));
    // No "0 m": nothing was said of its altitude.
    QVERIFY(std::isnan(unknown->property("altitude").toDouble()));
    QCOMPARE(unknown->property("labelText").toString(), QStringLiteral("NOALT1"));
    QTRY_VERIFY(known->property("labelText").toString().startsWith(QLatin1String("ALT1200\n1200")));

    // Close together, the labels stack instead of printing over each other, each on its own box.
    QList<QRectF> boxes;
    for (QObject* const target : { unknown, known }) {
        QQuickItem* box = nullptr;
        // Both targets own a box of the same name, so the search stays within the one target. A
        // search from the window could measure the same box twice.
        for (QQuickItem* child : qobject_cast<QQuickItem*>(target)->findChildren<QQuickItem*>()) {
            if (child->objectName() == QLatin1String("adsbLabelBox")) {
                box = child;
            }
        }
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        // The box has to be nearly opaque for its text to read over the map's imagery.
        QVERIFY(box->property("color").value<QColor>().alphaF() >= 0.7);
        FlyViewTest::settle(_app.window);
        // Scene coordinates put both boxes in one system. Their local rectangles both start at 0,0
        // and would seem to overlap wherever the labels are.
        boxes.append(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())));
    }
    // On failure the text gives top edge and height of each box, enough to see by how much the
    // stacking fell short.
    QVERIFY2(!boxes.at(0).intersects(boxes.at(1)),
        qPrintable(QStringLiteral("%1,%2 %3,%4")
                       .arg(boxes.at(0).y())
                       .arg(boxes.at(0).height())
                       .arg(boxes.at(1).y())
                       .arg(boxes.at(1).height())));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("adsb-close-targets")));
}

void tst_FlyViewServices::remoteIDIndicator_data()
{
    // An arm status of 0 is good. The last column names the palette property that holds the
    // expected colour, so the rows contain no colour values and follow the theme.
    QTest::addColumn<int>("armStatus");
    QTest::addColumn<bool>("fixedOperatorPosition");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("paletteColour");

    // The first two rows each spoil one thing. A refusal comes with a good operator position, and
    // a lacking position with a good arm status, so red and orange each have a single cause.
    QTest::newRow("transmitter refuses") << 1 << true << "red"
                                         << "colorRed";
    QTest::newRow("no operator position") << 0 << false << "orange"
                                          << "colorOrange";
    QTest::newRow("all good") << 0 << true << "green"
                              << "colorGreen";
}

void tst_FlyViewServices::remoteIDIndicator()
{
    QFETCH(int, armStatus);
    QFETCH(bool, fixedOperatorPosition);
    QFETCH(QString, status);
    QFETCH(QString, paletteColour);

    RemoteIDSettings* const settings = SettingsManager::instance()->remoteIDSettings();
    // Location type 2 uses the fixed position set below, 0 does not. The coordinates are written
    // in each row, so the orange row also shows that a stored position is not used when its type
    // is not chosen.
    settings->locationType()->setRawValue(fixedOperatorPosition ? 2 : 0);
    settings->latitudeFixed()->setRawValue(47.3);
    settings->longitudeFixed()->setRawValue(8.5);
    settings->altitudeFixed()->setRawValue(400);
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Remote ID link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(find(QStringLiteral("remoteIDIndicator")));
    QObject* const indicator = find(QStringLiteral("remoteIDIndicator"));
    // A vehicle that has sent nothing about Remote ID gets no indicator. It is the first arm
    // status, sent next, that brings it up.
    QVERIFY(!indicator->property("showIndicator").toBool());

    sendArmStatus(*_connection, uint8_t(armStatus), armStatus ? "Operator ID missing" : "");
    QTRY_VERIFY(indicator->property("showIndicator").toBool());
    // The operator position is judged once a second, when the ground station sends it.
    QTRY_COMPARE(indicator->property("status").toString(), status);
    // The palette is recognised among the indicator's children by its colorRed property. Taking
    // the expected colour from there compares the icon with the theme in use instead of a copied
    // value.
    QObject* palette = nullptr;
    for (QObject* child : indicator->children()) {
        if (child->metaObject()->indexOfProperty("colorRed") >= 0) {
            palette = child;
        }
    }
    QVERIFY(palette);
    const QColor colour = palette->property(paletteColour.toLatin1().constData()).value<QColor>();
    QCOMPARE(indicator->property("iconColor").value<QColor>(), colour);
    // And it reads on the bar, whichever scene graph draws it.
    auto* const face = qobject_cast<QQuickItem*>(indicator);
    QVERIFY(face);
    FlyViewTest::settle(_app.window);
    // The grabbed picture is in device pixels, the item in scene units, so the rectangle is
    // scaled: at a ratio of 2, an item at 100,10 of 40 x 40 becomes 200,20 of 80 x 80. It is then
    // cut to the picture, since pixelColor() may not be asked for points outside.
    const QImage bar = _app.window->grabWindow();
    const QRectF area = face->mapRectToScene(QRectF(0, 0, face->width(), face->height()));
    const QRect pixels = QRectF(area.topLeft() * bar.devicePixelRatio(), area.size() * bar.devicePixelRatio())
                             .toAlignedRect()
                             .intersected(bar.rect());
    int matching = 0;
    // QRect's bottom() and right() are the last pixels inside, hence the comparisons with <=.
    for (int y = pixels.top(); y <= pixels.bottom(); y++) {
        for (int x = pixels.left(); x <= pixels.right(); x++) {
            const QColor pixel = bar.pixelColor(x, y);
            // A margin of 24 per channel takes in slight differences between renderers, and
            // smoothed edges that are close to the colour.
            if (qAbs(pixel.red() - colour.red()) < 24 && qAbs(pixel.green() - colour.green()) < 24
                && qAbs(pixel.blue() - colour.blue()) < 24) {
                matching++;
            }
        }
    }
    // The icon covers a small part of its area, so a fixed count of 20 pixels is asked for and not
    // a share of the area.
    QVERIFY2(matching >= 20, qPrintable(QStringLiteral("%1 pixels of %2").arg(matching).arg(colour.name())));

    // The page tells why.
    click(qobject_cast<QQuickItem*>(indicator));
    QTRY_VERIFY(find(QStringLiteral("remoteIDPopup"))->property("opened").toBool());
    QObject* const error = find(QStringLiteral("ridArmError"));
    QVERIFY(error);
    QCOMPARE(error->property("visible").toBool(), armStatus != 0);
    if (armStatus) {
        QCOMPARE(error->property("text").toString(), QStringLiteral("Operator ID missing"));
        // Put right: the error the transmitter keeps is no longer shown, here or on the settings page.
        sendArmStatus(*_connection, 0);
        QTRY_VERIFY(vehicle->remoteIDManager()->armStatusGood());
        QTRY_VERIFY(!error->property("visible").toBool());
        // The manager still holds the old text after the good status. The page therefore has to go
        // by the status: one that showed the text whenever it is not empty would fail the check
        // above.
        QCOMPARE(vehicle->remoteIDManager()->armStatusError(), QStringLiteral("Operator ID missing"));
        FlyViewTest::closePopups(_app.window);
        // The settings page has its own error line, tested apart from the popup's. The popup is
        // closed first, so that the line is looked at on an uncovered page.
        QVERIFY(
            QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("Remote ID"))));
        QTRY_VERIFY(item(QStringLiteral("ridSettingsArmError")));
        QQuickItem* const pageError = item(QStringLiteral("ridSettingsArmError"));
        FlyViewTest::settle(_app.window);
        QVERIFY(!pageError->property("visible").toBool());
        // Refused again, the line has to appear. That shows the hidden line above was hidden by
        // the status and not just never able to show.
        sendArmStatus(*_connection, 1, "Operator ID missing");
        QTRY_VERIFY(pageError->isVisible());
    }
    // The setting outlives the vehicle and cleanup() does not touch it, so its default comes back
    // here.
    settings->locationType()->setRawValue(settings->locationType()->rawDefaultValue());
}

void tst_FlyViewServices::remoteIDEmergencyHeld()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Emergency link"));
    QVERIFY(vehicle);
    // The arm status makes Remote ID available. Without it the indicator stays hidden and there is
    // nothing to click.
    sendArmStatus(*_connection, 0);
    RemoteIDManager* const manager = vehicle->remoteIDManager();
    QTRY_VERIFY(manager->available());
    QTRY_VERIFY(find(QStringLiteral("remoteIDIndicator")));
    auto* const indicator = qobject_cast<QQuickItem*>(find(QStringLiteral("remoteIDIndicator")));
    QTRY_VERIFY(indicator->isVisible());
    click(indicator);
    QTRY_VERIFY(find(QStringLiteral("remoteIDPopup"))->property("opened").toBool());
    QQuickItem* const button = item(QStringLiteral("ridEmergencyButton"));
    QVERIFY(button);
    FlyViewTest::settle(_app.window);
    // Computed once for the presses and releases below, which works because the popup stays open
    // and settled throughout.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

    // A click is no declaration.
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!manager->emergencyDeclared());

    // Held for 500 ms, short of what declaring takes: nothing declared, and the next cycles of the
    // manager (the transmitter kept talking) carry no emergency self ID.
    QTimer keepTalking;
    // The timer lives on the stack and stops when the test returns. That is before cleanup()
    // releases _connection, which the lambda uses.
    connect(&keepTalking, &QTimer::timeout, this, [this] { sendArmStatus(*_connection, 0); });
    keepTalking.start(500);
    // Made after the plain click and kept to the end. wait() reacts to new signals only, so the
    // same spy serves the short hold, the declaration and the clearing in turn.
    QSignalSpy declared(manager, &RemoteIDManager::emergencyDeclaredChanged);
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    // The wait does two things: it keeps the button pressed for 500 ms with the event loop
    // running, and it fails if the declaration comes in that time.
    QVERIFY(!declared.wait(500));
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!manager->emergencyDeclared());
    _connection->vehicle.clearReceived();
    // Two system messages prove that the manager went on sending after the short hold. Without
    // this wait the loop below could pass on an empty list before anything was sent.
    QTRY_VERIFY_WITH_TIMEOUT(_connection->vehicle.receivedOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SYSTEM).count() >= 2, 5000);
    for (const TestVehicle::Frame& frame : _connection->vehicle.receivedOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID)) {
        mavlink_open_drone_id_self_id_t shortHold;
        mavlink_decode_open_drone_id_self_id(&frame.message, &shortHold);
        // Description type 0 is plain text and 1 an emergency. If no self ID came at all, the loop
        // has nothing to check, and that counts as no emergency as well.
        QCOMPARE(shortHold.description_type, uint8_t(0));
    }
    QCOMPARE(declared.count(), 0);
    QVERIFY(!manager->emergencyDeclared());

    // Held: declared, and the transmitter is told in the next self ID.
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    // wait() returns as soon as the signal comes, so the button is released right after the
    // declaration. The 3000 ms are just the limit.
    QVERIFY(declared.wait(3000));
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(manager->emergencyDeclared());
    // Emptied after the declaration, so that a self ID from the time before, with type 0, is not
    // taken for the answer.
    _connection->vehicle.clearReceived();
    QTRY_VERIFY(!_connection->vehicle.receivedOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).isEmpty());
    mavlink_open_drone_id_self_id_t selfId;
    mavlink_decode_open_drone_id_self_id(
        &_connection->vehicle.receivedOf(MAVLINK_MSG_ID_OPEN_DRONE_ID_SELF_ID).last().message, &selfId);
    QCOMPARE(selfId.description_type, uint8_t(1));
    // The arm status sent here is 0, so the red comes from the emergency and not from a refusal.
    QCOMPARE(indicator->property("status").toString(), QStringLiteral("red"));

    // Cleared only by the longer hold.
    QObject* const page = find(QStringLiteral("remoteIDPage"));
    QCOMPARE(page->property("holdToClearMsecs").toInt(), 3000);
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    // The same button now clears. The limit of 6000 ms is twice the 3000 ms hold, which leaves
    // room for a slow machine.
    QVERIFY(declared.wait(6000));
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!manager->emergencyDeclared());
}

// Application Settings opened from the Remote ID indicator starts on "Remote ID"; from the tool bar
// on "General".
void tst_FlyViewServices::remoteIDSettingsFromTheIndicator()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Remote ID settings link")));
    sendArmStatus(*_connection, 0);
    QTRY_VERIFY(find(QStringLiteral("remoteIDIndicator")));
    auto* const indicator = qobject_cast<QQuickItem*>(find(QStringLiteral("remoteIDIndicator")));
    QTRY_VERIFY(indicator->isVisible());
    click(indicator);
    QTRY_VERIFY(find(QStringLiteral("remoteIDPopup"))->property("opened").toBool());
    QQuickItem* const button = item(QStringLiteral("remoteIDSettingsButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("remote-id-indicator-settings-button")));
    click(button);
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("settings"));
    // The settings view is found by its currentPageName property instead of an object name.
    // Changing the view may still be loading the page, so the name is polled for below.
    QObject* const view = FlyViewTest::findIf(
        _app.window, [](QObject* object) { return object->metaObject()->indexOfProperty("currentPageName") >= 0; });
    QVERIFY(view);
    QTRY_COMPARE(view->property("currentPageName").toString(), QStringLiteral("Remote ID"));
    // The popup has to close by itself on the way to the settings; the test does not close it.
    QVERIFY(!find(QStringLiteral("remoteIDPopup"))->property("opened").toBool());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("remote-id-settings-from-indicator")));
    // Back where the other tests start.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("fly"));
}

void tst_FlyViewServices::obstacleRingAndCollisionPrevention()
{
    _connection = std::make_unique<VehicleConnection>();
    // A negative CP_DIST means that collision prevention is off. The parameter is set before
    // connecting, so that the vehicle already has it when its parameters are read.
    _connection->vehicle.parameters().set(QStringLiteral("CP_DIST"), -1);
    // A vehicle that is set up, so that the setup pages have what they read.
    FlyViewTest::setUpPX4Parameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Obstacle link"));
    QVERIFY(vehicle);
    _connection->fly();
    // The switch works on the vehicle's CP_DIST, so the parameters have to be loaded in full
    // before it is used. The longer limit allows for the whole list being transferred.
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    _app.window->setProperty("_currentView", QStringLiteral("fly"));
    sendObstacles(*_connection);

    QObject* const overlay = find(QStringLiteral("obstacleOverlay"));
    QVERIFY(overlay);
    // Waiting for the obstacle data first makes the next checks mean something: the ring is then
    // hidden because of the setting and not because nothing has arrived.
    QTRY_VERIFY(vehicle->objectAvoidance()->available());
    // Off in the settings: no ring.
    FlyViewTest::settle(_app.window);
    QVERIFY(!overlay->property("visible").toBool());
    QVERIFY(!item(QStringLiteral("collisionPreventionSwitch"))->isVisible());

    // Switched on where the operator finds it, on Settings > Fly View.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("Fly View"))));
    QQuickItem* setting = nullptr;
    // The page loads after the call, so the search is repeated until it finds the control. Asking
    // for a "checked" property as well as the text keeps a plain label with the same words from
    // being picked.
    QTRY_VERIFY((setting = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const candidate = qobject_cast<QQuickItem*>(object);
        return candidate && candidate->isVisible()
            && candidate->property("text").toString() == QLatin1String("Show obstacle distance overlay")
            && candidate->property("checked").isValid();
    }))));
    FlyViewTest::settle(_app.window);
    QVERIFY(!setting->property("checked").toBool());
    click(setting);
    QTRY_VERIFY(SettingsManager::instance()->flyViewSettings()->showObstacleDistanceOverlay()->rawValue().toBool());
    QVERIFY(setting->property("checked").toBool());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    QTRY_VERIFY(overlay->property("visible").toBool());
    // Of the 72 sectors, five at 5 m remain. The one at 25 m lies beyond the sensor's 20 m, and
    // the rest hold no measurement.
    QCOMPARE(overlay->property("sectorCount").toInt(), 5);
    QCOMPARE(overlay->property("increment").toDouble(), 5.0);
    QCOMPARE(overlay->property("maxDistanceMeters").toDouble(), 20.0);
    QCOMPARE(find(QStringLiteral("obstacleRangeLabel"))->property("text").toString(), QStringLiteral("20 m"));

    // The switch beside it sets the vehicle's CP_DIST.
    auto* const toggle = item(QStringLiteral("collisionPreventionSwitch"));
    QVERIFY(toggle);
    QTRY_VERIFY(toggle->isVisible());
    QVERIFY(!toggle->property("checked").toBool());
    FlyViewTest::settle(_app.window);
    // Emptied just before the click, so that the parameter write found below can only come from
    // the switch.
    _connection->vehicle.clearReceived();
    click(toggle);
    QTRY_VERIFY(!_connection->vehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    mavlink_param_set_t set;
    mavlink_decode_param_set(&_connection->vehicle.receivedOf(MAVLINK_MSG_ID_PARAM_SET).last().message, &set);
    // param_id is a field of fixed size that has no terminating zero when the name fills it. The
    // bounded length keeps the read inside the field.
    QCOMPARE(QByteArray(set.param_id, int(qstrnlen(set.param_id, sizeof(set.param_id)))), QByteArray("CP_DIST"));
    // Switching on writes a distance of 5 m over the -1 from the start. The switch itself follows
    // the value the vehicle reports back.
    QCOMPARE(set.param_value, 5.0f);
    // Once the vehicle holds it, the switch shows it on.
    QTRY_VERIFY(vehicle->objectAvoidance()->enabled());
    QTRY_VERIFY(toggle->property("checked").toBool());
}

void tst_FlyViewServices::terrainDownloadProgress()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Terrain link"));
    QVERIFY(vehicle);
    QObject* const progress = find(QStringLiteral("terrainProgress"));
    QVERIFY(progress);
    QVERIFY(!progress->property("visible").toBool());

    // The last two numbers are blocks still pending and blocks loaded. 30 pending and 10 loaded
    // give "10 of 40", and 10 / 40 is the 0.25 expected from the bar.
    _connection->vehicle.send(mavlink_pack_terrain_report, int32_t(473977000), int32_t(85456000), uint16_t(100), 400.0f,
        30.0f, uint16_t(30), uint16_t(10));
    QTRY_VERIFY(progress->property("visible").toBool());
    QCOMPARE(find(QStringLiteral("terrainProgressText"))->property("text").toString(),
        QStringLiteral("Terrain data: 10 of 40 blocks"));
    QCOMPARE(find(QStringLiteral("terrainProgressBar"))->property("value").toDouble(), 0.25);
    auto* const reason = qobject_cast<QQuickItem*>(find(QStringLiteral("terrainProgressReason")));
    QVERIFY(reason);
    QVERIFY(!reason->isVisible());

    // Without a network the indicator says why the blocks do not come, and what provides them.
    QObject* const map = flyMap();
    // Kept so that the map can go back to where it was once the network returns.
    const QVariant center = map->property("center");
    // The provider replaces the real network check for the whole process, so the outcome does not
    // depend on the machine the test runs on.
    KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(-41.2865, 174.7762)));
    QTRY_VERIFY_WITH_TIMEOUT(reason->isVisible(), 10000);
    QVERIFY(reason->property("text").toString().contains(QStringLiteral("offline map set")));
    // The explanation is longer than the progress line, so it is checked to lie within the window
    // with none of it cut off.
    const QRectF shown = reason->mapRectToScene(QRectF(0, 0, reason->width(), reason->height()));
    QVERIFY(QRectF(0, 0, _app.window->width(), _app.window->height()).contains(shown));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("terrain_progress_offline")));
    // Later tests go on with this provider, which always reports a network.
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    map->setProperty("center", center);
    QTRY_VERIFY_WITH_TIMEOUT(!reason->isVisible(), 10000);

    // Nothing pending and 40 loaded: the download is complete and the progress line disappears.
    _connection->vehicle.send(mavlink_pack_terrain_report, int32_t(473977000), int32_t(85456000), uint16_t(100), 400.0f,
        30.0f, uint16_t(0), uint16_t(40));
    QTRY_VERIFY(!progress->property("visible").toBool());
}

void tst_FlyViewServices::batteryOnlyInSysStatus()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Battery link"));
    QVERIFY(vehicle);
    // 15.8 V at 76 %, and never a BATTERY_STATUS.
    _connection->vehicle.send(mavlink_pack_sys_status, uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0),
        uint16_t(15800), int16_t(-1), int8_t(76), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0),
        uint16_t(0), uint32_t(0), uint32_t(0), uint32_t(0));
    // item() may still be null, so it is tested before use, and the lookup is repeated at each
    // try.
    QTRY_VERIFY(item(QStringLiteral("batteryIndicator")) && item(QStringLiteral("batteryIndicator"))->isVisible());
    auto* const indicator = item(QStringLiteral("batteryIndicator"));
    // The indicator shows dashes although the vehicle reported 76 %, since that came in
    // SYS_STATUS. The popup then has to explain this, which the text below checks.
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("--"));
    FlyViewTest::settle(_app.window);
    click(indicator);
    QTRY_VERIFY(find(QStringLiteral("batteryPopup"))->property("opened").toBool());
    QQuickItem* const said = item(QStringLiteral("noBatteryText"));
    QVERIFY(said);
    QTRY_VERIFY(said->isVisible());
    QCOMPARE(said->property("text").toString(),
        QStringLiteral("The vehicle sends no BATTERY_STATUS, so no battery is shown here."));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("battery-sys-status-only")));
}

void tst_FlyViewServices::mavlinkActionsFromFile()
{
    const QString path = _dir.filePath(QStringLiteral("actions.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first action names no component and so shows which one is addressed by default. It sets
    // param1 and param7, the two ends of the parameter list. The second is there to show that the
    // panel keeps the file's order.
    file.write(R"({ "fileType": "MavlinkActions", "version": 1, "actions": [
        { "label": "Lights on", "description": "Landing lights", "mavCmd": 31010, "param1": 1, "param7": 3 },
        { "label": "Lights off", "description": "Landing lights", "mavCmd": 31010, "compId": 1 } ] })");
    file.close();
    Fact* const actionsFile = SettingsManager::instance()->mavlinkActionsSettings()->flyViewActionsFile();
    actionsFile->setRawValue(path);

    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Actions link"));
    QVERIFY(vehicle);
    QObject* const tool = find(QStringLiteral("mavlinkActionsTool"));
    QVERIFY(tool);
    QTRY_VERIFY(tool->property("visible").toBool());
    // The tool is an action object without a place on the screen. The button that displays it is
    // found through its _action property, and that is what can be clicked.
    QQuickItem* const button = qobject_cast<QQuickItem*>(FlyViewTest::findIf(
        _app.window, [tool](QObject* object) { return object->property("_action").value<QObject*>() == tool; }));
    QVERIFY(button);
    FlyViewTest::settle(_app.window);
    click(button);
    QTRY_VERIFY(item(QStringLiteral("mavlinkAction_0")));
    QQuickItem* const first = item(QStringLiteral("mavlinkAction_0"));
    QCOMPARE(first->property("text").toString(), QStringLiteral("Lights on"));
    QCOMPARE(item(QStringLiteral("mavlinkAction_1"))->property("text").toString(), QStringLiteral("Lights off"));
    FlyViewTest::settle(_app.window);
    // Connecting makes the application send commands of its own. They are dropped here, so the
    // count below starts from the click.
    _connection->vehicle.commands().reset();
    click(first);

    // An exact count: one click must send the command once.
    QTRY_COMPARE(_connection->vehicle.commands().receivedCount(31010), 1);
    const TestVehicleCommands::Command command = _connection->vehicle.commands().received().last();
    QVERIFY(!command.commandInt);
    // Component 1, the autopilot, is the default for an action without compId.
    QCOMPARE(command.targetComponent, uint8_t(1));
    // params counts from 0, so param1 is params[0] and param7 is params[6].
    QCOMPARE(command.params[0], 1.0f);
    QCOMPARE(command.params[6], 3.0f);
    // The panel closed.
    QTRY_VERIFY(!item(QStringLiteral("mavlinkAction_0")));
    // With no file there are no actions and the tool hides again. This also leaves the setting
    // empty for the tests after this one.
    actionsFile->setRawValue(QString());
    QTRY_VERIFY(!tool->property("visible").toBool());
}

void tst_FlyViewServices::gpsFaceWithRtkMark()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("GPS link"));
    QVERIFY(vehicle);
    QTRY_VERIFY(find(QStringLiteral("gpsIndicator")));
    QObject* const face = find(QStringLiteral("gpsIndicator"));
    // The mark is looked for inside the GPS face, so that an object of the same name elsewhere in
    // the window cannot be picked up.
    QObject* const mark = FlyViewTest::findIf(_app.window,
        [face](QObject* object) { return object->objectName() == QLatin1String("rtkMark") && inside(face, object); });
    QVERIFY(mark);
    QVERIFY(!mark->property("visible").toBool());

    // Type 3 is a 3D lock. HDOP is sent times 100, so 90 reads as 0.9 on the face, and 12 is the
    // number of satellites.
    _connection->vehicle.send(mavlink_pack_gps_raw_int, uint64_t(0), uint8_t(3), int32_t(473977000), int32_t(85456000),
        int32_t(400000), uint16_t(90), uint16_t(120), uint16_t(0), uint16_t(0), uint8_t(12), int32_t(0), uint32_t(0),
        uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
    QTRY_COMPARE(face->property("text").toString(), QStringLiteral("12"));
    // Each call searches anew within the face. Names that do not exist there give null, which the
    // lines below use without a check, so pass only names the face really has.
    auto childNamed = [face](const char* name) {
        return FlyViewTest::findIf(qobject_cast<QQuickItem*>(face)->window(), [face, name](QObject* object) {
            return object->objectName() == QLatin1String(name) && inside(face, object);
        });
    };
    QTRY_COMPARE(childNamed("gpsHdop")->property("text").toString(), QStringLiteral("0.9"));
    QCOMPARE(childNamed("gpsSatellites")->property("text").toString(), QStringLiteral("12"));
    QVERIFY(childNamed("gpsHdop")->property("visible").toBool());
    QCOMPARE(childNamed("gpsIcon")->property("opacity").toDouble(), 1.0);

    // No base station is involved: the connected value is set directly, and cleanup() sets it
    // back.
    static_cast<GPSRTKFactGroup*>(GPSManager::instance()->gpsRtk()->gpsRtkFactGroup())->connected()->setRawValue(true);
    QTRY_VERIFY(mark->property("visible").toBool());
    // The text is the mark's first visual child. It is turned by 90 degrees, so rotation is read
    // from the child and not from the mark.
    auto* const label = qobject_cast<QQuickItem*>(mark)->childItems().value(0);
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("RTK"));
    QCOMPARE(label->rotation(), 90.0);
}

// A vehicle with two receivers: the GPS page shows the second one's satellites, lock and HDOP once
// it reports, under the first one's.
void tst_FlyViewServices::secondReceiverOnGpsPage()
{
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Two receivers link"));
    QVERIFY(vehicle);
    _connection->vehicle.send(mavlink_pack_gps_raw_int, uint64_t(0), uint8_t(3), int32_t(473977000), int32_t(85456000),
        int32_t(400000), uint16_t(90), uint16_t(120), uint16_t(0), uint16_t(0), uint8_t(12), int32_t(0), uint32_t(0),
        uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
    QTRY_VERIFY(find(QStringLiteral("gpsIndicator")));
    auto* const face = qobject_cast<QQuickItem*>(find(QStringLiteral("gpsIndicator")));
    QTRY_COMPARE(face->property("text").toString(), QStringLiteral("12"));
    click(face);
    QTRY_VERIFY(item(QStringLiteral("gps2Values")));
    QQuickItem* const values = item(QStringLiteral("gps2Values"));
    // One receiver so far: nothing about a second.
    QVERIFY(!values->isVisible());
    QVERIFY(!item(QStringLiteral("gps2Title"))->isVisible());

    // Type 6 is an RTK fixed lock, 22 are the satellites, and 70 is an HDOP of 0.7. The numbers
    // differ from the first receiver's 12 and 0.9, so a mix-up between the two would show.
    _connection->vehicle.send(mavlink_pack_gps2_raw, uint64_t(0), uint8_t(6), int32_t(473977420), int32_t(85455940),
        int32_t(508100), uint16_t(70), uint16_t(50), uint16_t(500), uint16_t(9000), uint8_t(22), uint8_t(12),
        uint32_t(500), uint16_t(0), int32_t(556000), uint32_t(14), uint32_t(20), uint32_t(10), uint32_t(0));
    QTRY_VERIFY(values->isVisible());
    QVERIFY(item(QStringLiteral("gps2Title"))->isVisible());
    // Gathers the visible texts in the order of the child items, label followed by value.
    // Comparing the whole list also catches an extra, hidden or swapped entry, which looking up
    // single values would not.
    auto texts = [values] {
        QStringList list;
        for (QQuickItem* child : values->childItems()) {
            if (child->isVisible() && child->property("text").isValid()) {
                list << child->property("text").toString();
            }
        }
        return list;
    };
    QTRY_COMPARE(texts(),
        (QStringList { QStringLiteral("Satellites"), QStringLiteral("22"), QStringLiteral("GPS Lock"),
            QStringLiteral("3D RTK GPS Lock (fixed)"), QStringLiteral("HDOP"), QStringLiteral("0.7") }));
    // The first receiver's values stay where they were.
    QCOMPARE(face->property("text").toString(), QStringLiteral("12"));
    FlyViewTest::shoot(_app.window,
        QStringLiteral("gps-page-two-receivers-%1x%2").arg(_app.window->width()).arg(_app.window->height()));
    FlyViewTest::closePopups(_app.window);
}

void tst_FlyViewServices::unansweredGoToShownOnce_data()
{
    QTest::addColumn<bool>("arduPilot");
    QTest::newRow("PX4") << false;
    QTest::newRow("ArduPilot") << true;
}

void tst_FlyViewServices::unansweredGoToShownOnce()
{
    QFETCH(bool, arduPilot);
    _connection = std::make_unique<VehicleConnection>();
    // Firmware and mode are set before connect(), so that the application meets an ArduPilot
    // vehicle from the first message on. The mission part of the test vehicle has to be told
    // separately.
    if (arduPilot) {
        _connection->vehicle.setArduPilot(2);
        _connection->vehicle.setMode(1, 4); // ArduCopter's guided mode
        _connection->vehicle.mission().setArduPilot(true);
    }
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Silent go-to link"));
    QVERIFY(vehicle);
    _connection->fly();
    QTRY_VERIFY(vehicle->flying());
    QTRY_VERIFY(!std::isnan(vehicle->altitudeAMSL()->rawValue().toDouble()));
    // A go-to needs the altitude above home and the position too, which may come in later messages
    // than the AMSL altitude (a vehicle without a position of its own goes nowhere).
    QTRY_VERIFY(!std::isnan(vehicle->altitudeRelative()->rawValue().toDouble()));
    QTRY_VERIFY(vehicle->coordinate().isValid());
    // The timing is set on this vehicle's own queue. It goes with the vehicle, so nothing has to
    // be put back afterwards.
    vehicle->commandQueue()->setTiming({ 50, 200, 120000 });
    // The command is received and counted but never answered, so the queue repeats it until its
    // tries are used up.
    _connection->vehicle.commands().ignore(192); // MAV_CMD_DO_REPOSITION

    QObject* const guided = find(QStringLiteral("guidedActionsController"));
    QVariant accepted;
    // Functions written in QML take and return QVariant through invokeMethod(), hence the wrapping
    // of both arguments and of the result. The target lies 50 m due east of the vehicle.
    QVERIFY(
        QMetaObject::invokeMethod(guided, "request", Q_RETURN_ARG(QVariant, accepted), Q_ARG(QVariant, QVariant(10)),
            Q_ARG(QVariant, QVariant::fromValue(vehicle->coordinate().atDistanceAndAzimuth(50, 90)))));
    QVERIFY(accepted.toBool());
    // The request alone sends nothing. It waits for the operator's confirmation, which is given
    // here.
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("guidedActionConfirm")), "accept"));
    const int tries = VehicleCommandQueue::maxTriesForCommand(192);
    // Waits for the exact number of tries the queue allows this command. If they do not come, the
    // failure text lists the commands received, the open popups and the vehicle's state, which
    // tells a refused go-to from a slow start.
    QTRY_VERIFY2_WITH_TIMEOUT(_connection->vehicle.commands().receivedCount(192) == tries, qPrintable(([this, vehicle] {
        QStringList sent;
        for (const auto& command : _connection->vehicle.commands().received()) {
            sent << QString::number(command.command);
        }
        for (QObject* object : _app.window->findChildren<QObject*>()) {
            if (object->inherits("QQuickPopup") && object->property("opened").toBool()) {
                sent << QStringLiteral("popup:") + object->property("text").toString();
            }
        }
        sent << QStringLiteral("DIAG armed=%1 flying=%2 lost=%3 rel=%4 coordValid=%5")
                    .arg(vehicle->armed())
                    .arg(vehicle->flying())
                    .arg(vehicle->vehicleLinkManager()->communicationLost())
                    .arg(vehicle->altitudeRelative()->rawValue().toDouble())
                    .arg(vehicle->coordinate().isValid());
        return sent.join(QLatin1Char(','));
    }())),
        30000); // the vehicle's own start-up requests come first on a busy machine
    QTRY_COMPARE_WITH_TIMEOUT(openDialogs(QStringLiteral("Vehicle did not respond")), 1, 30000);
    // Nothing else follows for the same failure.
    FlyViewTest::settle(_app.window, 6);
    QStringList shown;
    for (QObject* object : _app.window->findChildren<QObject*>()) {
        // The test vehicle's short parameter set raises its own notice; only the go-to's count here.
        const QString text = object->property("text").toString();
        // Other open popups count too, whatever they say. A second notice in different words for
        // the same failure would be found here, while openDialogs() above sees only those with the
        // known beginning.
        if (object->inherits("QQuickPopup") && object->property("opened").toBool()
            && !text.startsWith(QStringLiteral("Parameters are missing"))) {
            shown << text;
        }
    }
    QVERIFY2(shown.count() == 1, qPrintable(shown.join(QStringLiteral(" | "))));
    // The message reads in a box of its own size: neither spanning the window nor a narrow column
    // inside a wide dialog.
    QObject* const dialog = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("text").toString().startsWith(QStringLiteral("Vehicle did not respond"));
    });
    QVERIFY(dialog);
    const QString text = dialog->property("text").toString();
    // The label is found by the dialog's complete text, so it is the item that draws the message
    // and not the title or a button.
    auto* const label = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&text](QObject* object) {
        return object->inherits("QQuickText") && object->property("text").toString() == text;
    }));
    QVERIFY(label);
    // availableWidth is the room inside the dialog's padding. The label has to fill it to within a
    // pixel, and the dialog may take at most 80 % of the window: 1024 of 1280.
    const double room = dialog->property("availableWidth").toDouble();
    QVERIFY2(dialog->property("width").toDouble() <= _app.window->width() * 0.8,
        qPrintable(QString::number(dialog->property("width").toDouble())));
    QVERIFY2(label->width() >= room - 1 && label->width() <= room + 1,
        qPrintable(QStringLiteral("%1 of %2").arg(label->width()).arg(room)));
}

void tst_FlyViewServices::vehicleListRowsWhole()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("List link")));
    // A second vehicle is needed for the list to appear. The IDs 1 and 2 give the rows their
    // names.
    _second = std::make_unique<VehicleConnection>(2);
    QVERIFY(_second->connect(QStringLiteral("Second list link")));
    _connection->fly();
    QTRY_VERIFY(item(QStringLiteral("vehicleRow_2")));
    QQuickItem* const list = item(QStringLiteral("multiVehicleList"));
    QTRY_VERIFY(list->isVisible());
    FlyViewTest::settle(_app.window);
    for (const QString& name : { QStringLiteral("vehicleRow_1"), QStringLiteral("vehicleRow_2") }) {
        QQuickItem* const row = item(name);
        // Each row has a state text of the same name, so the search is narrowed to the row at
        // hand.
        QQuickItem* const state = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [row](QObject* object) {
            return object->objectName() == QLatin1String("vehicleRowState") && inside(row, object);
        }));
        QVERIFY(state);
        // The comparison is case sensitive and "Disarmed" does not contain "Armed", so both words
        // are asked for.
        QTRY_VERIFY(state->property("text").toString().contains(QLatin1String("Disarmed"))
            || state->property("text").toString().contains(QLatin1String("Armed")));
        FlyViewTest::settle(_app.window);
        const QRectF stateRect = state->mapRectToScene(QRectF(0, 0, state->width(), state->height()));
        const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        // A text narrower than its implicit width would be cut or shortened. Half a unit is
        // allowed for rounding.
        QVERIFY2(state->width() >= state->implicitWidth() - 0.5, qPrintable(name));
        QVERIFY2(stateRect.right() <= rowRect.right(), qPrintable(name));
        QVERIFY2(rowRect.right() <= _app.window->width(), qPrintable(name));
    }
}

// The two messages at the end of an autotune: the second waits until the first is closed, and each
// dialog is as wide as its title, which stays on one line.
void tst_FlyViewServices::messagesShownOneAtATime()
{
    const QString first = QStringLiteral("Land and disarm the vehicle in order to apply the parameters.");
    const QString second = QStringLiteral("Autotune successful.");
    // Both messages are raised back to back, before the event loop can open the first. The second
    // therefore has to wait in line by itself.
    KVXAppServices::showAppMessage(first);
    KVXAppServices::showAppMessage(second);
    QTRY_COMPARE(openDialogs(first), 1);
    FlyViewTest::settle(_app.window);
    QCOMPARE(openDialogs(second), 0);
    for (const QString& text : { first, second }) {
        QObject* dialog = nullptr;
        // In the second round this search waits for the next message to open, which happens only
        // after the first has been closed at the end of the round before.
        QTRY_VERIFY((dialog = FlyViewTest::findIf(_app.window, [&text](QObject* object) {
            return object->inherits("QQuickPopup") && object->property("opened").toBool()
                && object->property("text").toString() == text;
        })));
        auto* const title = dialog->property("header").value<QQuickItem*>();
        QVERIFY(title);
        QCOMPARE(title->objectName(), QStringLiteral("messageDialogTitle"));
        FlyViewTest::settle(_app.window);
        QCOMPARE(title->property("lineCount").toInt(), 1);
        // The buttons sit inside the dialog's frame, not below it.
        auto* const frame = dialog->property("background").value<QQuickItem*>();
        auto* const buttons = dialog->property("footer").value<QQuickItem*>();
        QVERIFY(frame && buttons);
        const QRectF frameRect = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        const QRectF buttonsRect = buttons->mapRectToScene(QRectF(0, 0, buttons->width(), buttons->height()));
        // The height is checked as well, because a button row that was never laid out would not
        // show whether it fits.
        QVERIFY2(buttonsRect.height() > 0 && frameRect.contains(buttonsRect),
            qPrintable(QStringLiteral("buttons %1..%2 below a frame ending at %3")
                           .arg(buttonsRect.top())
                           .arg(buttonsRect.bottom())
                           .arg(frameRect.bottom())));
        // The frame is drawn all round: the buttons' row hides none of its lower edge.
        const QImage picture = _app.window->grabWindow();
        // The picture can have more pixels than the window has units, so positions are multiplied
        // by the ratio of the two widths.
        const qreal ratio = picture.width() / qreal(_app.window->width());
        // A quarter of the way across keeps clear of the frame's corners. The samples half a unit
        // inside the upper and lower edge hit the border line; if the buttons' row covered the
        // lower one, the two colours would differ.
        const int x = int((frameRect.left() + frameRect.width() * 0.25) * ratio);
        const QColor top = picture.pixelColor(x, int((frameRect.top() + 0.5) * ratio));
        const QColor bottom = picture.pixelColor(x, int((frameRect.bottom() - 0.5) * ratio));
        QCOMPARE(bottom.name(), top.name());
        // The first eight characters name the pictures: "message-Land and" and "message-Autotune".
        QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("message-") + text.left(8)));
        QQuickItem* ok = nullptr;
        // Searches level by level through the visual children, as the button may sit below
        // containers the footer creates. The search ends at the first match or when nothing is
        // left.
        QList<QQuickItem*> pending { dialog->property("footer").value<QQuickItem*>() };
        while (!pending.isEmpty() && !ok) {
            QQuickItem* const next = pending.takeFirst();
            if (next && next->objectName() == QLatin1String("dialogButton_OK")) {
                ok = next;
            } else if (next) {
                pending += next->childItems();
            }
        }
        QVERIFY(ok);
        click(ok);
        QTRY_COMPARE(openDialogs(text), 0);
    }
    QTRY_COMPARE(openDialogs(second), 0);
}

// A critical text while the Vehicle Messages drawer is open: the banner it opens at the top of the
// window lies under the drawer, whose title and newest line stay readable.
void tst_FlyViewServices::criticalBannerLeavesDrawerReadable()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Banner link")));
    QTRY_VERIFY(item(QStringLiteral("messageIndicator")) && item(QStringLiteral("messageIndicator"))->isVisible());
    auto* const indicator = item(QStringLiteral("messageIndicator"));
    // Severity 6 is information. It raises the unread count without the critical banner, so the
    // drawer can be opened before any banner exists.
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(6), "Info before the failure", uint16_t(0), uint8_t(0));
    QTRY_COMPARE(indicator->property("unreadCount").toInt(), 1);
    FlyViewTest::settle(_app.window);
    click(indicator);
    QObject* const drawer = find(QStringLiteral("messagePopup"));
    QTRY_VERIFY(drawer->property("opened").toBool());

    // Three texts in a row: the banner collects them, one line each.
    const char* const text = "Motor 3 failure, land now";
    // Severity 2 is critical. All three are sent while the drawer is open.
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(2), text, uint16_t(0), uint8_t(0));
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(2), "Position hold lost", uint16_t(0), uint8_t(0));
    _connection->vehicle.send(mavlink_pack_statustext, uint8_t(2), "Battery failsafe", uint16_t(0), uint8_t(0));
    QObject* banner = nullptr;
    // The banner is recognised by its dropMessageIndicator property. Asking for the first and the
    // last text together makes sure that one banner has collected them, and that none of them is
    // still to come when the picture is taken.
    QTRY_VERIFY((banner = FlyViewTest::findIf(_app.window, [text](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("opened").toBool()
            && object->property("dropMessageIndicator").isValid()
            && object->property("text").toString().contains(QLatin1String(text))
            && object->property("text").toString().contains(QLatin1String("Battery failsafe"));
    })));
    QVERIFY(drawer->property("opened").toBool());
    FlyViewTest::settle(_app.window);

    // Where the banner and the drawer's title or newest line meet, the drawer is drawn.
    auto* const content = drawer->property("contentItem").value<QQuickItem*>();
    auto* const messages = item(QStringLiteral("messageText"));
    QVERIFY(content && messages);
    // The title is the first item in the drawer's content. Its text is checked, so a changed
    // layout fails here instead of having the wrong item measured.
    QQuickItem* const title = content->childItems().value(0);
    QVERIFY(title && title->property("text").toString() == QLatin1String("Vehicle Messages"));
    // A popup is no visual item and cannot be mapped to the scene, so its background stands for
    // the area it covers.
    auto* const bannerItem = banner->property("background").value<QQuickItem*>();
    QVERIFY(bannerItem);
    const QRectF bannerRect = bannerItem->mapRectToScene(QRectF(0, 0, bannerItem->width(), bannerItem->height()));
    const QRectF titleRect = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    // The newest message is at the top of the text, so a strip of one and a half line heights from
    // the upper edge covers it.
    const QRectF newestLine = messages->mapRectToScene(
        QRectF(0, 0, messages->width(), QFontMetricsF(messages->property("font").value<QFont>()).height() * 1.5));
    // Without an overlap there would be no pixels to compare, and the count of 0 below would prove
    // nothing.
    QVERIFY2(bannerRect.intersects(titleRect), "the banner does not reach the drawer here; the check shows nothing");
    QObject* palette = nullptr;
    for (QObject* child : indicator->children()) {
        if (child->metaObject()->indexOfProperty("alertBackground") >= 0) {
            palette = child;
        }
    }
    QVERIFY(palette);
    const QColor alert = palette->property("alertBackground").value<QColor>();
    const QImage shot = _app.window->grabWindow();
    for (const QRectF& area : { titleRect, newestLine }) {
        // If the banner does not reach down to the newest line, this rectangle is empty and the
        // loops do not run. The title's overlap has been made sure of above.
        const QRect pixels = area.intersected(bannerRect).toAlignedRect().intersected(shot.rect());
        int covered = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); y++) {
            for (int x = pixels.left(); x <= pixels.right(); x++) {
                // Compares with the banner's exact background colour. A single such pixel where
                // the drawer should be means that the banner was drawn over it.
                covered += shot.pixelColor(x, y) == alert ? 1 : 0;
            }
        }
        QVERIFY2(covered == 0, qPrintable(QStringLiteral("%1 pixels of the banner over the drawer").arg(covered)));
    }
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("critical-banner-with-drawer")));
}

void tst_FlyViewServices::mapCentresOnActiveVehicle()
{
    // The whole world, as a first start shows it.
    QObject* const map = flyMap();
    QVERIFY(map);
    map->setProperty("zoomLevel", 2.0);
    map->setProperty("center", QVariant::fromValue(QGeoCoordinate(0, 0)));
    const QGeoCoordinate first(47.3977, 8.5456);
    const QGeoCoordinate second(46.9480, 7.4474);

    // Up without a position: nothing to go to, and no button for it.
    _connection = std::make_unique<VehicleConnection>();
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Centre link"));
    QVERIFY(vehicle);
    QQuickItem* const button = item(QStringLiteral("centerOnVehicle"));
    QVERIFY(button);
    FlyViewTest::settle(_app.window);
    QVERIFY(!button->isVisible());
    QCOMPARE(map->property("zoomLevel").toDouble(), 2.0);

    // Its first position: the map goes there and zooms in from the world view.
    _connection->fly(first.latitude(), first.longitude());
    QTRY_VERIFY(vehicle->coordinate().isValid());
    QTRY_VERIFY(centredOn(map, first));
    // The jump from 2 to 17 is the zoom for a map still showing the world.
    QCOMPARE(map->property("zoomLevel").toDouble(), 17.0);

    // The operator looks elsewhere, by dragging the map: the vehicle moving on does not pull it back.
    const QPoint middle(_app.window->width() / 2, _app.window->height() / 2);
    // The drag goes in ten steps of 30,20 pixels, so that the map sees a movement and not one
    // jump. It ends 300,200 from the middle, which is still inside a window of 1280 x 800.
    QTest::mousePress(_app.window, Qt::LeftButton, Qt::NoModifier, middle);
    for (int step = 1; step <= 10; step++) {
        QTest::mouseMove(_app.window, middle + QPoint(step * 30, step * 20));
    }
    QTest::mouseRelease(_app.window, Qt::LeftButton, Qt::NoModifier, middle + QPoint(300, 200));
    QVERIFY(!centredOn(map, first));
    const QGeoCoordinate moved = first.atDistanceAndAzimuth(20, 45);
    _connection->sendPosition(moved.latitude(), moved.longitude(), 30.0);
    // Waiting until the vehicle has the new position gives the next check its meaning: the map had
    // the chance to follow and did not. The 20 m moved are far above the half metre centredOn()
    // allows.
    QTRY_VERIFY(vehicle->coordinate().distanceTo(moved) < 0.05);
    FlyViewTest::settle(_app.window);
    QVERIFY(!centredOn(map, moved));

    // The control brings it back.
    QTRY_VERIFY(button->isVisible());
    click(button);
    QTRY_VERIFY(centredOn(map, moved));

    // Another vehicle made active from the vehicle list: the map goes to it.
    _second = std::make_unique<VehicleConnection>(2);
    Vehicle* const other = _second->connect(QStringLiteral("Second centre link"));
    QVERIFY(other);
    _second->fly(second.latitude(), second.longitude());
    QTRY_VERIFY(other->coordinate().isValid());
    FlyViewTest::settle(_app.window);
    // A second vehicle getting its first position must not move the map while the first one is
    // active.
    QVERIFY(centredOn(map, moved));
    QTRY_VERIFY(item(QStringLiteral("vehicleRow_2")) && item(QStringLiteral("vehicleRow_2"))->isVisible());
    FlyViewTest::settle(_app.window);
    click(item(QStringLiteral("vehicleRow_2")));
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), other);
    QTRY_VERIFY(centredOn(map, second));

    // Back to the first: there again.
    click(item(QStringLiteral("vehicleRow_1")));
    // The map goes to the first vehicle's latest position, not to the place where it was first
    // seen.
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    QTRY_VERIFY(centredOn(map, moved));

    // Kept centred: every position moves the map.
    SettingsManager::instance()->flyViewSettings()->keepMapCenteredOnVehicle()->setRawValue(true);
    const QGeoCoordinate further = moved.atDistanceAndAzimuth(40, 90);
    _connection->sendPosition(further.latitude(), further.longitude(), 30.0);
    QTRY_VERIFY(centredOn(map, further));
}

void tst_FlyViewServices::imageryProgressClearOfTelemetryBar()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Imagery link")));
    QQuickItem* const bar = item(QStringLiteral("telemetryBar"));
    QQuickItem* const progress = item(QStringLiteral("viewer3DProgressBar"));
    QVERIFY(bar && progress);
    QTRY_VERIFY(bar->isVisible());
    FlyViewTest::settle(_app.window);
    const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QRectF progressRect = progress->mapRectToScene(QRectF(0, 0, progress->width(), progress->height()));
    // The bar may be hidden at this moment, so its place is checked and not its visibility. A
    // height above 0 shows that it has been laid out.
    QVERIFY(progressRect.height() > 0);
    QVERIFY2(progressRect.bottom() <= barRect.top(),
        qPrintable(QStringLiteral("%1 %2").arg(progressRect.bottom()).arg(barRect.top())));
}

void tst_FlyViewServices::screenshots()
{
    // Traffic near the vehicle, an obstacle ring, a pre-arm error, Remote ID and the RTK base.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    ADSBVehicleManagerSettings* const adsb = SettingsManager::instance()->adsbVehicleManagerSettings();
    adsb->adsbServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    adsb->adsbServerPort()->setRawValue(QString::number(server.serverPort()));
    adsb->adsbServerConnectEnabled()->setRawValue(true);
    QVERIFY(server.waitForNewConnection(5000) || server.hasPendingConnections());
    QTcpSocket* const feed = server.nextPendingConnection();
    QVERIFY(feed);

    SettingsManager::instance()->flyViewSettings()->showObstacleDistanceOverlay()->setRawValue(true);
    static_cast<GPSRTKFactGroup*>(GPSManager::instance()->gpsRtk()->gpsRtkFactGroup())->connected()->setRawValue(true);
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.parameters().set(QStringLiteral("CP_DIST"), -1);
    // A vehicle that is set up, so that the setup pages have what they read.
    FlyViewTest::setUpPX4Parameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Picture link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    _app.window->setProperty("_currentView", QStringLiteral("fly"));
    const QGeoCoordinate origin(47.3977, 8.5456);
    _connection->fly(origin.latitude(), origin.longitude());
    _connection->vehicle.send(mavlink_pack_gps_raw_int, uint64_t(0), uint8_t(6), int32_t(473977000), int32_t(85456000),
        int32_t(400000), uint16_t(70), uint16_t(120), uint16_t(0), uint16_t(0), uint8_t(17), int32_t(0), uint32_t(0),
        uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
    sendObstacles(*_connection);
    sendArmStatus(*_connection, 0);
    // 12 blocks pending and 36 loaded give 36 of 48, so the progress line stands at three quarters
    // in the pictures.
    _connection->vehicle.send(mavlink_pack_terrain_report, int32_t(473977000), int32_t(85456000), uint16_t(100), 400.0f,
        30.0f, uint16_t(12), uint16_t(36));
    // Position is given as an offset from the vehicle: 0.004 north of 47.3977 is 47.40170, and
    // 0.003 east of 8.5456 is 8.54860. Both tuples have to be of the same type to form the list,
    // which is why the headings are written with a decimal point.
    for (const auto& [icao, callsign, north, east, heading] : { std::tuple { "4B1801", "SWR123", 0.004, 0.003, 225.0 },
             std::tuple { "3C6444", "DLH4AB", -0.003, -0.004, 60.0 } }) {
        feed->write(sbsLine(3, QLatin1String(icao),
            { { 11, QStringLiteral("4500") }, { 14, QString::number(origin.latitude() + north, 'f', 5) },
                { 15, QString::number(origin.longitude() + east, 'f', 5) }, { 19, QStringLiteral("0") } }));
        feed->write(sbsLine(1, QLatin1String(icao), { { 10, QLatin1String(callsign) } }));
        feed->write(sbsLine(4, QLatin1String(icao), { { 13, QString::number(heading) } }));
    }
    feed->flush();
    // Waiting for the second aircraft is enough for both, since TCP keeps the order and the first
    // one's lines were written ahead of it.
    QTRY_VERIFY(find(QStringLiteral("adsbTarget_3C6444")));
    QTRY_VERIFY(find(QStringLiteral("remoteIDIndicator"))->property("visible").toBool());
    QTRY_VERIFY(find(QStringLiteral("terrainProgress"))->property("visible").toBool());
    // The error is set on the vehicle directly. It feeds the banner that the notice below must not
    // cover.
    vehicle->setPrearmError(QStringLiteral("PreArm: Compass not calibrated"));

    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _app.window->resize(size);
        QTRY_COMPARE(_app.window->size(), size);
        QObject* const map = flyMap();
        // Zoom and centre are set in each pass, so that both pictures show the same place whatever
        // the resizing did to the map.
        map->setProperty("zoomLevel", 16.0);
        map->setProperty("center", QVariant::fromValue(origin));
        // The ground drawn whole, not grey squares still on their way.
        QTRY_VERIFY_WITH_TIMEOUT(map->property("tilesLoaded").toBool(), 30000);
        QVERIFY(find(QStringLiteral("obstacleOverlay"))->property("visible").toBool());
        QVERIFY(find(QStringLiteral("prearmErrorBanner"))->property("visible").toBool());
        // A notice over the Fly view (the vehicle's missing parameters, say) leaves the banner
        // readable, and nothing modal is left over the view the vehicle is flown from.
        QVERIFY(QMetaObject::invokeMethod(_app.window, "showAppNotice",
            Q_ARG(QVariant,
                QVariant(QStringLiteral("Parameters are missing from firmware. You may be running a "
                                        "version of firmware which is not fully supported or your "
                                        "firmware has a bug in it. Missing params: 1:CAL_GYRO0_ID")))));
        QObject* const notice = find(QStringLiteral("appNotice"));
        QTRY_VERIFY(notice && notice->property("opened").toBool());
        FlyViewTest::settle(_app.window);
        QQuickItem* const banner = item(QStringLiteral("prearmErrorBanner"));
        const QRectF bannerRect = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        // A popup's x and y are relative to its parent item, and the popup cannot be mapped
        // itself. Its corner is therefore mapped through the parent, to compare it with the banner
        // in scene coordinates.
        auto* const noticeParent = notice->property("parent").value<QQuickItem*>();
        QVERIFY(noticeParent);
        const QPointF noticeOrigin
            = noticeParent->mapToScene(QPointF(notice->property("x").toDouble(), notice->property("y").toDouble()));
        const QRectF noticeRect(
            noticeOrigin, QSizeF(notice->property("width").toDouble(), notice->property("height").toDouble()));
        QVERIFY2(!noticeRect.intersects(bannerRect),
            qPrintable(
                QStringLiteral("notice at %1, banner ends at %2").arg(noticeRect.top()).arg(bannerRect.bottom())));
        QVERIFY(!FlyViewTest::findIf(_app.window, [](QObject* object) {
            return object->inherits("QQuickPopup") && object->property("opened").toBool()
                && object->property("modal").toBool();
        }));
        QVERIFY(FlyViewTest::shoot(
            _app.window, QStringLiteral("flyview-services-%1x%2").arg(size.width()).arg(size.height()), 6));
        // The Remote ID page open under its indicator.
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("remoteIDPopup")), "show"));
        QTRY_VERIFY(find(QStringLiteral("remoteIDPopup"))->property("opened").toBool());
        QVERIFY(FlyViewTest::shoot(
            _app.window, QStringLiteral("flyview-remoteid-%1x%2").arg(size.width()).arg(size.height()), 4));
        // Closes the Remote ID page and the notice before the next size, whose first picture shows
        // the view without the page.
        FlyViewTest::closePopups(_app.window);
    }
    _app.window->resize(1280, 800);
    // Switched off before the socket closes, as in adsbTrafficOnMap(), because the manager would
    // report a lost feed.
    adsb->adsbServerConnectEnabled()->setRawValue(false);
    feed->close();
}

// This main creates no application object. The one the tests need comes up through _app in
// initTestCase().
QTEST_APPLESS_MAIN(tst_FlyViewServices)
#include "tst_FlyViewServices.moc"
