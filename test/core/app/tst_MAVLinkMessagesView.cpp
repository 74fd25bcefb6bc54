// The MAVLink inspector page in the main window, offscreen, against a scripted PX4 vehicle over UDP
// that sends the traffic of a busy vehicle: telemetry, a second GPS receiver, obstacle distances,
// ADS-B traffic, status texts and a Remote ID component (236). The operator opens the page, goes
// through every message and both component choices while the window changes size, and the vehicle
// comes back on its system id as ArduPilot while the page is open.
//
// Built with the address sanitizer where the compiler has it; freed memory is then filled, so a view
// that still arranges an item it has deleted crashes the test at once instead of now and then.

#include "FlyViewTestSupport.h"
#include "TestVehicleStreams.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/adsb_vehicle.h"
#include "msgs/gps2_raw.h"
#include "msgs/gps_raw_int.h"
#include "msgs/heartbeat.h"
#include "msgs/obstacle_distance.h"
#include "msgs/open_drone_id_arm_status.h"
#include "msgs/statustext.h"
#include "msgs/sys_status.h"
#include "msgs/vfr_hud.h"

#include <QtCore/QPointer>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
// Qt's own allocations at exit are outside the test's concern; the fill makes a use after free fail
// every time.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:max_free_fill_size=65536:free_fill_byte=85";
}
#endif

using FlyViewTest::VehicleConnection;

namespace {

constexpr uint8_t remoteIdComponent = 236; // MAV_COMP_ID_ODID_TXRX_1

} // namespace

class tst_MAVLinkMessagesView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void staysUpWithABusyVehicleAndAFirmwareChange();

private:
    QQuickItem* _item(const QString& name) const;
    void _click(const QString& name);
    void _openInspector();
    // The busy vehicle's streams, sent by the vehicle's autopilot and its Remote ID component.
    void _addStreams(TestVehicle& vehicle);
    // Every message button in turn, each followed by a change of the window's width; then each
    // component on its own and all of them again.
    void _goThroughMessages(int minimumButtons);
    // What was deleted goes now, then the window is made wider or narrower and the page follows.
    void _resizeAfterDeletes(int step);

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
    int _tick = 0;
};

void tst_MAVLinkMessagesView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    // Shown, the window draws frames of its own, and its layouts are arranged as in the program.
    _app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
}

void tst_MAVLinkMessagesView::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

QQuickItem* tst_MAVLinkMessagesView::_item(const QString& name) const
{
    QQuickItem* const loader = FlyViewTest::findItem(_app.window, QStringLiteral("analyzePageLoader"));
    auto* const page = loader ? qvariant_cast<QQuickItem*>(loader->property("item")) : nullptr;
    if (page) {
        if (auto* const item = page->findChild<QQuickItem*>(name)) {
            return item;
        }
    }
    return FlyViewTest::findItem(_app.window, name);
}

void tst_MAVLinkMessagesView::_click(const QString& name)
{
    QQuickItem* const item = _item(name);
    QVERIFY2(item, qPrintable(name));
    QVERIFY2(item->isEnabled(), qPrintable(name));
    QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
}

void tst_MAVLinkMessagesView::_openInspector()
{
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showAnalyzeTool"));
    QTRY_VERIFY(_item(QStringLiteral("analyzePageLoader")));
    int index = -1;
    for (int i = 0; index < 0 && _item(QStringLiteral("analyzeButton%1").arg(i)); i++) {
        if (_item(QStringLiteral("analyzeButton%1").arg(i))->property("text").toString()
            == QStringLiteral("MAVLink Inspector")) {
            index = i;
        }
    }
    QVERIFY(index >= 0);
    _click(QStringLiteral("analyzeButton%1").arg(index));
    QTRY_VERIFY(_item(QStringLiteral("messageDetails")));
}

