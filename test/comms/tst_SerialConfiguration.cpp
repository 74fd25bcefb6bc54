// Serial link configuration: the port-name write, the settings keys and what is never saved.

#include "CommsTestHelpers.h"
#include "SerialConfiguration.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks how a SerialConfiguration takes over port names and how it writes and reads its settings
// group. Values enter either through the setters or through loadSettings(), and the results are
// read back through getters, properties and change signals. The default QSettings store and the
// list of available ports are shared by the process, so init() empties the first and cleanup()
// restores the second.
class tst_SerialConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void portNameIsTrimmedAndBlankIgnored();
    void displayNameComesFromTheListedPort();
    void loadOfAnEmptyGroupKeepsEverything();
    void saveAndLoadRoundTripWithoutUsbDirect();
    void loadKeepsValuesWithinTheirRules_data();
    void loadKeepsValuesWithinTheirRules();
    void standardBaudRates();
};

void tst_SerialConfiguration::initTestCase()
{
    initCommsTestProcess();
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_SerialConfiguration::init()
{
    QSettings().clear();
}

void tst_SerialConfiguration::cleanup()
{
    KVXSerialPortInfo::restoreAvailablePorts();
}

void tst_SerialConfiguration::portNameIsTrimmedAndBlankIgnored()
{
    SerialConfiguration config(QStringLiteral("Port"));
    QSignalSpy portSpy(&config, &SerialConfiguration::portNameChanged);
    config.setPortName(QStringLiteral("  /dev/ttyUSB0 "));
    QCOMPARE(config.portName(), QStringLiteral("/dev/ttyUSB0"));
    // Signal and getter both work on the trimmed name, so the padded input counts as one change.
    QCOMPARE(portSpy.count(), 1);
    config.setPortName(QStringLiteral("   "));
    config.setPortName(QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(config.portName(), QStringLiteral("/dev/ttyUSB0"));
    // Still one: the blank name was ignored, and the second name equals the one already held, so
    // neither call signals.
    QCOMPARE(portSpy.count(), 1);
}

void tst_SerialConfiguration::displayNameComesFromTheListedPort()
{
    KVXSerialPortInfo::Description d;
    // The two names differ on purpose: the port is looked up by its system location, and its short
    // name is what gets displayed.
    d.portName = QStringLiteral("ttyACM3");
    d.systemLocation = QStringLiteral("/dev/ttyACM3");
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(d) });

    SerialConfiguration config(QStringLiteral("Listed"));
    QSignalSpy displaySpy(&config, &SerialConfiguration::portDisplayNameChanged);
    config.setPortName(QStringLiteral("/dev/ttyACM3"));
    QCOMPARE(config.portDisplayName(), QStringLiteral("ttyACM3"));
    // Not in the list, so the display name from the previous port must not linger.
    config.setPortName(QStringLiteral("/dev/ttyACM9"));
    QCOMPARE(config.portDisplayName(), QString());
    // One change to ttyACM3 and one away from it.
    QCOMPARE(displaySpy.count(), 2);
}

void tst_SerialConfiguration::loadOfAnEmptyGroupKeepsEverything()
{
    SerialConfiguration config(QStringLiteral("Keep"));
    // Values set by hand, so that falling back to a default during the load would be noticed.
    config.setBaud(921600);
    config.setParity(QSerialPort::EvenParity);
    config.setPortName(QStringLiteral("/dev/ttyUSB1"));
    QSettings settings;
    config.loadSettings(settings, QStringLiteral("Nothing/Here"));
    QCOMPARE(config.baud(), 921600);
    QCOMPARE(config.parity(), QSerialPort::EvenParity);
    QCOMPARE(config.portName(), QStringLiteral("/dev/ttyUSB1"));
}

