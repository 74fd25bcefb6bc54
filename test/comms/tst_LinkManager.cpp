// Link manager: the channel pool, the configurations in the settings file, editing, link
// creation and disconnection, and shutdown.

#include "CommsTestHelpers.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "QmlObjectListModel.h"
#include "TestLink.h"

#include <QtCore/QTimer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Drives the LinkManager singleton with test links that open no real device. The tests cover which
// channel a link gets, which configurations reach the settings and come back, how an edited copy
// is applied or dropped, and how shutdown waits for vehicles. Typically a test hands a raw
// configuration to addConfiguration(), connects it and then inspects the manager's lists or
// QSettings. The manager, the settings and the installed factory and vehicle source are shared by
// the whole process, so init() empties the stored state and cleanup() removes the links around
// each test.
class tst_LinkManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstLinkGetsChannelOne();
    void freedChannelIsReused();
    void sixteenthLinkFails();
    void refusedConnectIsTakenBack();
    void disconnectedLinkIsDropped();
    void sharedPointerForDroppedLinkWarns();
    void freshSettingsLoadNothing();
    void saveSkipsDynamicConfigurations();
    void saveAndLoadRoundTrip();
    void loadSkipsCorruptEntries_data();
    void loadSkipsCorruptEntries();
    void editingCancelledLeavesConfigurationUntouched();
    void editingEndedCopiesAndSaves();
    void removingConnectedConfigurationDisconnectsFirst();
    void startAutoConnectedLinks();
    void linkTypeStrings();
    void communicationErrorReachesOperator();
    void shutdownWaitsForVehicles();
    void shutdownGivesUpAfterDeadline();
    void qmlSeesTheLinkTypes();
    void serialPortLists();

private:
    static QStringList _linkRoots();

    // Both helpers are installed by address in initTestCase(), so they have to live as long as the
    // test object.
    TestLinkFactory _factory;
    FakeVehicleSource _vehicles;
};

void tst_LinkManager::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    // The manager takes its vehicle count from this source, so a test can simulate vehicles by
    // changing a number.
    VehicleCountSource::install(&_vehicles);
}

void tst_LinkManager::init()
{
    // Keys saved by an earlier test would otherwise be loaded by a later one.
    // freshSettingsLoadNothing() depends on this.
    QSettings().clear();
    _vehicles.count = 0;
}

void tst_LinkManager::cleanup()
{
    // Reset here and not in the test that turns it on, so that a failed check there cannot leave
    // the mode active.
    KVXAppServices::setTestMode(false);
    CommsTest::cleanUpLinks();
    // A link left behind is reported against the test that left it, not as a wrong channel number
    // in the next one.
    QCOMPARE(LinkManager::instance()->links().size(), 0);
}

// Returns the names of the groups directly below the link settings, one for each saved link. The
// "count" entry is a plain key, so childGroups() leaves it out.
QStringList tst_LinkManager::_linkRoots()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(LinkManager::settingsGroup));
    return settings.childGroups();
}

void tst_LinkManager::firstLinkGetsChannelOne()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("First"));
    QVERIFY(link);
    // Numbering starts at 1; channel 0 is not handed to the first link.
    QCOMPARE(link->mavlinkChannel(), uint8_t(1));
    QVERIFY(link->isConnected());
    QCOMPARE(LinkManager::instance()->linkConfigurations()->count(), 1);
    QCOMPARE(LinkManager::instance()->configurations().first()->link(), link.get());
}

void tst_LinkManager::freedChannelIsReused()
{
    const auto one = CommsTest::connectTestLink(QStringLiteral("One"));
    const auto two = CommsTest::connectTestLink(QStringLiteral("Two"));
    QCOMPARE(one->mavlinkChannel(), uint8_t(1));
    QCOMPARE(two->mavlinkChannel(), uint8_t(2));
    one->disconnect();
    // The channel is released during disconnect(), although the link object still exists through
    // this pointer.
    QVERIFY(!one->mavlinkChannelIsSet());
    const auto three = CommsTest::connectTestLink(QStringLiteral("Three"));
    // The pool hands out the lowest free number: with 2 still taken, the third link gets 1 and not
    // 3.
    QCOMPARE(three->mavlinkChannel(), uint8_t(1));
}

