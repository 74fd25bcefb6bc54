// The vehicle setup view in the booted application's root window, against a scripted vehicle over
// UDP whose setup is incomplete: the parameter download shows the operator's message and switches the
// window to the setup view, whose buttons carry the components' marks; a component opens its page
// (or the prerequisite text), and a trigger parameter the vehicle reports anew turns a mark green.
// At 1920x1080 and 1280x800 each state is checked for buttons that fit their column and, with
// KVX_SCREENSHOT_DIR set, saved there as a PNG. The WiFi bridge's page, which asks the bridge's own
// address over HTTP for its counters, is opened against a bridge served on a loopback address.

#include "AirframeComponentController.h"
#include "ESP8266Component.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwareUpgradeSettings.h"
#include "FlyViewTestSupport.h"
#include "LinkManager.h"
#include "MotorComponent.h"
#include "PX4AirframeLoader.h"
#include "ParameterManager.h"
#include "SettingsManager.h"
#include "SyslinkComponent.h"
#include "TestVehicleImageTransfer.h"
#include "TestVehicleParameters.h"
#include "VehicleComponent.h"
#include "VehicleTerrainAltitude.h"
#include "msgs/param_value.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstring>

using FlyViewTest::VehicleConnection;

namespace {

constexpr int scriptedAutopilot = 4; // an autopilot no real factory serves
const QString setupText = QStringLiteral("One or more vehicle components require setup prior to flight.");

// A component of the real pages whose state follows one parameter of the vehicle.
class ScriptedComponent : public VehicleComponent
{
public:
    ScriptedComponent(
        const QString& name, const QString& page, const QString& trigger, Vehicle* vehicle, AutoPilotPlugin* autopilot)
        : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, autopilot)
        , _name(name)
        , _page(page)
        , _trigger(trigger)
    {
    }

    QString name() const override { return _name; }
    QString description() const override { return QStringLiteral("%1 of the scripted vehicle.").arg(_name); }
    QString iconResource() const override { return QStringLiteral("/qmlimages/MotorComponentIcon.svg"); }
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override
    {
        Fact* const fact = autopilotPlugin()->defaultComponentParameter(_trigger);
        return fact && fact->rawValue().toInt() != 0;
    }
    QUrl setupSource() const override { return QUrl(_page); }
    QUrl summaryQmlSource() const override { return QUrl(QStringLiteral("qrc:/test/ScriptedSummary.qml")); }
    QStringList setupCompleteTriggerParameters() const override { return { _trigger }; }

private:
    const QString _name;
    const QString _page;
    const QString _trigger;
};

// Airframe and Radio (incomplete while TEST_FRAME_DONE / TEST_RADIO_DONE are 0; the radio waits
// for the airframe), Syslink, WiFi Bridge (when the vehicle has one) and Motors.
class ScriptedSetupPlugin : public AutoPilotPlugin
{
public:
    explicit ScriptedSetupPlugin(Vehicle* vehicle)
        : AutoPilotPlugin(vehicle, nullptr)
    {
    }

    const QVariantList& vehicleComponents() override
    {
        if (_components.isEmpty()) {
            _airframe = new ScriptedComponent(QStringLiteral("Airframe"),
                QStringLiteral("qrc:/qml/AirframeComponent.qml"), QStringLiteral("TEST_FRAME_DONE"), vehicle(), this);
            _radio = new ScriptedComponent(QStringLiteral("Radio"), QStringLiteral("qrc:/qml/RadioComponent.qml"),
                QStringLiteral("TEST_RADIO_DONE"), vehicle(), this);
            QList<VehicleComponent*> components { _airframe, _radio, new SyslinkComponent(vehicle(), this, this) };
            // As the firmwares' plug-ins do: the bridge's page only with a bridge, whose summary
            // would otherwise report its parameters missing, in a message at a moment of its own.
            if (vehicle()->parameterManager()->parameterExists(240, QStringLiteral("SW_VER"))) {
                components.append(new ESP8266Component(vehicle(), this, this));
            }
            components.append(new MotorComponent(vehicle(), this, this));
            for (VehicleComponent* component : components) {
                component->connectSetupTriggers();
                _components.append(QVariant::fromValue<QObject*>(component));
            }
        }
        return _components;
    }

