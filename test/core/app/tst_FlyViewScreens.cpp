// The main window as the operator first sees it, at 1920x1080 and 1280x800: no vehicle, a PX4
// vehicle flying its plan over tiles from a server on 127.0.0.1, an ArduPilot vehicle whose arming
// check fails (its problem shown in the main status drop-down), and the map without a network. Each state is checked for a tool bar that
// fits the window; with KVX_SCREENSHOT_DIR set, each is saved there as a PNG.

#include "FirmwarePlugin.h"
#include "FlyViewTestSupport.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/statustext.h"

#include <QtCore/QDir>

using FlyViewTest::VehicleConnection;

class tst_FlyViewScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void screens_data();
    void screens();

private:
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    // A mission round a block, a fence about it and two rally points, near the flight.
    static void _givePlan(TestVehicleMission& plans);
    // Every indicator the tool bar shows ends inside the window.
    void _checkToolBarFits();
    // Between the fractions of the window's width given (and over the map's middle rows), the
    // map's own fill colour, where no tile is drawn, shows nowhere.
    bool _groundShown(double left, double right) const
    {
        const QImage image = _app.window->grabWindow();
        const QColor empty(0xe0, 0xe0, 0xe0);
        for (int y = image.height() / 10; y < image.height() * 6 / 10; y += 23) {
            for (int x = int(image.width() * left); x < int(image.width() * right); x += 29) {
                if (image.pixelColor(x, y) == empty) {
                    return false;
                }
            }
        }
        return true;
    }

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
    std::unique_ptr<TestVehicleTelemetry> _telemetry;
};

void tst_FlyViewScreens::initTestCase()
{
    // The local tile server answers every path with a map picture, which an elevation tile is
    // not: the vehicles here ask no terrain.
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
}

void tst_FlyViewScreens::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_FlyViewScreens::init()
{
    failOnUnexpectedWarnings();
}

void tst_FlyViewScreens::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    _telemetry.reset();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

void tst_FlyViewScreens::_givePlan(TestVehicleMission& plans)
{
    const auto at = [](uint16_t command, double latitude, double longitude, float param1 = 0) {
        return FlyViewTest::planItem(command, QGeoCoordinate(latitude, longitude), param1);
    };
    plans.items(0) = { at(22, 0, 0), at(16, 47.3980, 8.5452), at(16, 47.3990, 8.5452), at(16, 47.3990, 8.5478),
        at(16, 47.3980, 8.5478), at(21, 47.3977, 8.5465) };
    plans.items(1) = { at(5001, 47.3970, 8.5440, 4), at(5001, 47.3998, 8.5440, 4), at(5001, 47.3998, 8.5490, 4),
        at(5001, 47.3970, 8.5490, 4), at(5004, 47.3985, 8.5465, 40) };
    plans.items(2) = { at(5100, 47.3974, 8.5447), at(5100, 47.3994, 8.5484) };
}

void tst_FlyViewScreens::_checkToolBarFits()
{
    auto* bar = FlyViewTest::findItem(_app.window, QStringLiteral("productName"));
    QVERIFY(bar);
    QQuickItem* row = bar->parentItem();
    for (QQuickItem* item : row->childItems()) {
        if (item->isVisible() && item->width() > 0) {
            const QPointF right = item->mapToScene(QPointF(item->width(), 0));
            QVERIFY2(right.x() <= _app.window->width() + 0.5, qPrintable(item->objectName()));
        }
    }
}

void tst_FlyViewScreens::screens_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSize>("size");
    for (const char* state : { "no-vehicle", "px4-flying", "apm-arming-check", "offline" }) {
        for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
            const QString name = QStringLiteral("%1-%2x%3").arg(QLatin1String(state)).arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name)) << QString::fromLatin1(state) << size;
        }
    }
}

