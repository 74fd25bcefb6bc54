// Bluetooth link: the configuration's device list and settings, the title without an adapter, and
// the link's refused-permission path through the permission layer.

#include "BluetoothConfiguration.h"
#include "BluetoothLink.h"
#include "BluetoothWorker.h"
#include "CommsTestHelpers.h"
#include "KVXDeviceInfo.h"
#include "KVXPermissions.h"

#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Covers a Bluetooth configuration on its own, a bare worker, and whole links run through
// LinkManager. Devices are put into a configuration by calling its discovery slot, so no scan is
// needed, and permission answers are set through KVXPermissions. Link failures arrive some time
// after the connect call, so those tests wait until _messages has the report and a weak pointer
// shows that the link is gone. Settings, permission answers, links and recorded messages are
// shared between tests, so init and cleanup reset them around each one.
class tst_BluetoothLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void discoveredDevicesAreListedOnce();
    void setDeviceTakesOnlyAFoundName();
    void settingsKeepTheDevice();
    void titleWithoutAnAdapter();

    void linkRunsOnItsNamedThreadAndIsNeverSecure();
    void refusedPermission_data();
    void refusedPermission();
    void writeWhileUnconnectedIsRefused();
    void failedConnectEndsAsDisconnected();

private:
    static void discover(BluetoothConfiguration& config, const QString& name, const QString& address);

    // Collects the titles and texts reported to the operator. init empties both lists, so a test
    // can compare exact counts.
    RecordingAppBackend _messages;
};

void tst_BluetoothLink::initTestCase()
{
    initCommsTestProcess();
}

void tst_BluetoothLink::init()
{
    QSettings().clear();
    _messages.messages.clear();
    _messages.titles.clear();
}

void tst_BluetoothLink::cleanup()
{
    // The statuses a test has set apply to the whole process and would otherwise decide the
    // permission outcome in the next test.
    KVXPermissions::resetForTesting();
    CommsTest::cleanUpLinks();
}

void tst_BluetoothLink::discover(BluetoothConfiguration& config, const QString& name, const QString& address)
{
    // What the discovery agent reports for a device it found.
    const QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    // Calls the slot by name through the meta-object system, so the name and the argument type
    // must match its declaration; a rename shows up only when the test runs.
    QVERIFY(QMetaObject::invokeMethod(&config, "_deviceDiscovered", Q_ARG(QBluetoothDeviceInfo, info)));
}

