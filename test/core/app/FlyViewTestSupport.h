#pragma once

// Fixtures of the Fly view tests: the application after a normal boot (root window, tool bar, Fly
// view) with the first-run prompts already answered and no automatic links, scripted test vehicles
// connected over UDP links on 127.0.0.1, and a finder for the window's items and popups by name.

#include "AutoConnectSettings.h"
#include "Fact.h"
#include "FlightMapSettings.h"
#include "GeoFenceManager.h"
#include "InitialConnectStateMachine.h"
#include "KVXCameraManager.h"
#include "KVXDeviceInfo.h"
#include "KVXPositionManager.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MapProviderServers.h"
#include "MissionManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "RallyPointManager.h"
#include "SettingsManager.h"
#include "TestHttpServer.h"
#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "TestVehicleMission.h"
#include "TestVehicleParameters.h"
#include "TestVehicleTelemetry.h"
#include "../../comms/UdpTestLink.h"
#include "UrlFactory.h"
#include "Vehicle.h"
#include "msgs/attitude.h"
#include "msgs/extended_sys_state.h"
#include "msgs/global_position_int.h"
#include "msgs/home_position.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace FlyViewTest {

struct App {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestArguments> args;
    std::unique_ptr<KVXApplication> app;
    QQuickWindow* window = nullptr;
    // Written to the settings file before set-up, as a previous run (or a hand edit) left them.
    QVariantMap storedSettings;

    // Boots with the root window; one per test process (Qt's animation timer outlives it).
    bool boot()
    {
        useTestRuntimeDirectory();
        useTestCredentialStore();
        QStandardPaths::setTestModeEnabled(true);
        dir = std::make_unique<QTemporaryDir>();
        // A home of the test's own: the tile cache and the telemetry folder live below it.
        qputenv("HOME", QFile::encodeName(dir->path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
        args = std::make_unique<TestArguments>();
        app = std::make_unique<KVXApplication>(args->argc, args->argv(), false);
        keepUdpAutoConnectOff();
        {
            // In the application's own settings file, which its construction named.
            QSettings settings;
            settings.setValue(QStringLiteral("firstRunPromptIdsShown"), QStringLiteral("1,2"));
            for (auto stored = storedSettings.cbegin(); stored != storedSettings.cend(); ++stored) {
                settings.setValue(stored.key(), stored.value());
            }
        }
        app->setUp();
        // The tests see only the traffic they cause.
        InitialConnectStateMachine::setAutoStart(false);
        KVXCameraManager::setAutopilotDiscoveryEnabled(false);
        window = KVXApplication::rootQuickWindow();
        return window != nullptr;
    }

    void shutDown()
    {
        app->tearDown();
        app.reset();
        args.reset();
        dir.reset();
    }
};

// A 256 x 256 PNG map tile: plain ground with a grid of blocks that runs on into the neighbouring
// tiles, and two roads across it when asked.
inline QByteArray groundTile(bool roads)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xe6, 0xe2, 0xd6));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xcf, 0xdc, 0xb8), 1));
    for (int i = 32; i < 256; i += 64) {
        painter.drawLine(i, 0, i, 256);
        painter.drawLine(0, i, 256, i);
    }
    if (roads) {
        painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 8));
        painter.drawLine(0, 128, 256, 128);
        painter.drawLine(128, 0, 128, 256);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every map provider points at the listening server, the network counts as up, and the flight map
// shows the first provider.
inline void useTileServer(const TestHttpServer& server)
{
    for (int family = 0; family < MapProviderServers::ServerCount; family++) {
        MapProviderServers::setBaseUrl(MapProviderServers::Server(family), server.url(QString()));
    }
    KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
    const QString first = UrlFactory::providerTypes().first();
    FlightMapSettings* map = SettingsManager::instance()->flightMapSettings();
    map->mapProvider()->setRawValue(first.section(QLatin1Char(' '), 0, 0));
    map->mapType()->setRawValue(first.section(QLatin1Char(' '), 1));
}