void tst_SerialConfiguration::saveAndLoadRoundTripWithoutUsbDirect()
{
    SerialConfiguration saved(QStringLiteral("Saved"));
    saved.setBaud(115200);
    saved.setDataBits(QSerialPort::Data7);
    saved.setFlowControl(QSerialPort::HardwareControl);
    saved.setStopBits(QSerialPort::TwoStop);
    saved.setParity(QSerialPort::OddParity);
    saved.setPortName(QStringLiteral("/dev/ttyUSB2"));
    // Set only to show that it does not survive: it must be missing from the keys and false after
    // loading.
    saved.setUsbDirect(true);
    QSettings settings;
    saved.saveSettings(settings, QStringLiteral("Group/Link0"));

    settings.beginGroup(QStringLiteral("Group/Link0"));
    QStringList keys = settings.childKeys();
    settings.endGroup();
    // Sorted so that the comparison does not depend on the order in which the settings backend
    // returns the keys.
    keys.sort();
    QCOMPARE(
        keys, (QStringList { "baud", "dataBits", "flowControl", "parity", "portDisplayName", "portName", "stopBits" }));

    // A new object, so every matching value below must come from the store.
    SerialConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(loaded.baud(), 115200);
    QCOMPARE(loaded.dataBits(), QSerialPort::Data7);
    QCOMPARE(loaded.flowControl(), QSerialPort::HardwareControl);
    QCOMPARE(loaded.stopBits(), QSerialPort::TwoStop);
    QCOMPARE(loaded.parity(), QSerialPort::OddParity);
    QCOMPARE(loaded.portName(), QStringLiteral("/dev/ttyUSB2"));
    QVERIFY(!loaded.usbDirect());
}

// A damaged or hand-edited settings file: a value the editor could not offer keeps the current one.
void tst_SerialConfiguration::loadKeepsValuesWithinTheirRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("refused");

    // Baud rates follow a range, not a list: anything that is not a positive number is refused,
    // while an unusual rate such as 250000 is accepted.
    QTest::newRow("baud zero") << "baud" << QVariant(0) << true;
    QTest::newRow("baud negative") << "baud" << QVariant(-9600) << true;
    QTest::newRow("baud not a number") << "baud" << QVariant("fast") << true;
    QTest::newRow("baud custom") << "baud" << QVariant(250000) << false;
    QTest::newRow("data bits 9") << "dataBits" << QVariant(9) << true;
    QTest::newRow("data bits 5") << "dataBits" << QVariant(5) << false;
    // The stored numbers are QSerialPort's enum values, and these have gaps. Stop bits run from 1
    // to 3, with 3 for one and a half; parity has 0 and 2 to 5, so 1 is refused and 5 is mark.
    QTest::newRow("flow control 3") << "flowControl" << QVariant(3) << true;
    QTest::newRow("stop bits 0") << "stopBits" << QVariant(0) << true;
    QTest::newRow("stop bits one and a half") << "stopBits" << QVariant(3) << false;
    QTest::newRow("parity 1") << "parity" << QVariant(1) << true;
    QTest::newRow("parity mark") << "parity" << QVariant(5) << false;
}

void tst_SerialConfiguration::loadKeepsValuesWithinTheirRules()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, refused);

    QSettings settings;
    // Written straight to the store, since the point is a value that did not come from
    // saveSettings().
    settings.setValue(QStringLiteral("Group/Link0/") + key, stored);
    if (refused) {
        // The announced warning is also required: the test fails if the load refuses a value
        // silently.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has an invalid \"?%1").arg(key)));
    }
    SerialConfiguration defaults(QStringLiteral("Defaults"));
    SerialConfiguration loaded(QStringLiteral("Loaded"));
    loaded.loadSettings(settings, QStringLiteral("Group/Link0"));
    // A refused value leaves what a new configuration has, taken from the untouched object so that
    // no default is repeated here. The settings keys double as property names, so one lookup
    // serves all rows.
    const QVariant expected = refused ? defaults.property(qPrintable(key)) : stored;
    QCOMPARE(loaded.property(qPrintable(key)).toInt(), expected.toInt());
}

void tst_SerialConfiguration::standardBaudRates()
{
    const QStringList rates = SerialConfiguration::standardBaudRateStrings();
    // Only two common rates are required, so the list may grow without touching this test.
    QVERIFY(rates.contains(QStringLiteral("57600")));
    QVERIFY(rates.contains(QStringLiteral("115200")));
}

QTEST_GUILESS_MAIN(tst_SerialConfiguration)
#include "tst_SerialConfiguration.moc"
