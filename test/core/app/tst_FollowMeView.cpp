// Follow-me in the booted application, as the operator sets it up: the ground station's own fix comes
// from an NMEA receiver on a UDP port, a PX4 vehicle flies over UDP, and "Stream GCS Position" on the
// General settings page is chosen by hand. The boot's follow-me, its vehicle source and the firmware
// plugin then send (or stop sending) FOLLOW_TARGET to the scripted vehicle.

#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "FlyViewTestSupport.h"
#include "KVXPositionManager.h"
#include "msgs/follow_target.h"

#include <QtCore/QTimer>
#include <QtNetwork/QUdpSocket>

namespace {

constexpr double stationLatitude = 46.9512345;
constexpr double stationLongitude = 7.4387654;
// PX4's "Follow Me": main mode auto, sub mode follow target.
constexpr uint32_t px4FollowMe = (4u << 16) | (8u << 24);
constexpr uint32_t px4Position = 3u << 16;

QByteArray nmea(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body) {
        sum ^= quint8(c);
    }
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray nmeaAngle(double value, int degreeDigits)
{
    const double magnitude = std::abs(value);
    const int degrees = int(magnitude);
    return QByteArray::number(degrees).rightJustified(degreeDigits, '0')
        + QByteArray::number((magnitude - degrees) * 60.0, 'f', 5).rightJustified(8, '0');
}

} // namespace

class tst_FollowMeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamFollowsTheSettingChosenByHand();

private:
    // The entry of that text chosen in the setting's drop-down by hand: a click opens its list,
    // the arrow keys walk to the entry and Return takes it.
    bool _choose(const QString& text);
    // FOLLOW_TARGET keeps coming to the vehicle (two more within a second and a half).
    bool _streaming();

    FlyViewTest::App _app;
    FlyViewTest::VehicleConnection _connection;
    QUdpSocket _receiver;
    QTimer _fixes;
    quint16 _nmeaPort = 0;
    int _tick = 0;
};

void tst_FollowMeView::initTestCase()
{
    QVERIFY(_app.boot());
    _app.window->resize(QSize(1280, 800));
    QTRY_COMPARE(_app.window->size(), QSize(1280, 800));
    SettingsManager::instance()->appSettings()->followTarget()->setRawValue(0u);

    // The ground station's receiver sends its fix five times a second for the whole test.
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        _nmeaPort = probe.localPort();
    }
    AutoConnectSettings* const autoConnect = SettingsManager::instance()->autoConnectSettings();
    autoConnect->nmeaUdpPort()->setRawValue(_nmeaPort);
    autoConnect->autoConnectNmeaPort()->setRawValue(QStringLiteral("UDP Port"));
    connect(&_fixes, &QTimer::timeout, this, [this] {
        const QByteArray time = "1200" + QByteArray::number((_tick++ / 5) % 60).rightJustified(2, '0') + ".00";
        const QByteArray latitude = nmeaAngle(stationLatitude, 2) + ",N";
        const QByteArray longitude = nmeaAngle(stationLongitude, 3) + ",E";
        _receiver.writeDatagram(nmea("GPRMC," + time + ",A," + latitude + "," + longitude + ",0.0,0.0,230394,,")
                + nmea("GPGGA," + time + "," + latitude + "," + longitude + ",1,08,0.9,545.4,M,46.9,M,,"),
            QHostAddress::LocalHost, _nmeaPort);
    });
    _fixes.start(200);
    QTRY_VERIFY_WITH_TIMEOUT(KVXPositionManager::instance()->gcsPosition().isValid()
            && KVXPositionManager::instance()->gcsPosition().distanceTo(
                   QGeoCoordinate(stationLatitude, stationLongitude))
                < 1.0,
        20000);

    _connection.vehicle.setMode(1, px4Position);
    QVERIFY(_connection.connect(QStringLiteral("Follow-me link")));
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSettingsTool", Q_ARG(QVariant, QVariant())));
}