void tst_BluetoothLink::discoveredDevicesAreListedOnce()
{
    BluetoothConfiguration config(QStringLiteral("Radio"));
    QSignalSpy nameListSpy(&config, &BluetoothConfiguration::nameListChanged);
    discover(config, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:55"));
    // Same address again: neither a second entry nor a signal.
    discover(config, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:55"));
    // A device without a name is left out, since the list offers names to choose from.
    discover(config, QString(), QStringLiteral("00:11:22:33:44:66"));
    // The address tells devices apart, so an equal name with another address is listed. Of the
    // four reports, two add an entry and two signals are sent.
    discover(config, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:77"));
    QCOMPARE(config.nameList(), (QStringList { "Telemetry", "Telemetry" }));
    QCOMPARE(nameListSpy.count(), 2);
}

void tst_BluetoothLink::setDeviceTakesOnlyAFoundName()
{
    BluetoothConfiguration config(QStringLiteral("Radio"));
    discover(config, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:55"));
    QSignalSpy deviceSpy(&config, &BluetoothConfiguration::deviceChanged);
    // An unknown name leaves the device as it was and sends no signal.
    config.setDevice(QStringLiteral("Elsewhere"));
    QCOMPARE(deviceSpy.count(), 0);
    QCOMPARE(config.deviceName(), QString());
    config.setDevice(QStringLiteral("Telemetry"));
    QCOMPARE(deviceSpy.count(), 1);
    QCOMPARE(config.deviceName(), QStringLiteral("Telemetry"));
    // Only the name was passed to setDevice; the address comes from the discovered device that
    // bears it.
    QCOMPARE(config.address(), QStringLiteral("00:11:22:33:44:55"));
}

void tst_BluetoothLink::settingsKeepTheDevice()
{
    BluetoothConfiguration saved(QStringLiteral("Saved"));
    discover(saved, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:55"));
    saved.setDevice(QStringLiteral("Telemetry"));
    QSettings settings;
    saved.saveSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(settings.value("Group/Link0/deviceName").toString(), QStringLiteral("Telemetry"));
    QCOMPARE(settings.value("Group/Link0/address").toString(), QStringLiteral("00:11:22:33:44:55"));

    // Loaded without a scan, the link has the address to connect to.
    BluetoothConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(loaded.device(), saved.device());
    // Loading restores the chosen device but does not add it to the list of discovered ones.
    QVERIFY(loaded.nameList().isEmpty());
    // The duplicate is a new object that belongs to the caller, so the unique_ptr deletes it.
    std::unique_ptr<LinkConfiguration> copy(LinkConfiguration::duplicateSettings(&loaded));
    QCOMPARE(qobject_cast<BluetoothConfiguration*>(copy.get())->device(), saved.device());
}

void tst_BluetoothLink::titleWithoutAnAdapter()
{
    BluetoothConfiguration config(QStringLiteral("Title"));
    // The expected title depends on the machine running the test, so both outcomes are accounted
    // for.
    if (KVXDeviceInfo::isBluetoothAvailable()) {
        QCOMPARE(config.settingsTitle(), QStringLiteral("Bluetooth Link Settings"));
    } else {
        QCOMPARE(config.settingsTitle(), QStringLiteral("Bluetooth Not Available"));
    }
}

void tst_BluetoothLink::linkRunsOnItsNamedThreadAndIsNeverSecure()
{
    auto config = std::make_shared<BluetoothConfiguration>(QStringLiteral("Radio"));
    BluetoothLink link(config);
    QCOMPARE(link.workerThread()->objectName(), QStringLiteral("Bluetooth_Radio"));
    // The thread starts in its own time, so this waits instead of checking once.
    QTRY_VERIFY(link.workerThread()->isRunning());
    QVERIFY(!link.isSecureConnection());
    QVERIFY(!link.isConnected());
}

void tst_BluetoothLink::refusedPermission_data()
{
    QTest::addColumn<int>("checked");
    // The column is the status found by the first check. The answer to a request is Denied in both
    // rows, so the second row gets there only after asking.
    QTest::newRow("refused already") << int(KVXPermissions::Status::Denied);
    QTest::newRow("refused when asked") << int(KVXPermissions::Status::Undetermined);
}

void tst_BluetoothLink::refusedPermission()
{
    QFETCH(int, checked);
    KVXPermissions::setStatusForTesting(KVXPermissions::Permission::Bluetooth,
        static_cast<KVXPermissions::Status>(checked), KVXPermissions::Status::Denied);

    LinkManager* manager = LinkManager::instance();
    // Handed over to the manager, which returns the shared pointer used from here on.
    auto* config = new BluetoothConfiguration(QStringLiteral("Denied"));
    const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
    // Both warnings are registered before connecting, as they may be logged at any time after it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Bluetooth Permission Denied$"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Communication error: .*Bluetooth Permission Denied"));
    // Succeeds even though permission is refused: the refusal is reported later, through the
    // link's error.
    QVERIFY(manager->createConnectedLink(shared));
    // A shared pointer here would keep the link alive, and the wait for it to expire would never
    // end.
    std::weak_ptr<LinkInterface> weak = manager->links().first();

    // Reported to the operator, and the link is gone without ever opening a socket.
    QTRY_COMPARE(_messages.messages.size(), 1);
    QCOMPARE(_messages.titles.first(), QStringLiteral("Bluetooth Link Error"));
    // The device part is empty because no device was chosen for this configuration.
    QCOMPARE(_messages.messages.first(), QStringLiteral("Link Denied: (Device: ) Bluetooth Permission Denied"));
    QTRY_VERIFY(weak.expired());
    QCOMPARE(manager->links().size(), 0);
    // Checked again once the link is gone, so that closing it has not added a second report.
    QCOMPARE(_messages.messages.size(), 1);
}

void tst_BluetoothLink::writeWhileUnconnectedIsRefused()
{
    BluetoothWorker worker;
    // The worker lives on the test's own thread, so it is set up by hand before use and its error
    // signal arrives during writeData, without waiting.
    worker.setupSocket();
    QSignalSpy errorSpy(&worker, &LinkWorker::errorOccurred);
    worker.writeData(QByteArrayLiteral("early"));
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(errorSpy.first().first().toString(), QStringLiteral("Socket is not connected"));
}

// A connect the device (or the missing adapter) refuses ends as a disconnection, as serial and UDP
// do: the link leaves the manager, so the configuration can be connected again or edited. Before,
// only the error came and the link stayed listed, neither closable nor retryable.
void tst_BluetoothLink::failedConnectEndsAsDisconnected()
{
    // Granted both for the check and for a request, so the attempt gets past the permission layer
    // to the socket.
    KVXPermissions::setStatusForTesting(
        KVXPermissions::Permission::Bluetooth, KVXPermissions::Status::Granted, KVXPermissions::Status::Granted);
    LinkManager* manager = LinkManager::instance();
    auto* config = new BluetoothConfiguration(QStringLiteral("Radio"));
    // A device nobody answers for: no adapter here, or none in range.
    discover(*config, QStringLiteral("Telemetry"), QStringLiteral("00:11:22:33:44:55"));
    config->setDevice(QStringLiteral("Telemetry"));
    QCOMPARE(config->deviceName(), QStringLiteral("Telemetry"));
    const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
    // Each ignoreMessage takes up one message, and each of the two attempts logs this pair.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Socket error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Communication error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Socket error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Communication error:"));

    // The second round uses the same configuration, which works only if the first failure released
    // it completely.
    for (int attempt = 0; attempt < 2; attempt++) {
        QVERIFY(manager->createConnectedLink(shared));
        QCOMPARE(manager->links().size(), 1);
        std::weak_ptr<LinkInterface> weak = manager->links().first();
        // Reports add up over the rounds, hence attempt + 1. The long limit is there because a
        // connect to an absent device can take many seconds to fail.
        QTRY_COMPARE_WITH_TIMEOUT(_messages.messages.size(), attempt + 1, 30000);
        QCOMPARE(_messages.titles.last(), QStringLiteral("Bluetooth Link Error"));
        // Only the beginning is compared, as the error text after it depends on the platform and
        // its adapter.
        QVERIFY(_messages.messages.last().startsWith(QStringLiteral("Link Radio: (Device: Telemetry) ")));
        QTRY_VERIFY(weak.expired());
        QCOMPARE(manager->links().size(), 0);
        // The configuration must have let go of its link as well, not just the manager's list.
        QVERIFY(!shared->link());
    }
}

QTEST_GUILESS_MAIN(tst_BluetoothLink)
#include "tst_BluetoothLink.moc"
