// The link editor's pages of the four transports, loaded in a real QML engine: what they show of
// the configuration and what they change in it.

#include "BluetoothConfiguration.h"
#include "CommsTestHelpers.h"
#include "KvxTestPath.h"
#include "QmlSupportTypes.h"
#include "SerialConfiguration.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

// Checks the settings page of each transport against the C++ configuration object it edits. A test
// fills a configuration, lets _load build the page around it, finds controls by object name
// through _child, then sets their properties or emits their signals and compares both sides. One
// QML engine serves the whole run, so the types and the import path have to be registered before
// the first page loads. The serial tests replace the process-wide list of ports, which is put back
// after each test.
class tst_LinkSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void udpPageEditsPortAndServers();
    void tcpPageAppliesOnlyOnSave();
    void serialPageChoosesAPortAndLineSettings();
    void serialPageWithoutPorts();
    void bluetoothPageShowsAndChoosesDevices();

private:
    // The page with its configuration (and the link manager) set, as the link settings page loads it.
    std::unique_ptr<QObject> _load(const QString& file, QObject* config);
    static QObject* _child(QObject* page, const char* objectName);
    static void _click(QObject* page, const char* objectName);

    // Shared by all pages, which are created in its root context. The pages are locals of the
    // tests, so they are gone before the engine is destroyed.
    QQmlEngine _engine;
};

void tst_LinkSettingsPages::initTestCase()
{
    initCommsTestProcess();
    // The pages are built of the application's controls, which follow its palette and screen tools.
    registerQmlSupportTypes();
    // The page files come from disk, but the modules they import are also looked up in the
    // compiled-in resources.
    _engine.addImportPath(QStringLiteral("qrc:/qml"));
}

// Runs after each test, even one that left early on a failed check, so an overridden port list
// cannot reach the next test.
void tst_LinkSettingsPages::cleanup()
{
    KVXSerialPortInfo::restoreAvailablePorts();
}

// Returns null, after printing the errors, when the file does not compile. The caller owns the
// page, while the page only points at config, so config has to be declared before the page and
// outlive it.
std::unique_ptr<QObject> tst_LinkSettingsPages::_load(const QString& file, QObject* config)
{
    QQmlComponent component(&_engine, QUrl::fromLocalFile(kvxTestPath(KVX_QML_DIR "/") + file));
    if (component.isError()) {
        qWarning() << component.errors();
        return nullptr;
    }
    // Creation is split in two so that the properties below are set before completeCreate
    // evaluates the bindings; created in one step, the page would first run without a
    // configuration.
    std::unique_ptr<QObject> page(component.beginCreate(_engine.rootContext()));
    page->setProperty("subEditConfig", QVariant::fromValue(config));
    // Set only on a page that declares it, because setProperty with an unknown name would merely
    // add a dynamic property.
    if (page->metaObject()->indexOfProperty("linkManager") >= 0) {
        page->setProperty("linkManager", QVariant::fromValue<QObject*>(LinkManager::instance()));
    }
    component.completeCreate();
    return page;
}

// Searches breadth first through QObject children and visual child items together. An item
// reachable both ways may be queued twice, which does no harm since the first match is returned.
// An unknown name gives a warning and null.
QObject* tst_LinkSettingsPages::_child(QObject* page, const char* objectName)
{
    // Delegates a Repeater made are items of the page, not QObject children.
    QList<QObject*> pending { page };
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        if (object != page && object->objectName() == QLatin1String(objectName)) {
            return object;
        }
        pending += object->children();
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* childItem : item->childItems()) {
                pending.append(childItem);
            }
        }
    }
    qWarning() << "no" << objectName;
    return nullptr;
}

// Emits the signal by name instead of sending mouse events, so the handler runs even if the button
// is disabled; tests that care check enabled separately.
void tst_LinkSettingsPages::_click(QObject* page, const char* objectName)
{
    QVERIFY(QMetaObject::invokeMethod(_child(page, objectName), "clicked"));
}