void tst_MAVLinkMessagesView::_addStreams(TestVehicle& vehicle)
{
    TestVehicleStreams& streams = vehicle.streams();
    streams.addStream(MAVLINK_MSG_ID_ATTITUDE, 4, [&vehicle, this] {
        const float t = float(++_tick) * 0.05f;
        vehicle.send(
            mavlink_pack_attitude, uint32_t(_tick * 250), std::sin(t) * 0.1f, std::cos(t) * 0.1f, t, 0.f, 0.f, 0.01f);
    });
    streams.addStream(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, 4, [&vehicle, this] {
        vehicle.send(mavlink_pack_global_position_int, uint32_t(_tick * 250), int32_t(473977420 + _tick),
            int32_t(85455940), int32_t(508100), int32_t(20000), int16_t(100), int16_t(0), int16_t(0), uint16_t(9000));
    });
    streams.addStream(MAVLINK_MSG_ID_OBSTACLE_DISTANCE, 4, [&vehicle, this] {
        uint16_t distances[72];
        for (int i = 0; i < 72; i++) {
            distances[i] = uint16_t(300 + (i * 37 + _tick) % 1200);
        }
        vehicle.send(mavlink_pack_obstacle_distance, uint64_t(_tick) * 250000, uint8_t(0), distances, uint8_t(5),
            uint16_t(20), uint16_t(1500), 5.f, 0.f, uint8_t(12));
    });
    streams.addStream(MAVLINK_MSG_ID_GPS_RAW_INT, 1, [&vehicle] {
        vehicle.send(mavlink_pack_gps_raw_int, uint64_t(0), uint8_t(3), int32_t(473977420), int32_t(85455940),
            int32_t(508100), uint16_t(80), uint16_t(120), uint16_t(500), uint16_t(9000), uint8_t(14), int32_t(0),
            uint32_t(0), uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(0));
    });
    streams.addStream(MAVLINK_MSG_ID_GPS2_RAW, 1, [&vehicle] {
        vehicle.send(mavlink_pack_gps2_raw, uint64_t(0), uint8_t(6), int32_t(473977420), int32_t(85455940),
            int32_t(508100), uint16_t(30), uint16_t(50), uint16_t(500), uint16_t(9000), uint8_t(22), uint8_t(12),
            uint32_t(500), uint16_t(0), int32_t(556000), uint32_t(14), uint32_t(20), uint32_t(10), uint32_t(0));
    });
    streams.addStream(MAVLINK_MSG_ID_SYS_STATUS, 1, [&vehicle] {
        vehicle.send(mavlink_pack_sys_status, uint32_t(0), uint32_t(0), uint32_t(0), uint16_t(200), uint16_t(15200),
            int16_t(800), int8_t(76), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0),
            uint32_t(0), uint32_t(0), uint32_t(0));
    });
    streams.addStream(MAVLINK_MSG_ID_VFR_HUD, 1,
        [&vehicle] { vehicle.send(mavlink_pack_vfr_hud, 5.f, 5.f, int16_t(90), uint16_t(40), 20.f, 0.f); });
    streams.addStream(MAVLINK_MSG_ID_ADSB_VEHICLE, 3, [&vehicle, this] {
        static const char* const callsigns[] = { "DLH123", "SWR45", "NOALT1" };
        const int target = _tick % 3;
        vehicle.send(mavlink_pack_adsb_vehicle, uint32_t(0xA1B2C3 + target), int32_t(474000000 + _tick * 10),
            int32_t(85400000), uint8_t(0), int32_t(900000), uint16_t(9000), uint16_t(6000), int16_t(0),
            callsigns[target], uint8_t(0), uint8_t(1), uint16_t(target == 2 ? 29 : 31), uint16_t(0));
    });
    streams.addStream(MAVLINK_MSG_ID_STATUSTEXT, 1, [&vehicle] {
        vehicle.send(mavlink_pack_statustext, uint8_t(6), "INFO: Takeoff detected", uint16_t(0), uint8_t(0));
    });
    // The Remote ID transmitter: a component of its own, with its heartbeat and arming status.
    streams.addStream(MAVLINK_MSG_ID_OPEN_DRONE_ID_ARM_STATUS, 1, [&vehicle] {
        mavlink_message_t message {};
        mavlink_pack_heartbeat(vehicle.systemId(), remoteIdComponent, 0, &message, uint8_t(34), uint8_t(8), uint8_t(0),
            uint32_t(0), uint8_t(4), uint8_t(3));
        vehicle.sendMessage(message);
        mavlink_pack_open_drone_id_arm_status(
            vehicle.systemId(), remoteIdComponent, 0, &message, uint8_t(1), "missing operator id");
        vehicle.sendMessage(message);
    });
}

