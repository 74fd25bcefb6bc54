// UDP link configuration: host texts and their refusals, duplicate targets, the defaults from the
// AutoConnect settings and the keys it keeps in the settings file.

#include "AutoConnectSettings.h"
#include "CommsTestHelpers.h"
#include "UDPConfiguration.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks how host texts, stored keys and defaults end up in a configuration's target list and
// local port. The table-driven tests pair an input with the list it must give and the warning it
// must log, an empty warning meaning that none is demanded. A new configuration starts from the
// process-wide AutoConnect settings, so the test that changes them puts them back, and the others
// set a local port or rely on 14550. The settings store is emptied before each test and row.
class tst_UDPConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void addHost_data();
    void addHost();
    void sameTargetTwiceIsKeptOnce();
    void removeHost();
    void newConfigurationTakesTheAutoConnectDefaults();
    void saveWritesTheKeys();
    void loadReadsOnlyCompleteEntries();
    void loadKeepsValuesWithinTheirRules_data();
    void loadKeepsValuesWithinTheirRules();
    void duplicateCopiesTargets();
};

void tst_UDPConfiguration::initTestCase()
{
    initCommsTestProcess();
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_UDPConfiguration::init()
{
    QSettings().clear();
}

void tst_UDPConfiguration::addHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("hostList");
    QTest::addColumn<QString>("warning");

    QTest::newRow("address takes the local port") << "10.0.0.5" << QStringList { "10.0.0.5:14550" } << QString();
    QTest::newRow("address and port") << "10.0.0.5:14560" << QStringList { "10.0.0.5:14560" } << QString();
    QTest::newRow("name stored as its address") << "localhost:14570" << QStringList { "127.0.0.1:14570" } << QString();
    QTest::newRow("two colons") << "10.0.0.5:1:2" << QStringList() << "Invalid host format:";
    QTest::newRow("port not a number") << "10.0.0.5:abc" << QStringList() << "Invalid host format:";
    QTest::newRow("port zero") << "10.0.0.5:0" << QStringList() << "Invalid host format:";
    QTest::newRow("port beyond range") << "10.0.0.5:70000" << QStringList() << "Invalid host format:";
    QTest::newRow("unresolvable name") << "no such host:14550" << QStringList() << "Could not resolve host:";
}