    QString prerequisiteSetup(VehicleComponent* component) const override
    {
        return component == _radio && !_airframe->setupComplete() ? _airframe->name() : QString();
    }

private:
    QVariantList _components;
    VehicleComponent* _airframe = nullptr;
    VehicleComponent* _radio = nullptr;
};

class ScriptedFirmwarePlugin : public FirmwarePlugin
{
public:
    AutoPilotPlugin* createAutoPilotPlugin(Vehicle* vehicle) override { return new ScriptedSetupPlugin(vehicle); }
};

class ScriptedFactory : public FirmwarePluginFactory
{
public:
    FirmwarePlugin* firmwarePluginForAutopilot(int, int) override { return &plugin; }
    QList<int> supportedFirmwareClasses() const override { return { scriptedAutopilot }; }

    ScriptedFirmwarePlugin plugin;
};

void addParameters(TestVehicleParameters& parameters)
{
    parameters.setInt(QStringLiteral("TEST_FRAME_DONE"), 0);
    parameters.setInt(QStringLiteral("TEST_RADIO_DONE"), 0);
    parameters.setInt(QStringLiteral("SYS_AUTOSTART"), 4019);
    parameters.setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    parameters.setInt(QStringLiteral("SLNK_RADIO_CHAN"), 80);
    parameters.setInt(QStringLiteral("SLNK_RADIO_RATE"), 2);
    parameters.setInt(QStringLiteral("SLNK_RADIO_ADDR1"), 231, 5);
    parameters.setInt(QStringLiteral("SLNK_RADIO_ADDR2"), int32_t(3890735079u), 5);
    for (int n = 1; n <= 8; n++) {
        parameters.set(QStringLiteral("RC%1_MIN").arg(n), 1000);
        parameters.set(QStringLiteral("RC%1_MAX").arg(n), 2000);
        parameters.set(QStringLiteral("RC%1_TRIM").arg(n), 1500);
        parameters.set(QStringLiteral("RC%1_REV").arg(n), 1);
    }
    for (const char* name : { "RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_YAW", "RCMAP_THROTTLE" }) {
        parameters.setInt(QLatin1String(name), 0);
    }
}

// A parameter of the WiFi bridge (component 240), sent as the bridge sends it.
void sendBridgeParameter(TestVehicle& vehicle, const char* name, quint32 value, int index, int count)
{
    char id[16] = {};
    std::strncpy(id, name, sizeof(id));
    float wire = 0;
    std::memcpy(&wire, &value, 4);
    mavlink_message_t message {};
    mavlink_pack_param_value(
        vehicle.systemId(), 240, TestVehicle::packChannel, &message, id, wire, 5, uint16_t(count), uint16_t(index));
    vehicle.sendMessage(message);
}

} // namespace

class tst_VehicleSetupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void incompleteVehicle_data();
    void incompleteVehicle();
    void secondVehicleLeavesTheFlyViewAlone();
    void returningVehicleLeavesTheViewAlone();
    void firmwarePage();
    void opticalFlowPage();
    void bridgeCounters_data();
    void bridgeCounters();