void tst_MAVLinkMessagesView::_resizeAfterDeletes(int step)
{
    const int width = 1280 + 40 * (step % 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _app.window->resize(width, 800);
    // The new size reaches the items now, ahead of the frame that the deletions asked for.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(_app.window->contentItem()->width(), qreal(width));
    FlyViewTest::settle(_app.window, 1);
}

void tst_MAVLinkMessagesView::_goThroughMessages(int minimumButtons)
{
    QTRY_VERIFY_WITH_TIMEOUT(_item(QStringLiteral("messageButton%1").arg(minimumButtons - 1)), 10000);
    int widthStep = 0;
    for (int i = 0; _item(QStringLiteral("messageButton%1").arg(i)); i++) {
        QQuickItem* const button = _item(QStringLiteral("messageButton%1").arg(i));
        const QString name = button->property("text").toString().remove(QStringLiteral(" *"));
        _click(QStringLiteral("messageButton%1").arg(i));
        QTRY_VERIFY2(
            _item(QStringLiteral("messageName"))->property("text").toString().startsWith(name + QLatin1Char(' ')),
            qPrintable(name));
        // The rows of the message shown before go now, and the window changes size before the page
        // is arranged again.
        _resizeAfterDeletes(++widthStep);
    }
    QQuickItem* const components = _item(QStringLiteral("componentCombo"));
    QVERIFY(components);
    QTRY_VERIFY(components->isVisible());
    const int choices = components->property("count").toInt();
    QCOMPARE(choices, 3); // all, the autopilot and the Remote ID component
    for (int choice : { 1, 2, 0 }) {
        QVERIFY(QMetaObject::invokeMethod(components, "activated", Q_ARG(int, choice)));
        QTRY_COMPARE(components->property("currentIndex").toInt(), choice);
        _resizeAfterDeletes(++widthStep);
    }
    FlyViewTest::settle(_app.window);
}

void tst_MAVLinkMessagesView::staysUpWithABusyVehicleAndAFirmwareChange()
{
    _app.window->resize(1280, 800);
    _openInspector();
    _connection = std::make_unique<VehicleConnection>();
    TestVehicle& vehicle = _connection->vehicle;
    _addStreams(vehicle);
    Vehicle* const px4 = _connection->connect(QStringLiteral("Inspector link"));
    QVERIFY(px4);
    const QPointer<Vehicle> old(px4);
    // Heartbeats of both components, the ten streams and what the vehicle sends when it connects.
    _goThroughMessages(12);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The same system id comes back as ArduPilot while the page is open.
    vehicle.setAutopilot(3);
    vehicle.sendHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(!old, 10000);
    QTRY_VERIFY(MultiVehicleManager::instance()->activeVehicle());
    QVERIFY(MultiVehicleManager::instance()->activeVehicle()->apmFirmware());
    if (_item(QStringLiteral("messageDetails"))) {
        // The old vehicle's messages and their rows went with it.
        _resizeAfterDeletes(1);
    } else {
        // A vehicle that needs setting up may have taken the operator to its setup.
        _openInspector();
    }
    _goThroughMessages(12);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(qvariant_cast<QQuickItem*>(_item(QStringLiteral("analyzePageLoader"))->property("item"))
                 ->property("pageName")
                 .toString(),
        QStringLiteral("MAVLink Inspector"));
}

QTEST_APPLESS_MAIN(tst_MAVLinkMessagesView)
#include "tst_MAVLinkMessagesView.moc"