void tst_LinkManager::sixteenthLinkFails()
{
    // Keeps typed pointers to the links, so that the first can be disconnected later.
    QList<std::shared_ptr<TestLink>> links;
    for (int i = 1; i <= 15; i++) {
        links.append(CommsTest::connectTestLink(QStringLiteral("Link %1").arg(i)));
        QVERIFY(links.last());
        QCOMPARE(links.last()->mavlinkChannel(), uint8_t(i));
    }
    // The same failure is reported at three levels: the pool, the link and the manager. Each
    // expected message must appear or the test fails. Plain strings have to match the whole
    // message, the regular expression only a part of it.
    QTest::ignoreMessage(QtWarningMsg, "allocateMavlinkChannel: all channels reserved!");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("_allocateMavlinkChannel.*failed"));
    QTest::ignoreMessage(QtWarningMsg, "Link failed to setup mavlink channels");
    QVERIFY(!CommsTest::connectTestLink(QStringLiteral("One too many")));
    QCOMPARE(LinkManager::instance()->links().size(), 15);
    // The configuration stays and connects once a channel is free.
    const SharedLinkConfigurationPtr waiting = LinkManager::instance()->configurations().last();
    QCOMPARE(waiting->link(), nullptr);
    // Frees channel 1, which is then the only free number, so the waiting configuration must get
    // exactly that one.
    links.first()->disconnect();
    QVERIFY(LinkManager::instance()->createConnectedLink(waiting));
    QCOMPARE(waiting->link()->mavlinkChannel(), uint8_t(1));
}

void tst_LinkManager::refusedConnectIsTakenBack()
{
    auto* manager = LinkManager::instance();
    auto* config = new TestLinkConfiguration(QStringLiteral("Refuses"));
    // Makes the link fail after it has been created, so the manager has to undo what it already
    // did: the list entry, the reference in the configuration and the channel.
    config->refuseConnect = true;
    const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
    QVERIFY(!manager->createConnectedLink(shared));
    // The raw config pointer remains valid in the checks that follow because the shared pointer
    // still holds the object.
    QCOMPARE(manager->links().size(), 0);
    QCOMPARE(config->link(), nullptr);
    // Its channel went back to the pool.
    const auto next = CommsTest::connectTestLink(QStringLiteral("Next"));
    // Had the refused link kept its channel, this one would get 2.
    QCOMPARE(next->mavlinkChannel(), uint8_t(1));
}

void tst_LinkManager::disconnectedLinkIsDropped()
{
    // Declared outside the block so that it can watch the link after the strong pointer inside has
    // gone.
    std::weak_ptr<TestLink> weak;
    TestLinkConfiguration* config = nullptr;
    {
        const auto link = CommsTest::connectTestLink(QStringLiteral("Drop"), LinkConfiguration::TypeTcp, &config);
        weak = link;
        QSignalSpy linkSpy(config, &LinkConfiguration::linkChanged);
        link->disconnect();
        // The manager drops the link during disconnect(), whereas linkChanged arrives later
        // through the event loop, hence the wait on the next line.
        QVERIFY(!LinkManager::instance()->containsLink(link.get()));
        QVERIFY(linkSpy.wait(1000));
    }
    // Nothing else held it, so the link is gone once the event that dropped it has ended.
    QTRY_VERIFY(weak.expired());
    QCOMPARE(config->link(), nullptr);
}

void tst_LinkManager::sharedPointerForDroppedLinkWarns()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Dropped"));
    link->disconnect();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("returning nullptr"));
    // The raw pointer is still valid because of the local shared pointer. The manager no longer
    // lists the link, so it warns and returns null.
    QVERIFY(!LinkManager::instance()->sharedPointerForLink(link.get()));
}

void tst_LinkManager::freshSettingsLoadNothing()
{
    // No count key exists after init(), and a first start like this must load nothing and not
    // fail.
    LinkManager::instance()->loadLinkConfigurations();
    QCOMPARE(LinkManager::instance()->configurations().size(), 0);
}