// The terrain service's carpets on the server: 10 x 10 cells over the area asked, each with the
// height (metres, rounded) the function gives its centre.
inline void serveTerrain(TestHttpServer& server, const std::function<double(const QGeoCoordinate&)>& height)
{
    server.setHandler(QStringLiteral("/api/v1/carpet"), [height](const QString& target) {
        const QStringList points
            = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("points")).split(QLatin1Char(','));
        TestHttpServer::Response response;
        if (points.count() != 4) {
            response.status = 400;
            return response;
        }
        const double south = points.at(0).toDouble();
        const double west = points.at(1).toDouble();
        const double north = points.at(2).toDouble();
        const double east = points.at(3).toDouble();
        constexpr int cells = 10;
        QJsonArray rows;
        double low = 1e9;
        double high = -1e9;
        for (int row = 0; row < cells; row++) {
            QJsonArray columns;
            for (int column = 0; column < cells; column++) {
                const QGeoCoordinate centre(
                    south + (north - south) * (row + 0.5) / cells, west + (east - west) * (column + 0.5) / cells);
                const int value = int(std::lround(height(centre)));
                low = std::min(low, double(value));
                high = std::max(high, double(value));
                columns.append(value);
            }
            rows.append(columns);
        }
        const QJsonObject data {
            { "bounds", QJsonObject { { "sw", QJsonArray { south, west } }, { "ne", QJsonArray { north, east } } } },
            { "stats", QJsonObject { { "min", low }, { "max", high }, { "avg", (low + high) / 2 } } },
            { "carpet", rows },
        };
        response.body
            = QJsonDocument(QJsonObject { { "status", "success" }, { "data", data } }).toJson(QJsonDocument::Compact);
        return response;
    });
}

// Map tiles from a server on 127.0.0.1: every provider points at it, the network counts as up, and
// the flight map shows the first provider, whose tiles the server draws on demand (a plain ground
// with a grid, so that the map reads as a map in the pictures).
class TileServer
{
public:
    int requestCount() const { return int(_server.requests().size()); }

    bool start()
    {
        _server.setFallback([](const QString&) {
            TestHttpServer::Response response;
            response.body = groundTile(true);
            return response;
        });
        // The elevation service: flat ground 400 m above sea level for every tile asked, so that the
        // plans the Plan view keeps for the vehicles get their terrain.
        serveTerrain(_server, [](const QGeoCoordinate&) { return 400.0; });
        if (!_server.listen()) {
            return false;
        }
        useTileServer(_server);
        return true;
    }

private:
    TestHttpServer _server;
};

// Every object below the window: items, popups (whose contents live in the overlay), loaded pages;
// the first for which visit returns true, or null.
inline QObject* findIf(QQuickWindow* window, const std::function<bool(QObject*)>& visit)
{
    QList<QObject*> pending { window->contentItem() };
    pending += window->children();
    QSet<QObject*> seen;
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        if (!object || seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        if (visit(object)) {
            return object;
        }
        pending += object->children();
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                pending.append(child);
            }
        }
    }
    return nullptr;
}

inline QObject* find(QQuickWindow* window, const QString& objectName)
{
    return findIf(window, [&objectName](QObject* object) { return object->objectName() == objectName; });
}

// Closes the messages of test links that lost their port to another process (see UdpTestLink): the
// application tells of each bind failure, and the open message would take the test's next click.
inline void closeLostPortMessages()
{
    for (QWindow* const top : QGuiApplication::topLevelWindows()) {
        auto* const window = qobject_cast<QQuickWindow*>(top);
        for (int closed = 0; window && closed < 10; closed++) {
            QObject* const message = findIf(window, [](QObject* object) {
                return object->property("title").toString() == QLatin1String("UDP Link Error")
                    && object->property("text").toString().endsWith(QLatin1String("Failed to bind UDP socket to port"))
                    && object->property("opened").toBool();
            });
            if (!message) {
                break;
            }
            QMetaObject::invokeMethod(message, "close");
            // The next queued message opens once this one has closed.
            (void)QTest::qWaitFor([message] { return !message->property("opened").toBool(); }, 2000);
        }
    }
}

inline QQuickItem* findItem(QQuickWindow* window, const QString& objectName)
{
    return qobject_cast<QQuickItem*>(find(window, objectName));
}

// A fix of the ground station from an NMEA receiver on a UDP port, taken as the "NMEA GPS Device"
// setting "UDP Port" takes it (the link manager opens the port at its next pass); the fix is sent
// once a second of its own clock until the position manager accepted it. The setting is switched
// off again before returning.
inline bool feedGroundStationFix(const QGeoCoordinate& fix)
{
    AutoConnectSettings* const autoConnect = SettingsManager::instance()->autoConnectSettings();
    quint16 port = 0;
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
    }
    autoConnect->nmeaUdpPort()->setRawValue(port);
    autoConnect->autoConnectNmeaPort()->setRawValue(QStringLiteral("UDP Port"));
    const auto sentence = [](const QByteArray& body) {
        quint8 sum = 0;
        for (const char c : body) {
            sum ^= quint8(c);
        }
        return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
    };
    const auto angle = [](double value, int degreeDigits) {
        const double magnitude = std::abs(value);
        const int degrees = int(magnitude);
        return QByteArray::number(degrees).rightJustified(degreeDigits, '0')
            + QByteArray::number((magnitude - degrees) * 60.0, 'f', 4).rightJustified(7, '0');
    };
    const QByteArray latitude = angle(fix.latitude(), 2) + (fix.latitude() < 0 ? ",S" : ",N");
    const QByteArray longitude = angle(fix.longitude(), 3) + (fix.longitude() < 0 ? ",W" : ",E");
    QUdpSocket sender;
    int second = 0;
    const bool accepted = QTest::qWaitFor(
        [&] {
            const QByteArray time = "1200" + QByteArray::number(second++ % 60).rightJustified(2, '0');
            sender.writeDatagram(sentence("GPRMC," + time + ",A," + latitude + "," + longitude + ",0.0,0.0,230394,,")
                    + sentence("GPGGA," + time + "," + latitude + "," + longitude + ",1,08,0.9,545.4,M,46.9,M,,"),
                QHostAddress::LocalHost, port);
            const QGeoCoordinate station = KVXPositionManager::instance()->gcsPosition();
            return station.isValid() && station.distanceTo(fix) < 1.0;
        },
        20000);
    autoConnect->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    return accepted;
}