private:
    void _shoot(const QString& name) { QVERIFY(FlyViewTest::shoot(_app.window, name)); }
    void _closePopups() { FlyViewTest::closePopups(_app.window); }
    // Every visible button of the setup column ends inside it.
    void _checkButtonsFit();
    QQuickItem* _button(const QString& name)
    {
        return FlyViewTest::findItem(_app.window, QStringLiteral("setupButton_") + name);
    }

    // The modal dialogs open in the window.
    int _openModals() const
    {
        int count = 0;
        FlyViewTest::findIf(_app.window, [&count](QObject* object) {
            const bool open = object->inherits("QQuickPopup") && object->property("opened").toBool()
                && object->property("modal").toBool();
            if (open && qEnvironmentVariableIsSet("KVX_DEBUG_MODALS")) {
                qDebug() << "modal:" << object << object->property("text").toString().left(80);
            }
            count += open ? 1 : 0;
            return false;
        });
        return count;
    }
    // The window's notice is open and tells the text.
    bool _noticeShows(const QString& text) const
    {
        QObject* const notice = FlyViewTest::find(_app.window, QStringLiteral("appNotice"));
        return notice && notice->property("opened").toBool() && !notice->property("modal").toBool()
            && notice->property("text").toString().contains(text);
    }
    Vehicle* _connectScripted(VehicleConnection& connection, const QString& name);
    // Clicks the item where the last frame drew it.
    void _click(QQuickItem* item)
    {
        QVERIFY(item && item->isVisible());
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // A view button of the tool bar, by its text.
    QQuickItem* _viewButton(const QString& text) const
    {
        QQuickItem* found = nullptr;
        FlyViewTest::findIf(_app.window, [&found, &text](QObject* object) {
            if (object->objectName().startsWith(QLatin1String("viewButton_"))
                && object->property("text").toString() == text) {
                found = qobject_cast<QQuickItem*>(object);
            }
            return found != nullptr;
        });
        return found;
    }
    // The "Vehicle Setup" button carries its red mark.
    bool _setupViewButtonMarked() const
    {
        QQuickItem* const button = _viewButton(QStringLiteral("Vehicle Setup"));
        if (!button) {
            return false;
        }
        for (QQuickItem* child : button->childItems()) {
            if (child->objectName().startsWith(QLatin1String("viewButtonMark_"))) {
                return child->isVisible();
            }
        }
        return false;
    }

    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    ScriptedFactory* _factory = nullptr; // lives for the process, as the real factories do
};

void tst_VehicleSetupView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_app.boot());
    _factory = new ScriptedFactory();
    // The PX4 firmware plugin's registration, and the catalogue the PX4 plug-in loads.
    AirframeComponentController::registerQmlType();
    PX4AirframeLoader::loadAirframes();
}

void tst_VehicleSetupView::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_VehicleSetupView::cleanup()
{
    _closePopups();
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QMetaObject::invokeMethod(_app.window, "showFlyView");
}

void tst_VehicleSetupView::_checkButtonsFit()
{
    QQuickItem* summary = _button(QStringLiteral("summary"));
    QVERIFY(summary);
    QQuickItem* column = summary->parentItem();
    const qreal right = column->mapToScene(QPointF(column->width(), 0)).x();
    for (QQuickItem* item : column->childItems()) {
        if (item->isVisible() && item->objectName().startsWith(QLatin1String("setupButton_"))) {
            QVERIFY2(item->mapToScene(QPointF(item->width(), 0)).x() <= right + 0.5, qPrintable(item->objectName()));
            QVERIFY2(item->implicitWidth() <= item->width() + 0.5 || item->width() > 0, qPrintable(item->objectName()));
        }
    }
}