void tst_LinkManager::saveSkipsDynamicConfigurations()
{
    auto* manager = LinkManager::instance();
    manager->addConfiguration(new TestLinkConfiguration(QStringLiteral("Radio"), LinkConfiguration::TypeSerial));
    auto* dynamic = new TestLinkConfiguration(QStringLiteral("UDP Link (AutoConnect)"));
    // The dynamic configuration sits between two ordinary ones, so saving has to close the gap:
    // the groups are Link0 and Link1, not Link0 and Link2.
    dynamic->setDynamic(true);
    manager->addConfiguration(dynamic);
    auto* tcp = new TestLinkConfiguration(QStringLiteral("SITL"), LinkConfiguration::TypeTcp);
    tcp->setAutoConnect(true);
    tcp->setHighLatency(true);
    tcp->port = 5760;
    manager->addConfiguration(tcp);
    manager->saveLinkConfigurations();

    QSettings settings;
    QCOMPARE(settings.value("LinkConfigurations/count").toInt(), 2);
    QCOMPARE(_linkRoots(), QStringList({ "Link0", "Link1" }));
    QCOMPARE(settings.value("LinkConfigurations/Link0/name").toString(), QStringLiteral("Radio"));
    // Types are stored as numbers, 0 for serial and 2 for TCP. Reordering the enumerators would
    // change the meaning of settings files already saved.
    QCOMPARE(settings.value("LinkConfigurations/Link0/type").toInt(), 0);
    QCOMPARE(settings.value("LinkConfigurations/Link0/auto").toBool(), false);
    QCOMPARE(settings.value("LinkConfigurations/Link1/name").toString(), QStringLiteral("SITL"));
    QCOMPARE(settings.value("LinkConfigurations/Link1/type").toInt(), 2);
    QCOMPARE(settings.value("LinkConfigurations/Link1/auto").toBool(), true);
    QCOMPARE(settings.value("LinkConfigurations/Link1/high_latency").toBool(), true);
    // The port is the subclass's own value and is stored in the same group as the common ones.
    QCOMPARE(settings.value("LinkConfigurations/Link1/port").toInt(), 5760);
}

void tst_LinkManager::saveAndLoadRoundTrip()
{
    auto* manager = LinkManager::instance();
    auto* tcp = new TestLinkConfiguration(QStringLiteral("SITL"), LinkConfiguration::TypeTcp);
    tcp->setAutoConnect(true);
    tcp->port = 5762;
    manager->addConfiguration(tcp);
    manager->addConfiguration(new TestLinkConfiguration(QStringLiteral("Telemetry"), LinkConfiguration::TypeUdp));
    manager->saveLinkConfigurations();

    // As a later start finds the file: the list is empty, the saved keys are there.
    QVariantMap saved;
    {
        QSettings settings;
        // Takes all keys out before the manager is emptied and puts them back afterwards, so the
        // result does not depend on what the cleanup does to the settings.
        for (const QString& key : settings.allKeys()) {
            saved.insert(key, settings.value(key));
        }
    }
    CommsTest::cleanUpLinks();
    {
        QSettings settings;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            settings.setValue(it.key(), it.value());
        }
    }

    manager->loadLinkConfigurations();
    QCOMPARE(manager->configurations().size(), 2);
    // The cast succeeds only if loading went through the installed factory, which makes the test
    // subclass.
    const auto* loaded = qobject_cast<TestLinkConfiguration*>(manager->configurations().first().get());
    QVERIFY(loaded);
    QCOMPARE(loaded->name(), QStringLiteral("SITL"));
    QCOMPARE(loaded->type(), LinkConfiguration::TypeTcp);
    QVERIFY(loaded->isAutoConnect());
    // This flag was left off, so loading must not switch on flags that were saved as false.
    QVERIFY(!loaded->isHighLatency());
    QCOMPARE(loaded->port, 5762);
    QCOMPARE(manager->configurations().last()->name(), QStringLiteral("Telemetry"));
    QCOMPARE(manager->linkConfigurations()->count(), 2);
}