void tst_LinkSettingsPages::udpPageEditsPortAndServers()
{
    UDPConfiguration config(QStringLiteral("Udp"));
    config.setLocalPort(14550);
    config.addHost(QStringLiteral("10.0.0.5:14560"));
    auto page = _load(QStringLiteral("UdpSettings.qml"), &config);
    QVERIFY(page);

    // The port reaches the configuration as soon as the text changes, with no save step, unlike on
    // the TCP page.
    _child(page.get(), "localPortField")->setProperty("text", QStringLiteral("14600"));
    QCOMPARE(config.localPort(), quint16(14600));

    QObject* addButton = _child(page.get(), "addHostButton");
    QVERIFY(!addButton->property("enabled").toBool());
    _child(page.get(), "hostField")->setProperty("text", QStringLiteral("10.0.0.6:14561"));
    QVERIFY(addButton->property("enabled").toBool());
    _click(page.get(), "addHostButton");
    QCOMPARE(config.hostList(), (QStringList { "10.0.0.5:14560", "10.0.0.6:14561" }));
    QCOMPARE(_child(page.get(), "hostField")->property("text").toString(), QString());

    // The remove button of each server carries the server's host:port in its object name.
    _click(page.get(), "removeHost_10.0.0.5:14560");
    QCOMPARE(config.hostList(), QStringList { QStringLiteral("10.0.0.6:14561") });
}

void tst_LinkSettingsPages::tcpPageAppliesOnlyOnSave()
{
    TCPConfiguration config(QStringLiteral("Tcp"));
    config.setHost(QStringLiteral("10.0.0.1"));
    auto page = _load(QStringLiteral("TcpSettings.qml"), &config);
    QVERIFY(page);
    QCOMPARE(_child(page.get(), "hostField")->property("text").toString(), QStringLiteral("10.0.0.1"));
    // No port was set above, so this is the configuration's own default.
    QCOMPARE(_child(page.get(), "portField")->property("text").toString(), QStringLiteral("5760"));

    _child(page.get(), "hostField")->setProperty("text", QStringLiteral("10.0.0.2"));
    _child(page.get(), "portField")->setProperty("text", QStringLiteral("5762"));
    // The edits are held by the page alone until saveSettings copies them over.
    QCOMPARE(config.host(), QStringLiteral("10.0.0.1"));
    QVERIFY(QMetaObject::invokeMethod(page.get(), "saveSettings"));
    QCOMPARE(config.host(), QStringLiteral("10.0.0.2"));
    QCOMPARE(config.port(), quint16(5762));
}