void tst_FlyViewScreens::screens()
{
    QFETCH(QString, state);
    QFETCH(QSize, size);
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);

    if (state == QLatin1String("px4-flying")) {
        _connection = std::make_unique<VehicleConnection>();
        _givePlan(_connection->vehicle.mission());
        Vehicle* vehicle = _connection->connect(QStringLiteral("PX4 link"));
        QVERIFY(vehicle);
        _connection->fly();
        QVERIFY(FlyViewTest::loadPlans(vehicle));
        QTRY_VERIFY(vehicle->flying());
        // A short flight north-east, for the trail.
        for (int step = 1; step <= 5; step++) {
            _connection->sendPosition(47.3977 + step * 0.0002, 8.5456 + step * 0.0003, 30.0 + step);
        }
        // Streaming from where the trail ends on: heading north-east at 5 m/s.
        TestVehicleTelemetry::State state;
        state.latitude = 47.3987;
        state.longitude = 8.5471;
        state.relativeAltitude = 35;
        state.rollDegrees = 8;
        state.pitchDegrees = -4;
        state.headingDegrees = 57;
        state.groundSpeed = 5;
        state.voltage = 15.1f;
        state.current = 14.2f;
        state.remainingPercent = 64;
        _telemetry = std::make_unique<TestVehicleTelemetry>(_connection->vehicle, state);
        QVERIFY(FlyViewTest::toolBarShowsTelemetry(_app.window, _telemetry->state()));
        // In the mode an operator flies in.
        uint8_t baseMode = 0;
        uint32_t customMode = 0;
        QVERIFY(vehicle->firmwarePlugin()->setFlightMode(vehicle, QStringLiteral("Position"), &baseMode, &customMode));
        _connection->vehicle.setMode(uint8_t(_connection->vehicle.baseMode() | baseMode), customMode);
        _connection->vehicle.sendHeartbeat();
        QTRY_COMPARE(vehicle->flightMode(), QStringLiteral("Position"));
        auto* map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
        map->setProperty("zoomLevel", 17.0);
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.3984, 8.5465)));
        QTRY_VERIFY(vehicle->coordinate().isValid());
        // The tiles of the new place are in: nowhere between the panels does the map's own fill
        // colour (no tile yet) show.
        QTRY_VERIFY_WITH_TIMEOUT(_groundShown(0.1, 0.8), 10000);
    } else if (state == QLatin1String("offline")) {
        // East of the flight: the tiles fetched for it on the left, never fetched ones on the right.
        KVXDeviceInfo::setInternetAvailableProvider([] { return false; });
        auto* map = FlyViewTest::findItem(_app.window, QStringLiteral("flyViewMap"));
        map->setProperty("zoomLevel", 17.0);
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.3984, 8.5465 + size.width() * 4e-6)));
        QObject* notice = FlyViewTest::find(_app.window, QStringLiteral("mapOfflineNotice"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->property("visible").toBool());
        _shoot(QString::fromLatin1(QTest::currentDataTag()));
        // Back online, the next tile fetched ends it.
        KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(35.68, 139.76 + size.width() * 1e-4)));
        QTRY_VERIFY_WITH_TIMEOUT(!notice->property("visible").toBool(), 10000);
        _checkToolBarFits();
        return;
    } else if (state == QLatin1String("apm-arming-check")) {
        _connection = std::make_unique<VehicleConnection>();
        _connection->vehicle.setArduPilot(2);
        Vehicle* vehicle = _connection->connect(QStringLiteral("ArduPilot link"));
        QVERIFY(vehicle);
        // On the ground at the map's centre, streaming.
        TestVehicleTelemetry::State state;
        state.latitude = 47.3984;
        state.longitude = 8.5465;
        state.headingDegrees = 120;
        _telemetry = std::make_unique<TestVehicleTelemetry>(_connection->vehicle, state);
        QVERIFY(FlyViewTest::toolBarShowsTelemetry(_app.window, _telemetry->state()));
        _connection->vehicle.send(
            mavlink_pack_statustext, uint8_t(2), "PreArm: Compass not calibrated", uint16_t(0), uint8_t(0));
        QTRY_VERIFY(!vehicle->prearmError().isEmpty());
        QObject* status = FlyViewTest::find(_app.window, QStringLiteral("mainStatusIndicator"));
        QTRY_COMPARE(status->property("statusText").toString(), QStringLiteral("Not Ready"));
        // The critical text's own box closes; the operator opens the problem list.
        FlyViewTest::closePopups(_app.window);
        QVERIFY(QMetaObject::invokeMethod(status, "clicked"));
        QObject* popup = FlyViewTest::find(_app.window, QStringLiteral("mainStatusPopup"));
        QTRY_VERIFY(popup->property("opened").toBool());
        QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("prearmErrorText")));
    }
    // The ground drawn whole in the picture, not squares still on their way.
    QObject* const map = FlyViewTest::find(_app.window, QStringLiteral("flyViewMap"));
    QTRY_VERIFY_WITH_TIMEOUT(map->property("tilesLoaded").toBool(), 20000);
    if (state == QLatin1String("no-vehicle")) {
        // The whole world, narrower than the window: it repeats east and west, edge to edge.
        QVERIFY(_groundShown(0.01, 0.99));
    }
    _shoot(QString::fromLatin1(QTest::currentDataTag()));
    _checkToolBarFits();
}

QTEST_APPLESS_MAIN(tst_FlyViewScreens)
#include "tst_FlyViewScreens.moc"