// An invalid QVariant means that the key is not written at all, which differs from a key with an
// empty string. The last two rows cover both cases for the name.
void tst_LinkManager::loadSkipsCorruptEntries_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no type") << QVariant() << QVariant(QStringLiteral("A")) << QStringLiteral("has no type\\.");
    QTest::newRow("type 7") << QVariant(7) << QVariant(QStringLiteral("A")) << QStringLiteral("an invalid type:");
    // Valid types run from 0 to 4, so 5 is the first number past the end.
    QTest::newRow("TypeLast") << QVariant(5) << QVariant(QStringLiteral("A")) << QStringLiteral("an invalid type:");
    QTest::newRow("negative type") << QVariant(-1) << QVariant(QStringLiteral("A"))
                                   << QStringLiteral("an invalid type:");
    // Converting "udp" to a number yields 0, which is the serial type. Loading has to notice the
    // failed conversion, or the entry would turn into a serial link.
    QTest::newRow("text type") << QVariant(QStringLiteral("udp")) << QVariant(QStringLiteral("A"))
                               << QStringLiteral("an invalid type:");
    // Type 1 is valid here, so the missing name is the only defect.
    QTest::newRow("no name") << QVariant(1) << QVariant() << QStringLiteral("has no name\\.");
    QTest::newRow("empty name") << QVariant(1) << QVariant(QString()) << QStringLiteral("has an empty name\\.");
}

void tst_LinkManager::loadSkipsCorruptEntries()
{
    QFETCH(QVariant, type);
    QFETCH(QVariant, name);
    QFETCH(QString, warning);
    {
        QSettings settings;
        // The damaged entry lies between two good ones. Loading must skip Link1 and go on to
        // Link2, instead of stopping at the first problem.
        settings.setValue("LinkConfigurations/count", 3);
        settings.setValue("LinkConfigurations/Link0/type", 2);
        settings.setValue("LinkConfigurations/Link0/name", QStringLiteral("Before"));
        // Leaves the key out for the rows without a type; the name below is treated the same way.
        if (type.isValid()) {
            settings.setValue("LinkConfigurations/Link1/type", type);
        }
        if (name.isValid()) {
            settings.setValue("LinkConfigurations/Link1/name", name);
        }
        settings.setValue("LinkConfigurations/Link2/type", 1);
        settings.setValue("LinkConfigurations/Link2/name", QStringLiteral("After"));
    }
    // The warning must name the group, so the operator can find the entry. The column texts are
    // regular expression fragments, which is why their full stops are escaped.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Link Configuration.*LinkConfigurations/Link1.*") + warning));
    LinkManager::instance()->loadLinkConfigurations();
    const auto& configurations = LinkManager::instance()->configurations();
    QCOMPARE(configurations.size(), 2);
    QCOMPARE(configurations[0]->name(), QStringLiteral("Before"));
    QCOMPARE(configurations[1]->name(), QStringLiteral("After"));
}

