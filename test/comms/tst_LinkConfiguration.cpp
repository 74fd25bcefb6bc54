// Link configuration: notifications, copies, the factories and the weak link reference.

#include "CommsTestHelpers.h"
#include "LinkConfiguration.h"
#include "TestLink.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks when a link configuration signals a change, which fields its copies carry, what the
// creating functions return and how long its link reference lasts. Most tests use
// TestLinkConfiguration, whose extra port field shows whether subclass data survives a copy. Tests
// that need the factory to make this subclass install a local TestLinkFactory for the whole
// process; with none installed, the built-in transports are made instead. The link tests pair a
// configuration and a link by hand, without the link manager.
class tst_LinkConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void constructedEmpty();
    void settersNotifyOnlyOnChange();
    void copyFromIdenticalEmitsNothing();
    void copyFromTakesEveryField();
    void createSettingsRefusesUnknownTypes_data();
    void createSettingsRefusesUnknownTypes();
    void duplicateSettingsCopiesTheSubclass();
    void builtInTransports_data();
    void builtInTransports();
    void linkReferenceIsWeak();
    void linkChangedFollowsDisconnection();
};

void tst_LinkConfiguration::initTestCase()
{
    initCommsTestProcess();
}

void tst_LinkConfiguration::cleanup()
{
    // The installed factory is a local of the test that has just returned, so the pointer has to
    // be cleared before anything else asks for a configuration.
    LinkFactory::install(nullptr);
    CommsTest::cleanUpLinks();
}

void tst_LinkConfiguration::constructedEmpty()
{
    TestLinkConfiguration config(QStringLiteral("Radio"), LinkConfiguration::TypeSerial);
    QCOMPARE(config.name(), QStringLiteral("Radio"));
    QCOMPARE(config.link(), nullptr);
    QVERIFY(!config.isDynamic());
    QVERIFY(!config.isAutoConnect());
    QVERIFY(!config.isHighLatency());
    // Read by property name, the way QML reaches it, so renaming the property breaks this check.
    QCOMPARE(config.property("linkType").toInt(), int(LinkConfiguration::TypeSerial));
}

void tst_LinkConfiguration::settersNotifyOnlyOnChange()
{
    TestLinkConfiguration config(QStringLiteral("A"));
    QSignalSpy nameSpy(&config, &LinkConfiguration::nameChanged);
    QSignalSpy dynamicSpy(&config, &LinkConfiguration::dynamicChanged);
    QSignalSpy autoSpy(&config, &LinkConfiguration::autoConnectChanged);
    QSignalSpy latencySpy(&config, &LinkConfiguration::highLatencyChanged);

    // These four calls repeat the values the object was constructed with, so none may signal.
    config.setName(QStringLiteral("A"));
    config.setDynamic(false);
    config.setAutoConnect(false);
    config.setHighLatency(false);
    // Counts cannot be negative, so a sum of 0 means that each of them is 0.
    QCOMPARE(nameSpy.count() + dynamicSpy.count() + autoSpy.count() + latencySpy.count(), 0);

    config.setName(QStringLiteral("B"));
    config.setDynamic(true);
    config.setAutoConnect(true);
    config.setHighLatency(true);
    // The repeated call must stay silent, which is why latencySpy expects 1 and not 2.
    config.setHighLatency(true);
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(nameSpy.first().first().toString(), QStringLiteral("B"));
    QCOMPARE(dynamicSpy.count(), 1);
    QCOMPARE(autoSpy.count(), 1);
    QCOMPARE(latencySpy.count(), 1);
}

void tst_LinkConfiguration::copyFromIdenticalEmitsNothing()
{
    TestLinkConfiguration a(QStringLiteral("Same"));
    TestLinkConfiguration b(QStringLiteral("Same"));
    // Both are set before the connections below, so these changes are not counted.
    a.setAutoConnect(true);
    b.setAutoConnect(true);
    int emitted = 0;
    // These four signals share one signature and fit in one list. nameChanged also passes the
    // name, so its pointer type differs and it is connected separately.
    for (const auto& signal : { &LinkConfiguration::dynamicChanged, &LinkConfiguration::autoConnectChanged,
             &LinkConfiguration::highLatencyChanged, &LinkConfiguration::linkChanged }) {
        connect(&a, signal, this, [&emitted] { emitted++; });
    }
    connect(&a, &LinkConfiguration::nameChanged, this, [&emitted] { emitted++; });
    a.copyFrom(&b);
    QCOMPARE(emitted, 0);
}

void tst_LinkConfiguration::copyFromTakesEveryField()
{
    TestLinkConfiguration source(QStringLiteral("Source"), LinkConfiguration::TypeTcp);
    source.setDynamic(true);
    source.setAutoConnect(true);
    source.setHighLatency(true);
    // A field of the subclass, which arrives only if copyFrom() also runs the subclass's part.
    source.port = 5760;
    TestLinkConfiguration target(QStringLiteral("Target"), LinkConfiguration::TypeTcp);
    QSignalSpy nameSpy(&target, &LinkConfiguration::nameChanged);
    target.copyFrom(&source);
    QCOMPARE(target.name(), QStringLiteral("Source"));
    QCOMPARE(nameSpy.count(), 1);
    QVERIFY(target.isDynamic());
    QVERIFY(target.isAutoConnect());
    QVERIFY(target.isHighLatency());
    QCOMPARE(target.port, 5760);
}