void tst_VehicleSetupView::incompleteVehicle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void tst_VehicleSetupView::incompleteVehicle()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    _app.window->resize(size);
    QTRY_COMPARE(_app.window->size(), size);

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setAutopilot(scriptedAutopilot);
    addParameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Setup link"));
    QVERIFY(vehicle);

    // The download makes the plug-in ask for setup: the message, and the window on the setup view.
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QVERIFY(setupView);
    QVERIFY(!setupView->property("visible").toBool());
    vehicle->parameterManager()->refreshallParameters(0);
    // The bridge's whole set ("Trowel" and a password), as it sends it.
    const std::pair<const char*, quint32> bridgeParameters[] = { { "SW_VER", 0x01020003u },
        { "UART_BAUDRATE", 921600u }, { "WIFI_MODE", 0 }, { "WIFI_CHANNEL", 6 }, { "WIFI_SSID1", 0x776f7254u },
        { "WIFI_SSID2", 0x6c65u }, { "WIFI_SSID3", 0 }, { "WIFI_SSID4", 0 }, { "WIFI_PASSWORD1", 0x31323334u },
        { "WIFI_PASSWORD2", 0 }, { "WIFI_PASSWORD3", 0 }, { "WIFI_PASSWORD4", 0 } };
    const int bridgeCount = int(std::size(bridgeParameters));
    for (int index = 0; index < bridgeCount; index++) {
        sendBridgeParameter(
            _connection->vehicle, bridgeParameters[index].first, bridgeParameters[index].second, index, bridgeCount);
    }
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QVERIFY(vehicle->parameterManager()->parameterExists(240, QStringLiteral("WIFI_PASSWORD4")));
    QVERIFY(!vehicle->parameterManager()->missingParameters());
    QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(setupView->property("visible").toBool());
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("summaryTile_Airframe")));
    QObject* const summaryText = FlyViewTest::find(_app.window, QStringLiteral("summaryText"));
    QVERIFY(
        summaryText->property("text").toString().startsWith(QStringLiteral("WARNING: Your vehicle requires setup")));
    _shoot(QStringLiteral("setup-message-") + tag);
    _closePopups();

    // The bridge's tile follows a new, shorter name (as after "Restore Defaults"): only the first
    // parts of the packed text change.
    QTRY_COMPARE(FlyViewTest::find(_app.window, QStringLiteral("bridgeSummarySSID"))->property("text").toString(),
        QStringLiteral("Trowel"));
    sendBridgeParameter(_connection->vehicle, "WIFI_SSID1", 0x00767a4bu, 4, bridgeCount); // "Kzv"
    sendBridgeParameter(_connection->vehicle, "WIFI_SSID2", 0, 5, bridgeCount);
    QTRY_COMPARE(FlyViewTest::find(_app.window, QStringLiteral("bridgeSummarySSID"))->property("text").toString(),
        QStringLiteral("Kzv"));

    // The buttons: every component with a page, marks on those that take part in the setup state.
    for (const char* name : { "summary", "Airframe", "Radio", "Syslink", "WiFi Bridge", "Motors", "parameters" }) {
        QQuickItem* button = _button(QLatin1String(name));
        QVERIFY2(button && button->isVisible(), name);
    }
    _checkButtonsFit();
    _shoot(QStringLiteral("setup-summary-") + tag);

    // The radio waits for the airframe.
    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("Radio")), "clicked"));
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupMessage")));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("setupMessage"))->property("text").toString(),
        QStringLiteral("Airframe setup must be completed prior to Radio setup."));
    _shoot(QStringLiteral("setup-prerequisite-") + tag);

    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("Airframe")), "clicked"));
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("airframeCurrent")));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("airframeCurrent"))->property("text").toString(),
        QStringLiteral("You've connected a X500 v2."));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("setupPageTitle"))->property("text").toString(),
        QStringLiteral("Airframe Config"));
    _shoot(QStringLiteral("setup-airframe-") + tag);

    // The vehicle reports the airframe as done: its mark turns green, the radio page opens.
    TestVehicleParameters& parameters = _connection->vehicle.parameters();
    parameters.setInt(QStringLiteral("TEST_FRAME_DONE"), 1);
    parameters.sendValue(parameters.indexOf(QStringLiteral("TEST_FRAME_DONE")));
    Fact* const airframeDone = vehicle->parameterManager()->getParameter(-1, QStringLiteral("TEST_FRAME_DONE"));
    QTRY_COMPARE(airframeDone->rawValue().toInt(), 1);
    QTRY_VERIFY(_button(QStringLiteral("Airframe"))->property("setupComplete").toBool());
    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("Radio")), "clicked"));
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("radioNext")));
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("radioNext"))->property("text").toString(),
        QStringLiteral("Calibrate"));
    QTRY_VERIFY(
        FlyViewTest::find(_app.window, QStringLiteral("radioHelpImage"))->property("status").toInt() == 1); // Ready
    _shoot(QStringLiteral("setup-radio-") + tag);

    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("Syslink")), "clicked"));
    QTRY_COMPARE(FlyViewTest::find(_app.window, QStringLiteral("setupPageTitle"))->property("text").toString(),
        QStringLiteral("Syslink Config"));
    _shoot(QStringLiteral("setup-syslink-") + tag);
}