void tst_UDPConfiguration::addHost()
{
    QFETCH(QString, host);
    QFETCH(QStringList, hostList);
    QFETCH(QString, warning);

    UDPConfiguration config(QStringLiteral("Hosts"));
    // Set before addHost(), which takes the local port for a text that names none.
    config.setLocalPort(14550);
    if (!warning.isEmpty()) {
        // The column holds plain text, so it is escaped before it serves as a pattern; the rest of
        // the message may be anything.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    config.addHost(host);
    QCOMPARE(config.hostList(), hostList);
    // A refused text must leave neither a list entry nor a target; comparing the sizes shows that
    // the two lists stay in step.
    QCOMPARE(config.targets().size(), hostList.size());
}

void tst_UDPConfiguration::sameTargetTwiceIsKeptOnce()
{
    UDPConfiguration config(QStringLiteral("Twice"));
    QSignalSpy hostListSpy(&config, &UDPConfiguration::hostListChanged);
    config.addHost(QStringLiteral("10.0.0.5:14560"));
    // The text form and the form with a separate port name the same target: the second call adds
    // nothing and sends no hostListChanged.
    config.addHost(QStringLiteral("10.0.0.5"), 14560);
    QCOMPARE(config.targets().size(), 1);
    QCOMPARE(hostListSpy.count(), 1);
}

void tst_UDPConfiguration::removeHost()
{
    UDPConfiguration config(QStringLiteral("Remove"));
    config.setLocalPort(14550);
    config.addHost(QStringLiteral("10.0.0.5"));
    config.addHost(QStringLiteral("10.0.0.6:14560"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not remove unknown host:"));
    // An unknown target changes nothing: the warning is logged and both targets stay.
    config.removeHost(QStringLiteral("10.0.0.7:14560"));
    QCOMPARE(config.targets().size(), 2);

    config.removeHost(QStringLiteral("10.0.0.5"));
    QCOMPARE(config.hostList(), QStringList { QStringLiteral("10.0.0.6:14560") });
    config.removeHost(QStringLiteral("10.0.0.6"), 14560);
    QCOMPARE(config.hostList(), QStringList());
}

void tst_UDPConfiguration::newConfigurationTakesTheAutoConnectDefaults()
{
    AutoConnectSettings* settings = SettingsManager::instance()->autoConnectSettings();
    settings->udpListenPort()->setRawValue(14600);
    settings->udpTargetHostIP()->setRawValue(QStringLiteral("10.1.2.3"));
    settings->udpTargetHostPort()->setRawValue(14601);

    // Built after the three values are set, because the defaults are taken in at construction: it
    // starts with port 14600 and one target.
    UDPConfiguration config(QStringLiteral("Defaults"));
    QCOMPARE(config.localPort(), quint16(14600));
    QCOMPARE(config.hostList(), QStringList { QStringLiteral("10.1.2.3:14601") });

    // These values belong to the process, not to this test. Later tests expect a new configuration
    // to start with local port 14550 and no target.
    settings->udpListenPort()->setRawValue(14550);
    settings->udpTargetHostIP()->setRawValue(QString());
    settings->udpTargetHostPort()->setRawValue(14550);
}

void tst_UDPConfiguration::saveWritesTheKeys()
{
    UDPConfiguration config(QStringLiteral("Save"));
    config.setLocalPort(14555);
    config.addHost(QStringLiteral("10.0.0.5:14560"));
    config.addHost(QStringLiteral("10.0.0.6:14561"));

    QSettings settings;
    config.saveSettings(settings, QStringLiteral("Group/Link0"));
    settings.beginGroup(QStringLiteral("Group/Link0"));
    QStringList keys = settings.childKeys();
    keys.sort();
    // The whole key set is compared: port is the local port, and the target with index 1 has its
    // address in host1 and its port in port1.
    QCOMPARE(keys, (QStringList { "host0", "host1", "hostCount", "port", "port0", "port1" }));
    QCOMPARE(settings.value("port").toInt(), 14555);
    QCOMPARE(settings.value("hostCount").toInt(), 2);
    QCOMPARE(settings.value("host1").toString(), QStringLiteral("10.0.0.6"));
    QCOMPARE(settings.value("port1").toInt(), 14561);
}

void tst_UDPConfiguration::loadReadsOnlyCompleteEntries()
{
    QSettings settings;
    settings.setValue("Group/Link0/port", 14556);
    settings.setValue("Group/Link0/hostCount", 2);
    settings.setValue("Group/Link0/host0", "10.0.0.5");
    settings.setValue("Group/Link0/port0", 14560);
    // The second target has no port1, so it is incomplete: two are announced and one is loaded.
    settings.setValue("Group/Link0/host1", "10.0.0.6");

    UDPConfiguration config(QStringLiteral("Load"));
    QSignalSpy portSpy(&config, &UDPConfiguration::localPortChanged);
    config.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(config.localPort(), quint16(14556));
    QCOMPARE(portSpy.count(), 1);
    QCOMPARE(config.hostList(), QStringList { QStringLiteral("10.0.0.5:14560") });
}

// What a damaged or hand-edited settings file holds is taken only as the editor would take it.
void tst_UDPConfiguration::loadKeepsValuesWithinTheirRules_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QStringList>("hostList");
    QTest::addColumn<QString>("warning");

    const QVariantMap oneTarget { { "port", 14556 }, { "host0", "10.0.0.5" }, { "port0", 14560 } };
    // Starts from one good target with hostCount 1 and lays the row's changes over it. insert()
    // replaces a key already there, so with hostCount set to -3 the map holds -3, not 1.
    const auto with = [&oneTarget](const QVariantMap& changes) {
        QVariantMap map = oneTarget;
        map.insert("hostCount", 1);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            map.insert(it.key(), it.value());
        }
        return map;
    };
    // A refused local port costs just that value: the default 14550 stays and the target is still
    // loaded.
    QTest::newRow("local port beyond range")
        << with({ { "port", 70000 } }) << 14550 << QStringList { "10.0.0.5:14560" } << "has an invalid port:";
    QTest::newRow("local port not a number")
        << with({ { "port", "abc" } }) << 14550 << QStringList { "10.0.0.5:14560" } << "has an invalid port:";
    // Here the local port 14556 is taken and the target goes: 80000 is beyond 65535, and no other
    // port is put in its place.
    QTest::newRow("target port beyond range")
        << with({ { "port0", 80000 } }) << 14556 << QStringList() << "has an invalid port for";
    QTest::newRow("target port zero") << with({ { "port0", 0 } }) << 14556 << QStringList()
                                      << "has an invalid port for";
    // Bounded by the keys present, not by the count: the load ends at once.
    QTest::newRow("count far beyond the entries")
        << with({ { "hostCount", 2000000000 } }) << 14556 << QStringList { "10.0.0.5:14560" } << QString();
    // A count below zero is read as no targets, even though host0 and port0 are present.
    QTest::newRow("negative count") << with({ { "hostCount", -3 } }) << 14556 << QStringList() << QString();
}

void tst_UDPConfiguration::loadKeepsValuesWithinTheirRules()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, localPort);
    QFETCH(QStringList, hostList);
    QFETCH(QString, warning);

    QSettings settings;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        settings.setValue(QStringLiteral("Group/Link0/") + it.key(), it.value());
    }
    settings.sync();
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    UDPConfiguration config(QStringLiteral("Load"));
    config.loadSettings(settings, QStringLiteral("Group/Link0"));
    QCOMPARE(int(config.localPort()), localPort);
    QCOMPARE(config.hostList(), hostList);
}

void tst_UDPConfiguration::duplicateCopiesTargets()
{
    UDPConfiguration config(QStringLiteral("Original"));
    config.setLocalPort(14557);
    config.addHost(QStringLiteral("10.0.0.5:14560"));
    std::unique_ptr<LinkConfiguration> copy(LinkConfiguration::duplicateSettings(&config));
    // The duplicate comes back as a base pointer; the cast also shows that the copy has the type
    // of its source.
    auto* udpCopy = qobject_cast<UDPConfiguration*>(copy.get());
    QVERIFY(udpCopy);
    QCOMPARE(udpCopy->name(), config.name());
    QCOMPARE(udpCopy->localPort(), quint16(14557));
    QCOMPARE(udpCopy->hostList(), config.hostList());

    // Copying back an edit that removed every target empties the list as well.
    udpCopy->removeHost(QStringLiteral("10.0.0.5:14560"));
    config.copyFrom(udpCopy);
    QCOMPARE(config.hostList(), QStringList());
}

QTEST_GUILESS_MAIN(tst_UDPConfiguration)
#include "tst_UDPConfiguration.moc"