// TypeLast and -1 lie just outside the two ends of the valid range, so both bounds are tested.
void tst_LinkConfiguration::createSettingsRefusesUnknownTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("made");
    QTest::newRow("serial") << int(LinkConfiguration::TypeSerial) << true;
    QTest::newRow("log replay") << int(LinkConfiguration::TypeLogReplay) << true;
    QTest::newRow("TypeLast") << int(LinkConfiguration::TypeLast) << false;
    QTest::newRow("negative") << -1 << false;
}

void tst_LinkConfiguration::createSettingsRefusesUnknownTypes()
{
    QFETCH(int, type);
    QFETCH(bool, made);
    TestLinkFactory factory;
    LinkFactory::install(&factory);
    // The result has no parent, so the caller owns it, and unique_ptr deletes it on each way out.
    std::unique_ptr<LinkConfiguration> config(LinkConfiguration::createSettings(type, QStringLiteral("X")));
    QCOMPARE(bool(config), made);
    if (config) {
        QCOMPARE(int(config->type()), type);
        QCOMPARE(config->name(), QStringLiteral("X"));
        QCOMPARE(config->parent(), nullptr);
    }
}

void tst_LinkConfiguration::duplicateSettingsCopiesTheSubclass()
{
    TestLinkFactory factory;
    LinkFactory::install(&factory);
    TestLinkConfiguration source(QStringLiteral("Edit me"), LinkConfiguration::TypeBluetooth);
    source.port = 42;
    // Differs from the default false, so a copy that was merely constructed would fail the check
    // below.
    source.setHighLatency(true);
    std::unique_ptr<LinkConfiguration> copy(LinkConfiguration::duplicateSettings(&source));
    QVERIFY(copy);
    QCOMPARE(copy->type(), LinkConfiguration::TypeBluetooth);
    QCOMPARE(copy->name(), QStringLiteral("Edit me"));
    QVERIFY(copy->isHighLatency());
    // The static cast holds because the installed factory makes TestLinkConfiguration objects.
    QCOMPARE(static_cast<TestLinkConfiguration*>(copy.get())->port, 42);

    // Without the test factory the subclass cannot be duplicated, even though its type number,
    // Bluetooth, is a valid one.
    LinkFactory::install(nullptr);
    QCOMPARE(LinkConfiguration::duplicateSettings(&source), nullptr);
}

void tst_LinkConfiguration::builtInTransports_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("settingsURL");
    QTest::newRow("serial") << int(LinkConfiguration::TypeSerial) << "SerialSettings.qml";
    QTest::newRow("UDP") << int(LinkConfiguration::TypeUdp) << "UdpSettings.qml";
    QTest::newRow("TCP") << int(LinkConfiguration::TypeTcp) << "TcpSettings.qml";
    QTest::newRow("Bluetooth") << int(LinkConfiguration::TypeBluetooth) << "BluetoothSettings.qml";
}

// Runs with no factory installed, so the application's own configuration classes are created.
void tst_LinkConfiguration::builtInTransports()
{
    QFETCH(int, type);
    QFETCH(QString, settingsURL);
    std::unique_ptr<LinkConfiguration> config(LinkConfiguration::createSettings(type, QStringLiteral("Built in")));
    QVERIFY(config);
    QCOMPARE(int(config->type()), type);
    QCOMPARE(config->settingsURL(), settingsURL);
    QCOMPARE(config->parent(), nullptr);
    config->setHighLatency(true);
    std::unique_ptr<LinkConfiguration> copy(LinkConfiguration::duplicateSettings(config.get()));
    QVERIFY(copy);
    // Each QObject class has one static meta object, so equal pointers prove that the copy has the
    // same concrete class and not just the same type number.
    QCOMPARE(copy->metaObject(), config->metaObject());
    QCOMPARE(copy->name(), QStringLiteral("Built in"));
    QVERIFY(copy->isHighLatency());
}

void tst_LinkConfiguration::linkReferenceIsWeak()
{
    auto config = std::make_shared<TestLinkConfiguration>(QStringLiteral("Weak"));
    auto link = std::make_shared<TestLink>(config);
    QSignalSpy linkSpy(config.get(), &LinkConfiguration::linkChanged);
    config->setLink(link);
    // Setting the same link again must not signal, so the spy sees 1 for two calls.
    config->setLink(link);
    QCOMPARE(linkSpy.count(), 1);
    QCOMPARE(config->link(), link.get());
    // Drops the last strong reference. The link holds its configuration strongly, so a strong
    // reference back would form a cycle and keep both alive.
    link.reset();
    // The configuration never kept the link alive.
    QCOMPARE(config->link(), nullptr);
}

void tst_LinkConfiguration::linkChangedFollowsDisconnection()
{
    auto config = std::make_shared<TestLinkConfiguration>(QStringLiteral("Queued"));
    auto link = std::make_shared<TestLink>(config);
    // Set by hand, since no link manager takes part here.
    config->setLink(link);
    QVERIFY(link->connect());
    // Created after setLink() and connect(), so only signals caused by the disconnection are
    // counted.
    QSignalSpy linkSpy(config.get(), &LinkConfiguration::linkChanged);
    link->disconnect();
    // Queued: QML reads the link again once the disconnection has been handled.
    QCOMPARE(linkSpy.count(), 0);
    // Runs the event loop until the queued signal arrives, for at most one second.
    QVERIFY(linkSpy.wait(1000));
    QCOMPARE(linkSpy.count(), 1);
}

QTEST_GUILESS_MAIN(tst_LinkConfiguration)
#include "tst_LinkConfiguration.moc"