Vehicle* tst_VehicleSetupView::_connectScripted(VehicleConnection& connection, const QString& name)
{
    connection.vehicle.setAutopilot(scriptedAutopilot);
    addParameters(connection.vehicle.parameters());
    Vehicle* const vehicle = connection.connect(name);
    if (!vehicle) {
        return nullptr;
    }
    vehicle->parameterManager()->refreshallParameters(0);
    return QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, 10000) ? vehicle
                                                                                                        : nullptr;
}

// A vehicle that needs setup takes a lone, disarmed operator to the setup view with a dialog; one that
// comes while another is flown, or merely connected, is told in a notice and leaves the Fly view
// alone, and switching between the two raises nothing.
void tst_VehicleSetupView::secondVehicleLeavesTheFlyViewAlone()
{
    _app.window->resize(QSize(1280, 800));
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QObject* const flyView = FlyViewTest::find(_app.window, QStringLiteral("flyView"));
    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    Vehicle* const first = _connectScripted(*_connection, QStringLiteral("First link"));
    QVERIFY(first);
    QTRY_VERIFY(setupView->property("visible").toBool());
    QTRY_COMPARE(_openModals(), 1);

    // Back on the Fly view, the first vehicle armed and in the air: the message left open goes on
    // as a notice instead of staying over the view.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    _connection->fly();
    QTRY_VERIFY(first->armed());
    QTRY_COMPARE(_openModals(), 0);
    QVERIFY(_noticeShows(setupText));
    _closePopups();

    VehicleConnection secondConnection(FlyViewTest::freshSystemId());
    Vehicle* const second = _connectScripted(secondConnection, QStringLiteral("Second link"));
    QVERIFY(second);
    QVERIFY(!second->autopilotPlugin()->setupComplete());
    // The plug-in's word for it, once, in a notice: no dialog over the view the operator flies from,
    // and the window stays there.
    QTRY_VERIFY(_noticeShows(setupText));
    FlyViewTest::settle(_app.window);
    QCOMPARE(_openModals(), 0);
    QVERIFY(flyView->property("visible").toBool());
    QVERIFY(!setupView->property("visible").toBool());
    _shoot(QStringLiteral("setup-second-vehicle-1280x800"));
    _closePopups();

    // Changing the active vehicle back and forth raises nothing.
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    manager->setActiveVehicle(second);
    QTRY_COMPARE(manager->activeVehicle(), second);
    manager->setActiveVehicle(first);
    QTRY_COMPARE(manager->activeVehicle(), first);
    FlyViewTest::settle(_app.window, 4);
    QCOMPARE(_openModals(), 0);
    QVERIFY(flyView->property("visible").toBool());

    // Even disarmed, a second vehicle in use keeps the setup request from leaving the Fly view; the
    // operator still gets there with the tool bar's button.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant())));
    QVERIFY(flyView->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSetupView"));
    QVERIFY(setupView->property("visible").toBool());
    secondConnection.disconnect();
    QTRY_COMPARE(manager->vehicles()->count(), 1);

    // Landed and disarmed, the first vehicle is still in use: a third one that needs setup is told in
    // a notice as well, and the Fly view stays.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showFlyView"));
    _connection->vehicle.setMode(uint8_t(_connection->vehicle.baseMode() & ~128), _connection->vehicle.customMode());
    _connection->vehicle.sendHeartbeat();
    QTRY_VERIFY(!first->armed());
    _closePopups();
    VehicleConnection thirdConnection(FlyViewTest::freshSystemId());
    Vehicle* const third = _connectScripted(thirdConnection, QStringLiteral("Third link"));
    QVERIFY(third);
    QVERIFY(!third->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(_noticeShows(setupText));
    FlyViewTest::settle(_app.window);
    QCOMPARE(_openModals(), 0);
    QVERIFY(flyView->property("visible").toBool());
    thirdConnection.disconnect();
}

// The window goes to setup at a vehicle's first request since the start. The same vehicle back with
// the same components open (a reconnect) is told in a notice, and the operator stays in the Fly view;
// one back with other components open is taken there again. While setup is incomplete the tool
// bar's "Vehicle Setup" button carries a red mark, whatever the vehicle's own arming answer says.
void tst_VehicleSetupView::returningVehicleLeavesTheViewAlone()
{
    _app.window->resize(QSize(1280, 800));
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QObject* const flyView = FlyViewTest::find(_app.window, QStringLiteral("flyView"));
    const uint8_t systemId = FlyViewTest::freshSystemId();
    _connection = std::make_unique<VehicleConnection>(systemId);
    QVERIFY(_connectScripted(*_connection, QStringLiteral("Returning link")));
    QTRY_VERIFY(setupView->property("visible").toBool());
    QTRY_COMPARE(_openModals(), 1);
    QTRY_VERIFY(_setupViewButtonMarked());
    _closePopups();
    QTRY_COMPARE(_openModals(), 0);
    // The tool bar's buttons are made anew as the views change; clicked once laid out.
    FlyViewTest::settle(_app.window);
    _click(_viewButton(QStringLiteral("Fly")));
    QTRY_VERIFY(flyView->property("visible").toBool());
    _shoot(QStringLiteral("setup-mark-1280x800"));

    // "Disconnect", and the link comes back: the same vehicle, the same components open.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QTRY_VERIFY(!_setupViewButtonMarked());
    _connection = std::make_unique<VehicleConnection>(systemId);
    Vehicle* const back = _connectScripted(*_connection, QStringLiteral("Returning link"));
    QVERIFY(back);
    QVERIFY(!back->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(_noticeShows(setupText));
    FlyViewTest::settle(_app.window);
    QCOMPARE(_openModals(), 0);
    QVERIFY(flyView->property("visible").toBool());
    QVERIFY(!setupView->property("visible").toBool());
    QVERIFY(_setupViewButtonMarked());
    _closePopups();

    // Back again with the airframe done: only the radio is open, which it never asked for alone.
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    _connection = std::make_unique<VehicleConnection>(systemId);
    _connection->vehicle.setAutopilot(scriptedAutopilot);
    addParameters(_connection->vehicle.parameters());
    _connection->vehicle.parameters().setInt(QStringLiteral("TEST_FRAME_DONE"), 1);
    Vehicle* const changed = _connection->connect(QStringLiteral("Returning link"));
    QVERIFY(changed);
    changed->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(changed->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(setupView->property("visible").toBool());
    QTRY_COMPARE(_openModals(), 1);
    _closePopups();

    // The radio reported done: the vehicle is set up, and the mark goes.
    TestVehicleParameters& parameters = _connection->vehicle.parameters();
    parameters.setInt(QStringLiteral("TEST_RADIO_DONE"), 1);
    parameters.sendValue(parameters.indexOf(QStringLiteral("TEST_RADIO_DONE")));
    QTRY_VERIFY(changed->autopilotPlugin()->setupComplete());
    QTRY_VERIFY(!_setupViewButtonMarked());
}

// The firmware page opens without a vehicle, holds connections back while it searches, lets them go
// when the operator leaves it, and stays open while the vehicle it flashes goes away.
void tst_VehicleSetupView::firmwarePage()
{
    // The catalogues the page fetches come from a closed local port, not the internet.
    FirmwareUpgradeSettings* const firmwareSettings = SettingsManager::instance()->firmwareUpgradeSettings();
    firmwareSettings->px4ReleasesServer()->setRawValue(QStringLiteral("https://127.0.0.1:1"));
    firmwareSettings->ardupilotFirmwareServer()->setRawValue(QStringLiteral("https://127.0.0.1:1"));
    _app.window->resize(QSize(1280, 800));
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showVehicleConfig", Q_ARG(QVariant, QVariant())));
    QObject* const setupView = FlyViewTest::find(_app.window, QStringLiteral("setupView"));
    QTRY_VERIFY(setupView->property("visible").toBool());
    QTRY_VERIFY(_button(QStringLiteral("firmware")) && _button(QStringLiteral("firmware"))->isVisible());

    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("firmware")), "clicked"));
    QTRY_COMPARE(setupView->property("currentPage").toString(), QStringLiteral("firmware"));
    QTRY_VERIFY(LinkManager::instance()->connectionsSuspended());
    QVERIFY(_button(QStringLiteral("firmware"))->property("showHighlight").toBool());
    _checkButtonsFit();
    _shoot(QStringLiteral("setup-firmware-1280x800"));

    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("summary")), "clicked"));
    QTRY_COMPARE(setupView->property("currentPage").toString(), QStringLiteral("summary"));
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());

    // A connected vehicle is asked to be unplugged; when it goes, the page is still there.
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(scriptedAutopilot);
    QVERIFY(_connection->connect(QStringLiteral("Firmware link")));
    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("firmware")), "clicked"));
    QTRY_COMPARE(setupView->property("currentPage").toString(), QStringLiteral("firmware"));
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
    QCOMPARE(setupView->property("currentPage").toString(), QStringLiteral("firmware"));
    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("summary")), "clicked"));
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());
}