void tst_FollowMeView::cleanupTestCase()
{
    _fixes.stop();
    SettingsManager::instance()->autoConnectSettings()->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
    _connection.disconnect();
    _app.shutDown();
}

bool tst_FollowMeView::_choose(const QString& text)
{
    QObject* const row = FlyViewTest::findIf(_app.window, [](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible()
            && object->property("label").toString() == QLatin1String("Stream GCS Position");
    });
    auto* const combo = row ? row->property("comboBox").value<QQuickItem*>() : nullptr;
    int wanted = -1;
    if (!combo || !QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, wanted), Q_ARG(QString, text))
        || wanted < 0) {
        return false;
    }
    FlyViewTest::closePopups(_app.window);
    FlyViewTest::settle(_app.window);
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
        combo->mapToScene(QPointF(combo->width() / 2, combo->height() / 2)).toPoint());
    const QPointer<QObject> popup = combo->property("popup").value<QObject*>();
    if (!popup || !QTest::qWaitFor([popup] { return popup && popup->property("opened").toBool(); })) {
        return false;
    }
    for (int at = combo->property("highlightedIndex").toInt(); at != wanted; at += at < wanted ? 1 : -1) {
        QTest::keyClick(_app.window, at < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !popup->property("visible").toBool(); })
        && combo->property("currentText").toString() == text;
}

bool tst_FollowMeView::_streaming()
{
    const int before = _connection.vehicle.receivedCount(MAVLINK_MSG_ID_FOLLOW_TARGET);
    return QTest::qWaitFor(
        [&] { return _connection.vehicle.receivedCount(MAVLINK_MSG_ID_FOLLOW_TARGET) >= before + 2; }, 1500);
}

void tst_FollowMeView::streamFollowsTheSettingChosenByHand()
{
    AppSettings* const app = SettingsManager::instance()->appSettings();
    QVERIFY(!_streaming());

    // Always: the station's fix goes to the vehicle, whatever it flies.
    QVERIFY(_choose(QStringLiteral("Always")));
    QCOMPARE(app->followTarget()->rawValue().toUInt(), 1u);
    QVERIFY(_streaming());
    mavlink_follow_target_t target {};
    const mavlink_message_t message = _connection.vehicle.receivedOf(MAVLINK_MSG_ID_FOLLOW_TARGET).last().message;
    mavlink_decode_follow_target(&message, &target);
    // To the 1e-7 degree of the message, less what the sentence's minutes keep.
    QVERIFY2(std::abs(target.lat - int32_t(stationLatitude * 1e7)) <= 2, qPrintable(QString::number(target.lat)));
    QVERIFY2(std::abs(target.lon - int32_t(stationLongitude * 1e7)) <= 2, qPrintable(QString::number(target.lon)));
    QCOMPARE(int(message.compid), 190);
    FlyViewTest::shoot(_app.window, QStringLiteral("follow-me-always-1280x800"));

    // Never: the stream stops at once.
    QVERIFY(_choose(QStringLiteral("Never")));
    QCOMPARE(app->followTarget()->rawValue().toUInt(), 0u);
    QVERIFY(!_streaming());

    // Only in follow mode: nothing while the vehicle holds its position, the stream once it follows.
    QVERIFY(_choose(QStringLiteral("When in Follow Me Flight Mode")));
    QCOMPARE(app->followTarget()->rawValue().toUInt(), 2u);
    QVERIFY(!_streaming());
    _connection.vehicle.setMode(1, px4FollowMe);
    QTRY_COMPARE_WITH_TIMEOUT(
        MultiVehicleManager::instance()->activeVehicle()->flightMode(), QStringLiteral("Follow Me"), 5000);
    QVERIFY(_streaming());
    _connection.vehicle.setMode(1, px4Position);
    QTRY_VERIFY_WITH_TIMEOUT(
        MultiVehicleManager::instance()->activeVehicle()->flightMode() != QStringLiteral("Follow Me"), 5000);
    QVERIFY(!_streaming());
}

QTEST_APPLESS_MAIN(tst_FollowMeView)
#include "tst_FollowMeView.moc"