void tst_LinkManager::editingCancelledLeavesConfigurationUntouched()
{
    auto* manager = LinkManager::instance();
    auto* config = new TestLinkConfiguration(QStringLiteral("Original"));
    config->port = 1;
    manager->addConfiguration(config);
    LinkConfiguration* copy = manager->startConfigurationEditing(config);
    // Editing works on a separate object, so changes stay invisible to the original until they are
    // applied.
    QVERIFY(copy && copy != config);
    copy->setName(QStringLiteral("Changed"));
    static_cast<TestLinkConfiguration*>(copy)->port = 2;
    // Becomes null when the copy is destroyed. The copy may be deleted later from the event loop,
    // so the check below retries while handling events.
    QPointer<LinkConfiguration> guard(copy);
    manager->cancelConfigurationEditing(copy);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(config->name(), QStringLiteral("Original"));
    QCOMPARE(config->port, 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Internal error"));
    // A null configuration must produce a warning and a null result, not a crash.
    QCOMPARE(manager->startConfigurationEditing(nullptr), nullptr);
}

void tst_LinkManager::editingEndedCopiesAndSaves()
{
    auto* manager = LinkManager::instance();
    auto* config = new TestLinkConfiguration(QStringLiteral("Original"));
    manager->addConfiguration(config);
    LinkConfiguration* copy = manager->startConfigurationEditing(config);
    copy->setName(QStringLiteral("Renamed"));
    static_cast<TestLinkConfiguration*>(copy)->port = 14550;
    // Watches the original and not the copy, so renaming the copy above is not counted.
    QSignalSpy nameSpy(config, &LinkConfiguration::nameChanged);
    // The copy is not used after this call; the checks below read the original.
    manager->endConfigurationEditing(config, copy);
    QCOMPARE(config->name(), QStringLiteral("Renamed"));
    QCOMPARE(config->port, 14550);
    // Once from the copy, once more so that views showing it refresh.
    QCOMPARE(nameSpy.count(), 2);
    // The test does not call saveLinkConfigurations() itself, so these values show that ending the
    // edit also writes the settings.
    QSettings settings;
    QCOMPARE(settings.value("LinkConfigurations/Link0/name").toString(), QStringLiteral("Renamed"));
    QCOMPARE(settings.value("LinkConfigurations/Link0/port").toInt(), 14550);
}

void tst_LinkManager::removingConnectedConfigurationDisconnectsFirst()
{
    TestLinkConfiguration* config = nullptr;
    const auto link = CommsTest::connectTestLink(QStringLiteral("Connected"), LinkConfiguration::TypeUdp, &config);
    auto* manager = LinkManager::instance();
    manager->removeConfiguration(config);
    // Removing a configuration in use has to close its link, and exactly once.
    QCOMPARE(link->disconnectCalls, 1);
    QVERIFY(!manager->containsLink(link.get()));
    // The configuration must leave both the internal list and the model shown to QML, otherwise
    // the two would disagree.
    QCOMPARE(manager->configurations().size(), 0);
    QCOMPARE(manager->linkConfigurations()->count(), 0);
    // The link still holds its configuration.
    QCOMPARE(link->linkConfiguration()->name(), QStringLiteral("Connected"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Internal error"));
    manager->removeConfiguration(nullptr);
}

void tst_LinkManager::startAutoConnectedLinks()
{
    auto* manager = LinkManager::instance();
    manager->addConfiguration(new TestLinkConfiguration(QStringLiteral("Manual")));
    auto* automatic = new TestLinkConfiguration(QStringLiteral("Automatic"));
    automatic->setAutoConnect(true);
    manager->addConfiguration(automatic);
    // Two configurations exist, but only the one with the auto-connect flag may produce a link.
    manager->startAutoConnectedLinks();
    QCOMPARE(manager->links().size(), 1);
    QCOMPARE(manager->links().first()->linkConfiguration()->name(), QStringLiteral("Automatic"));
}

void tst_LinkManager::linkTypeStrings()
{
    // The position in this list is the type number: "Serial" is at 0 and "TCP" at 2, the same
    // values that are saved in the settings. Inserting or sorting entries would label the types
    // wrongly.
    QCOMPARE(
        LinkManager::instance()->linkTypeStrings(), QStringList({ "Serial", "UDP", "TCP", "Bluetooth", "Log Replay" }));
}

void tst_LinkManager::communicationErrorReachesOperator()
{
    RecordingAppBackend backend;
    const auto link = CommsTest::connectTestLink(QStringLiteral("Erring"));
    // The title is the first argument and the message the second. The backend records them in
    // separate lists, so swapping them is noticed.
    emit link->communicationError(QStringLiteral("Link Error"), QStringLiteral("Port vanished"));
    QCOMPARE(backend.messages, QStringList({ "Port vanished" }));
    QCOMPARE(backend.titles, QStringList({ "Link Error" }));
}

void tst_LinkManager::shutdownWaitsForVehicles()
{
    const auto one = CommsTest::connectTestLink(QStringLiteral("Vehicle 1"));
    const auto two = CommsTest::connectTestLink(QStringLiteral("Vehicle 2"));
    // Matches the two links, each of which takes one vehicle away when it disconnects.
    _vehicles.count = 2;
    // The vehicles go one by one, as their links report disconnection.
    int removals = 0;
    for (const auto& link : { one, two }) {
        connect(link.get(), &LinkInterface::disconnected, this, [this, &removals] {
            // The delay keeps the count from falling during the disconnection itself. Shutdown has
            // to go on handling events while it waits, as a plain blocking wait would never let
            // these timers fire.
            QTimer::singleShot(20, this, [this, &removals] {
                removals++;
                _vehicles.removeVehicle();
            });
        });
    }
    LinkManager::instance()->shutdown();
    // Both removals have happened by the time shutdown() returns, so it waited for the count to go
    // from 2 through 1 to 0.
    QCOMPARE(removals, 2);
    QCOMPARE(_vehicles.count, 0);
    // Connections stay suspended after the shutdown, with the reason recorded.
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    QCOMPARE(LinkManager::instance()->connectionsSuspendedReason(), QStringLiteral("Shutdown"));
    QCOMPARE(LinkManager::instance()->links().size(), 0);
}

void tst_LinkManager::shutdownGivesUpAfterDeadline()
{
    // Selects the short wait used in test mode, so that reaching the deadline does not hold up the
    // run.
    KVXAppServices::setTestMode(true);
    const auto link = CommsTest::connectTestLink(QStringLiteral("Stuck"));
    // Nothing in this test lowers the count, so the wait can end only by its deadline.
    _vehicles.count = 1;
    QElapsedTimer timer;
    timer.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("vehicles still present"));
    LinkManager::instance()->shutdown();
    // Allows 50 ms for timers that fire slightly early. The lower bound shows that shutdown did
    // wait, and the upper one that it gave up in reasonable time.
    QVERIFY(timer.elapsed() >= LinkManager::testModeShutdownVehicleWaitMsecs - 50);
    QVERIFY(timer.elapsed() < 5000);
    // The links are dropped even though a vehicle is still counted.
    QCOMPARE(LinkManager::instance()->links().size(), 0);
}

void tst_LinkManager::qmlSeesTheLinkTypes()
{
    // Has to run before the component below is compiled, as its import and enumerator come from
    // these registrations.
    LinkManager::registerQmlTypes();
    // Types must be known by name to the meta-type system to pass through properties and queued
    // signals.
    QVERIFY(QMetaType::fromName("LinkInterface*").isValid());
    QVERIFY(QMetaType::fromName("QAbstractSocket::SocketError").isValid());
    auto* config = new TestLinkConfiguration(QStringLiteral("Shown"), LinkConfiguration::TypeTcp);
    LinkManager::instance()->addConfiguration(config);
    QQmlEngine engine;
    // Set before create(), because the bindings look linkManager up when they are evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("linkManager"), LinkManager::instance());
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Korvane 1.0\nQtObject {\n"
                      "  property int tcp: LinkConfiguration.TypeTcp\n"
                      "  property string first: linkManager.linkConfigurations.get(0).name\n"
                      "  property int kind: linkManager.linkConfigurations.get(0).linkType\n"
                      "  property bool connected: linkManager.linkConfigurations.get(0).link !== null\n}",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() returns null if the QML has an error, so its error text is printed with the
    // failure.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("tcp").toInt(), 2);
    QCOMPARE(object->property("first").toString(), QStringLiteral("Shown"));
    // The type read through the instance is the same number, 2, as the enumerator read through the
    // class name above.
    QCOMPARE(object->property("kind").toInt(), 2);
    // The configuration was added but not connected, so its link must reach QML as a real null for
    // the comparison to give false.
    QCOMPARE(object->property("connected").toBool(), false);
}

void tst_LinkManager::serialPortLists()
{
    KVXSerialPortInfo::Description usb;
    usb.portName = QStringLiteral("ttyACM0");
    usb.systemLocation = QStringLiteral("/dev/ttyACM0");
    KVXSerialPortInfo::Description unnamed;
    // This port has a location but no name, to see how the two lists treat a missing name.
    unnamed.systemLocation = QStringLiteral("/dev/ttyX9");
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(usb), KVXSerialPortInfo(unnamed) });

    LinkManager* manager = LinkManager::instance();
    // A serial configuration made for the settings page refreshes the lists first.
    std::unique_ptr<LinkConfiguration> config(manager->createConfiguration(LinkConfiguration::TypeSerial, QString()));
    // The extra parentheses stop the macro from splitting the braced list at its comma.
    QCOMPARE(manager->serialPorts(), (QStringList { "/dev/ttyACM0", "/dev/ttyX9" }));
    // Both lists keep the same order and length: the unnamed port takes an empty string at index
    // 1, so an index chosen in one list also fits the other.
    QCOMPARE(manager->serialPortStrings(), (QStringList { "ttyACM0", "" }));
    QVERIFY(manager->serialBaudRates().contains(QStringLiteral("115200")));
    // Puts the real list back here, since cleanup() in this class does not touch the ports.
    KVXSerialPortInfo::restoreAvailablePorts();
}

QTEST_GUILESS_MAIN(tst_LinkManager)
#include "tst_LinkManager.moc"