// A vehicle that sends optical-flow images gets the page that shows them: offered once the first
// image is complete, opened by the operator, following each new image.
void tst_VehicleSetupView::opticalFlowPage()
{
    _app.window->resize(1280, 800);
    _connection = std::make_unique<VehicleConnection>();
    _connection->vehicle.setAutopilot(scriptedAutopilot);
    addParameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Flow link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    _closePopups();
    QVERIFY(QMetaObject::invokeMethod(_app.window, "showSetupView"));
    QQuickItem* const button = _button(QStringLiteral("opticalFlow"));
    QVERIFY(button);
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
    QVERIFY(!button->isVisible());

    // A 40 x 25 grey picture: dark on the left, light on the right.
    QByteArray pixels;
    for (int y = 0; y < 25; y++) {
        for (int x = 0; x < 40; x++) {
            pixels.append(char(x < 20 ? 30 : 220));
        }
    }
    TestVehicleImageTransfer images(_connection->vehicle);
    images.sendImage(2, 40, 25, pixels);
    QTRY_VERIFY(button->isVisible());
    _checkButtonsFit();
    // The column lays itself out again as the entry appears: the click comes once that is drawn,
    // and again when it came before.
    QQuickItem* image = nullptr;
    for (int attempt = 0; attempt < 3 && !image; attempt++) {
        FlyViewTest::settle(_app.window);
        QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier,
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        static_cast<void>(QTest::qWaitFor(
            [&] { return (image = FlyViewTest::findItem(_app.window, QStringLiteral("opticalFlowImage"))); }, 3000));
    }
    QVERIFY(image);
    const QString prefix = QStringLiteral("image://KVXImages/%1/").arg(vehicle->id());
    QCOMPARE(image->property("source").toUrl(), QUrl(prefix + QStringLiteral("1")));
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(image->property("sourceSize").toSize(), QSize(40, 25));
    _shoot(QStringLiteral("setup-opticalflow"));

    images.sendImage(2, 40, 25, pixels);
    QTRY_COMPARE(image->property("source").toUrl(), QUrl(prefix + QStringLiteral("2")));
    QTRY_COMPARE(image->property("status").toInt(), 1);
}