// Closes every drop-down and dialog of the window.
inline void closePopups(QQuickWindow* window)
{
    findIf(window, [](QObject* object) {
        if (object->inherits("QQuickPopup")) {
            QMetaObject::invokeMethod(object, "close");
        }
        return false;
    });
}

// Lets the window draw frames more frames (each waited for at most waitMsecs), so that what the
// last change started is laid out and drawn.
inline void settle(QQuickWindow* window, int frames = 2, int waitMsecs = 500)
{
    for (int frame = 0; frame < frames; frame++) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        swapped.wait(waitMsecs);
    }
}

// The window as drawn after settle(), saved as <name>.png into KVX_SCREENSHOT_DIR when that is set;
// false when the window gave no picture or it could not be saved.
inline bool shoot(QQuickWindow* window, const QString& name, int frames = 2, int waitMsecs = 500)
{
    settle(window, frames, waitMsecs);
    const QImage image = window->grabWindow();
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (image.isNull()) {
        return false;
    }
    return dir.isEmpty() || (QDir().mkpath(dir) && image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// A system id no earlier call of this process gave. The window takes the operator to setup only at
// a vehicle's first request since the start; a test that checks that pull connects under a fresh id.
inline uint8_t freshSystemId()
{
    static uint8_t next = 100;
    return next++;
}

// The booted program with its tile server answering and its window shown at that size.
template <typename Tiles>
inline bool bootShown(App& app, Tiles& tiles, const QSize& size)
{
    if (!app.boot() || !tiles.start()) {
        return false;
    }
    app.window->resize(size);
    return QTest::qWaitForWindowExposed(app.window);
}

// How long a test lets a vehicle's bring-up (heartbeat, parameters, plans) take before it gives up:
// the waits end as soon as the vehicle is there, and a loaded machine stretches it far beyond its
// usual second.
constexpr int vehicleBringUpMs = 30000;

// The parameters of a PX4 quadrotor that is set up, as the setup pages read them once the vehicle's
// parameters are in. A parameter they miss opens a message that waits for OK, over every later click.
inline void setUpPX4Parameters(TestVehicleParameters& parameters)
{
    const QList<QPair<const char*, int>> integers { { "SYS_AUTOSTART", 4001 }, { "SYS_AUTOCONFIG", 0 },
        { "COM_RC_IN_MODE", 0 }, { "RC_MAP_ROLL", 1 }, { "RC_MAP_PITCH", 2 }, { "RC_MAP_YAW", 4 },
        { "RC_MAP_THROTTLE", 3 }, { "RC_MAP_FLTMODE", 5 }, { "RC_MAP_MODE_SW", 0 }, { "CAL_GYRO0_ID", 1310988 },
        { "CAL_ACC0_ID", 1310988 }, { "CAL_MAG0_ID", 396825 }, { "BAT1_SOURCE", 0 }, { "BAT1_N_CELLS", 4 } };
    for (const auto& [name, value] : integers) {
        parameters.setInt(QLatin1String(name), value);
    }
    parameters.set(QStringLiteral("BAT1_V_CHARGED"), 4.05f);
    parameters.set(QStringLiteral("BAT1_V_EMPTY"), 3.5f);
}

// A ground station link to a test vehicle, and the vehicle it brought, made active.
class VehicleConnection
{
public:
    // PX4 quadrotor unless told otherwise.
    explicit VehicleConnection(uint8_t systemId = 1)
    {
        vehicle.setSystemId(systemId);
        vehicle.setAutopilot(12);
        vehicle.setVehicleType(2);
        vehicle.setMode(1, 0); // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, the firmware's first mode
        vehicle.commands().setFollowsModeAndArming(true);
    }

    ~VehicleConnection() { disconnect(); }

    Vehicle* connect(const QString& name)
    {
        if (!vehicle.start()) {
            return nullptr;
        }
        const UdpTestLink::Connected connected = UdpTestLink::connect(name, vehicle.port());
        if (connected.lostRaces > 0) {
            closeLostPortMessages();
        }
        _config = connected.configuration;
        if (!_config) {
            return nullptr;
        }
        vehicle.setTarget(QHostAddress::LocalHost, connected.localPort);
        MultiVehicleManager* const manager = MultiVehicleManager::instance();
        vehicle.startHeartbeats(200);
        const uint8_t id = vehicle.systemId();
        // Up and, when it is the only one, active.
        if (!QTest::qWaitFor([manager, id] {
                Vehicle* vehicle = manager->getVehicleById(id);
                return vehicle && (manager->vehicles()->count() > 1 || manager->activeVehicle() == vehicle);
            }, vehicleBringUpMs)) {
            return nullptr;
        }
        return manager->getVehicleById(id);
    }

    // Armed, in the air at a position with an attitude and a home.
    void fly(double latitude = 47.3977, double longitude = 8.5456)
    {
        vehicle.setMode(uint8_t(vehicle.baseMode() | 128 | 1), vehicle.customMode());
        vehicle.sendHeartbeat();
        vehicle.send(mavlink_pack_extended_sys_state, uint8_t(0), uint8_t(2)); // MAV_LANDED_STATE_IN_AIR
        sendPosition(latitude, longitude, 30.0);
        const float q[4] = { 1, 0, 0, 0 };
        vehicle.send(mavlink_pack_home_position, int32_t((latitude - 0.001) * 1e7), int32_t(longitude * 1e7),
            int32_t(400000), 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f, 0.0f, uint64_t(0));
        vehicle.send(mavlink_pack_attitude, uint32_t(0), 0.2f, -0.1f, 1.0f, 0.0f, 0.0f, 0.0f);
    }

    void sendPosition(double latitude, double longitude, double relativeAltitude)
    {
        vehicle.send(mavlink_pack_global_position_int, uint32_t(0), int32_t(latitude * 1e7), int32_t(longitude * 1e7),
            int32_t((400.0 + relativeAltitude) * 1000), int32_t(relativeAltitude * 1000), int16_t(0), int16_t(0),
            int16_t(0), uint16_t(9000));
    }

    void disconnect()
    {
        vehicle.stopHeartbeats();
        if (_config) {
            LinkManager* const links = LinkManager::instance();
            if (_config->link()) {
                _config->link()->disconnect();
            }
            links->removeConfiguration(_config.get());
            _config.reset();
        }
    }

    TestVehicle vehicle;

private:
    SharedLinkConfigurationPtr _config;
};

// A plan item of the test vehicle at the coordinate, 30 m up.
inline TestVehicleMission::Item planItem(uint16_t command, const QGeoCoordinate& coordinate, float param1 = 0)
{
    TestVehicleMission::Item item;
    item.command = command;
    item.params[0] = param1;
    item.x = int32_t(std::lround(coordinate.latitude() * 1e7));
    item.y = int32_t(std::lround(coordinate.longitude() * 1e7));
    item.z = 30;
    return item;
}

// Reads the mission, geofence and rally points from the vehicle, as its bring-up does.
inline bool loadPlans(Vehicle* vehicle)
{
    QSignalSpy mission(vehicle->service<MissionManager>(), &PlanManager::newMissionItemsAvailable);
    QSignalSpy fence(vehicle->service<GeoFenceManager>(), &GeoFenceManager::loadComplete);
    QSignalSpy rally(vehicle->service<RallyPointManager>(), &RallyPointManager::loadComplete);
    vehicle->service<MissionManager>()->loadFromVehicle();
    vehicle->service<GeoFenceManager>()->loadFromVehicle();
    vehicle->service<RallyPointManager>()->loadFromVehicle();
    return QTest::qWaitFor([&] { return mission.count() == 1 && fence.count() == 1 && rally.count() == 1; }, 5000);
}

// Until the tool bar shows what the streaming vehicle reports: its satellites and its battery.
inline bool toolBarShowsTelemetry(QQuickWindow* window, const TestVehicleTelemetry::State& state)
{
    return QTest::qWaitFor([window, &state] {
        QObject* const gps = find(window, QStringLiteral("gpsIndicator"));
        QObject* const battery = find(window, QStringLiteral("batteryIndicator"));
        return gps && battery && gps->property("text").toString() == QString::number(state.satellites)
            && battery->property("text").toString().startsWith(QString::number(state.remainingPercent) + QLatin1Char('%'));
    }, 5000);
}

// Waits until the last vehicle has gone (the links' removal runs in two phases).
inline bool waitForNoVehicles()
{
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    return QTest::qWaitFor([manager] { return manager->vehicles()->count() == 0 && !manager->activeVehicle(); }, 10000);
}

} // namespace FlyViewTest