void tst_LinkSettingsPages::serialPageChoosesAPortAndLineSettings()
{
    KVXSerialPortInfo::Description first;
    first.portName = QStringLiteral("ttyACM0");
    first.systemLocation = QStringLiteral("/dev/ttyACM0");
    KVXSerialPortInfo::Description second;
    second.portName = QStringLiteral("ttyUSB0");
    second.systemLocation = QStringLiteral("/dev/ttyUSB0");
    // Has to come before the configuration and the page are made, since the first port of this
    // list is the one expected to be chosen.
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(first), KVXSerialPortInfo(second) });
    std::unique_ptr<LinkConfiguration> made(
        LinkManager::instance()->createConfiguration(LinkConfiguration::TypeSerial, QStringLiteral("Serial")));
    auto* config = qobject_cast<SerialConfiguration*>(made.get());
    QVERIFY(config);

    // A new configuration takes the first port; the stored baud rate is preselected.
    config->setBaud(115200);
    auto page = _load(QStringLiteral("SerialSettings.qml"), config);
    QVERIFY(page);
    // The configuration stores the system location, not the short name ttyACM0.
    QCOMPARE(config->portName(), QStringLiteral("/dev/ttyACM0"));
    QObject* portCombo = _child(page.get(), "portCombo");
    QCOMPARE(portCombo->property("currentIndex").toInt(), 0);
    QObject* baudCombo = _child(page.get(), "baudCombo");
    QCOMPARE(baudCombo->property("currentText").toString(), QStringLiteral("115200"));

    // The activated signal is what a user's choice sends; index 1 is the second port of the list
    // above.
    QVERIFY(QMetaObject::invokeMethod(portCombo, "activated", Q_ARG(int, 1)));
    QCOMPARE(config->portName(), QStringLiteral("/dev/ttyUSB0"));
    // Looked up by text, so the test does not depend on the order of the rates.
    const int index57600 = LinkManager::instance()->serialBaudRates().indexOf(QStringLiteral("57600"));
    QVERIFY(QMetaObject::invokeMethod(baudCombo, "activated", Q_ARG(int, index57600)));
    QCOMPARE(config->baud(), 57600);
    QVERIFY(QMetaObject::invokeMethod(_child(page.get(), "parityCombo"), "activated", Q_ARG(int, 1)));
    QCOMPARE(config->parity(), QSerialPort::EvenParity);
    QObject* flowControl = _child(page.get(), "flowControl");
    // A real click changes the checked state before it reports clicked, so both are done here in
    // that order.
    flowControl->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(flowControl, "clicked"));
    QCOMPARE(config->flowControl(), QSerialPort::HardwareControl);
}

void tst_LinkSettingsPages::serialPageWithoutPorts()
{
    KVXSerialPortInfo::overrideAvailablePorts({});
    std::unique_ptr<LinkConfiguration> made(
        LinkManager::instance()->createConfiguration(LinkConfiguration::TypeSerial, QStringLiteral("Serial")));
    auto* config = qobject_cast<SerialConfiguration*>(made.get());
    auto page = _load(QStringLiteral("SerialSettings.qml"), config);
    QVERIFY(page);
    QObject* portCombo = _child(page.get(), "portCombo");
    QVERIFY(!portCombo->property("enabled").toBool());
    QCOMPARE(portCombo->property("currentText").toString(), QStringLiteral("None Available"));

    // A configured port that is not plugged in is shown as an extra entry.
    config->setPortName(QStringLiteral("/dev/ttyGONE"));
    auto reopened = _load(QStringLiteral("SerialSettings.qml"), config);
    QCOMPARE(_child(reopened.get(), "portCombo")->property("currentText").toString(), QStringLiteral("/dev/ttyGONE"));
}

void tst_LinkSettingsPages::bluetoothPageShowsAndChoosesDevices()
{
    BluetoothConfiguration config(QStringLiteral("Bluetooth"));
    const QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), QStringLiteral("Radio"), 0);
    // Calls the discovery slot by name, which puts a device in the list without a Bluetooth
    // adapter or a scan.
    QVERIFY(QMetaObject::invokeMethod(&config, "_deviceDiscovered", Q_ARG(QBluetoothDeviceInfo, info)));
    auto page = _load(QStringLiteral("BluetoothSettings.qml"), &config);
    QVERIFY(page);
    QVERIFY(_child(page.get(), "scanButton")->property("enabled").toBool());
    QVERIFY(!_child(page.get(), "stopButton")->property("enabled").toBool());

    _click(page.get(), "device_0");
    QCOMPARE(config.deviceName(), QStringLiteral("Radio"));
    QCOMPARE(_child(page.get(), "deviceName")->property("text").toString(), QStringLiteral("Radio"));
    QCOMPARE(_child(page.get(), "address")->property("text").toString(), QStringLiteral("00:11:22:33:44:55"));
}

int main(int argc, char** argv)
{
    // Must exist before the test object, because that object's QML engine member needs a running
    // application, and Qt Quick items need the GUI kind.
    QGuiApplication app(argc, argv);
    tst_LinkSettingsPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LinkSettingsPages.moc"