void tst_VehicleSetupView::bridgeCounters_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("bridge answers") << true;
    QTest::newRow("bridge never answers") << false;
}

// The page asks the bridge at its own address once a second for its counters and shows them; a bridge
// that takes the requests and never answers gets one request at a time, and after two unanswered
// seconds the page stops asking.
void tst_VehicleSetupView::bridgeCounters()
{
    QFETCH(bool, answers);
    _app.window->resize(QSize(1280, 800));
    // The bridge: an HTTP port on a loopback address of its own (127.a.b.c), so runs side by side do not meet.
    QRandomGenerator* const random = QRandomGenerator::global();
    const quint32 octets[] = { 127, random->bounded(1u, 255u), random->bounded(1u, 255u), random->bounded(2u, 255u) };
    const QString address = QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
    QTcpServer bridge;
    if (!bridge.listen(QHostAddress(address), 80)) {
        QSKIP(qPrintable(QStringLiteral("no HTTP port on %1: %2").arg(address, bridge.errorString())));
    }
    int requests = 0;
    connect(&bridge, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* const socket = bridge.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket, answers] {
                const QByteArray head = socket->readAll();
                if (!head.startsWith("GET /status.json")) {
                    return;
                }
                requests++;
                if (answers) {
                    const QByteArray body = R"({"vpackets":5,"vsent":6,"vlost":1,"gpackets":7,"gsent":8,"glost":0})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                }
            });
        }
    });

    _connection = std::make_unique<VehicleConnection>(FlyViewTest::freshSystemId());
    _connection->vehicle.setAutopilot(scriptedAutopilot);
    addParameters(_connection->vehicle.parameters());
    Vehicle* const vehicle = _connection->connect(QStringLiteral("Bridge link"));
    QVERIFY(vehicle);
    vehicle->parameterManager()->refreshallParameters(0);
    const std::pair<const char*, quint32> bridgeParameters[] = { { "SW_VER", 0x01020003u },
        { "UART_BAUDRATE", 921600u }, { "WIFI_MODE", 0 }, { "WIFI_CHANNEL", 6 }, { "WIFI_SSID1", 0x776f7254u },
        { "WIFI_SSID2", 0x6c65u }, { "WIFI_SSID3", 0 }, { "WIFI_SSID4", 0 }, { "WIFI_PASSWORD1", 0x31323334u },
        { "WIFI_PASSWORD2", 0 }, { "WIFI_PASSWORD3", 0 }, { "WIFI_PASSWORD4", 0 },
        // The first octet is the least significant byte.
        { "WIFI_IPADDRESS", octets[0] | octets[1] << 8 | octets[2] << 16 | octets[3] << 24 } };
    const int bridgeCount = int(std::size(bridgeParameters));
    for (int index = 0; index < bridgeCount; index++) {
        sendBridgeParameter(
            _connection->vehicle, bridgeParameters[index].first, bridgeParameters[index].second, index, bridgeCount);
    }
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 10000);
    QTRY_VERIFY(FlyViewTest::find(_app.window, QStringLiteral("setupView"))->property("visible").toBool());
    _closePopups();
    QTRY_VERIFY(_button(QStringLiteral("WiFi Bridge")));
    QVERIFY(QMetaObject::invokeMethod(_button(QStringLiteral("WiFi Bridge")), "clicked"));
    QObject* poll = nullptr;
    QTRY_VERIFY((poll = FlyViewTest::find(_app.window, QStringLiteral("bridgeStatusPoll"))));
    QQuickItem* const vehicleLink = FlyViewTest::findItem(_app.window, QStringLiteral("bridgeCounters_v"));
    QQuickItem* const groundLink = FlyViewTest::findItem(_app.window, QStringLiteral("bridgeCounters_g"));
    QVERIFY(vehicleLink && groundLink);
    QCOMPARE(FlyViewTest::find(_app.window, QStringLiteral("bridgeAddress"))->property("text").toString(), address);

    if (answers) {
        QTRY_COMPARE_WITH_TIMEOUT(vehicleLink->property("text").toString(),
            QStringLiteral("Bridge/Vehicle Link: 5 received, 6 sent, 1 lost"), 5000);
        QCOMPARE(
            groundLink->property("text").toString(), QStringLiteral("Bridge/Ground Link: 7 received, 8 sent, 0 lost"));
        // It keeps asking while the bridge answers.
        const int answered = requests;
        QTRY_VERIFY_WITH_TIMEOUT(requests > answered, 5000);
        QVERIFY(poll->property("running").toBool());
        _shoot(QStringLiteral("setup-wifi-bridge-1280x800"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!poll->property("running").toBool(), 6000);
        // One request a second at most, each dropped unanswered: two in all.
        QVERIFY(requests >= 1);
        QVERIFY2(requests <= 2, qPrintable(QString::number(requests)));
        QCOMPARE(vehicleLink->property("text").toString(), QStringLiteral("Bridge/Vehicle Link: not available"));
    }
}

QTEST_APPLESS_MAIN(tst_VehicleSetupView)
#include "tst_VehicleSetupView.moc"
