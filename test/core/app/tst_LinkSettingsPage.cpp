// The "Comm Links" page after a normal boot, driven through its own controls against the real link
// manager: links added, edited, connected to real peers on 127.0.0.1 (the scripted vehicle over UDP,
// a TCP peer, a pseudo-terminal as serial port), disconnected and deleted.

#include "AutoConnectSettings.h"
#include "KVXApplication.h"
#include "KVXSerialPortInfo.h"
#include "KVXTestApp.h"
#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "MultiVehicleManager.h"
#include "PtyPair.h"
#include "QmlObjectListModel.h"
#include "SerialConfiguration.h"
#include "SettingsManager.h"
#include "TCPConfiguration.h"
#include "TestVehicle.h"
#include "UDPConfiguration.h"
#include "mavlink_wire.h"
#include "msgs/heartbeat.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// One serialised heartbeat, shared by the TCP peer and the pseudo-terminal. The buffer holds the
// largest possible packet; only the length actually written is copied into the result.
QByteArray heartbeatFrame()
{
    mavlink_message_t message;
    mavlink_pack_heartbeat(1, 1, MAVLINK_COMM_0, &message, 2, 12, 1, 0, 4, 3);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_frame_to_bytes(buffer, &message);
    return QByteArray(reinterpret_cast<const char*>(buffer), length);
}

// Binding to port 0 lets the system pick a free port. The probe closes on return, which leaves the
// port for the link to bind. A failed bind gives 0.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

// A vehicle behind a TCP server: heartbeats every 100 ms to whoever connects.
class TcpVehicle : public QObject
{
public:
    // Starts the heartbeat timer and listens on a port chosen by the system, so port() is
    // meaningful only after this has returned true.
    bool listen()
    {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // Drains the whole queue, as one signal may stand for several connections; the last
            // one taken receives the heartbeats.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                _client = socket;
            }
        });
        connect(&_timer, &QTimer::timeout, this, [this] {
            // Ticks before a client connects, or after it has left, write nothing.
            if (_client && _client->state() == QAbstractSocket::ConnectedState) {
                _client->write(heartbeatFrame());
            }
        });
        _timer.start(100);
        return _server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
    QTimer _timer;
    // The server owns the socket; this pointer turns null if the socket is deleted.
    QPointer<QTcpSocket> _client;
};

} // namespace

// Runs all tests in one application and one main window, but gives each test a fresh page, an
// empty link list and an injected serial port list. Controls are found by object name and mostly
// driven by invoking their signals; only the AutoConnect test sends a real mouse click.
class tst_LinkSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void udpLinkAddedConnectedAndDeleted();
    void tcpLinkReachesTcpVehicle();
    void serialEditorListsInjectedPorts();
    void fieldsSurviveSaveAndRestart_data();
    void fieldsSurviveSaveAndRestart();
    void invalidFieldsKeepSaveDisabled_data();
    void invalidFieldsKeepSaveDisabled();
    void editCancelledThenSaved();
    void offlinePageConnectsSavedLinks();
    void offlinePageAutoConnectSection();
    void nmeaDeviceShowsTheStoredEntry_data();
    void nmeaDeviceShowsTheStoredEntry();

private:
    void openPage();
    QObject* find(const char* objectName) const;
    void click(const char* objectName);
    void setText(const char* objectName, const QString& text);
    // Looked up on each call, because the dialog belongs to the current page and openPage()
    // replaces that.
    QObject* editor() const { return find("linkEditor"); }
    LinkConfiguration* configurationNamed(const QString& name) const;
    // Add New Link with the type chosen in the combo, the name and the type's own fields.
    void addLink(int type, const QString& name);
    // Needs the editor's Save button to exist, so call it only after the editor has been opened.
    bool saveEnabled() const { return find("linkSaveButton")->property("enabled").toBool(); }
    QObject* rowButton(const QString& name, const char* button) const;
    // Waits for the row of the named link and clicks one of its buttons.
    void clickRow(const QString& name, const char* button);
    int vehicleCount() const { return MultiVehicleManager::instance()->vehicles()->count(); }

    std::unique_ptr<QTemporaryDir> _dir;
    // Must outlive _app: Qt keeps referring to argc and argv for as long as the application object
    // exists.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    // Borrowed from the application, not owned here.
    QQuickWindow* _window = nullptr;
    // Owned here even while it is shown in the main window, since a parent item is only a visual
    // parent.
    std::unique_ptr<QObject> _page;
};

void tst_LinkSettingsPage::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    // Redirected before the application is constructed, so user settings in INI format land in the
    // temporary directory from the first access.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    // One application object for all: Qt's animation timer outlives an application object.
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), false);
    // The test's links are the only ones.
    keepUdpAutoConnectOff();
    {
        // Answered before, in the application's own settings file (its construction named it): no
        // first-run prompt covers the pages the tests click on.
        QSettings settings;
        // The inner scope ends before setUp(), and the QSettings destructor writes the value out,
        // so the start already finds the prompts answered.
        settings.setValue(QStringLiteral("firstRunPromptIdsShown"), QStringLiteral("1,2"));
    }
    _app->setUp();
    _window = KVXApplication::rootQuickWindow();
    QVERIFY(_window);
}

void tst_LinkSettingsPage::cleanupTestCase()
{
    // The page goes first, while the engine that created it still exists. The arguments follow the
    // application that refers to them, and the settings directory goes last.
    _page.reset();
    _app->tearDown();
    _app.reset();
    _args.reset();
    _dir.reset();
}

void tst_LinkSettingsPage::init()
{
    failOnUnexpectedWarnings();
    // Hides the machine's real serial ports before the page opens. A listed port would make a new
    // link start as a serial link, as serialEditorListsInjectedPorts() shows.
    KVXSerialPortInfo::overrideAvailablePorts({});
    openPage();
}

// Creates the page directly from its QML resource instead of navigating to it, and places it over
// the main window's content. reset() deletes a previous page only after the new one has been
// created; a test that must not have both alive resets _page first.
void tst_LinkSettingsPage::openPage()
{
    QQmlComponent component(_app->qmlAppEngine(), QUrl(QStringLiteral("qrc:/qml/LinkSettings.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    _page.reset(component.create());
    auto* item = qobject_cast<QQuickItem*>(_page.get());
    QVERIFY(item);
    item->setParentItem(_window->contentItem());
    // Nothing lays this page out, so it gets its size by hand.
    item->setSize(QSizeF(900, 700));
}

// Runs after failed tests too, so the next test starts from a clean state. The page is deleted
// before the links it displays. Links are then disconnected, and the vehicles must be gone before
// the configurations are removed.
void tst_LinkSettingsPage::cleanup()
{
    _page.reset();
    LinkManager* manager = LinkManager::instance();
    manager->disconnectAll();
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 0, 10000);
    QmlObjectListModel* list = manager->linkConfigurations();
    while (list->count() > 0) {
        // Entry 0 is removed each time because the rest move up; with two links, the second is at
        // 0 on the next pass.
        manager->removeConfiguration(list->objectAt<LinkConfiguration*>(0));
    }
    KVXSerialPortInfo::restoreAvailablePorts();
}

// Breadth-first search from the page, returning the first object with the name, or null. An
// object's QObject children, visual children, popup parts and loaded item are all followed. Needs
// an open page.
QObject* tst_LinkSettingsPage::find(const char* objectName) const
{
    // Popups keep their contents outside the item tree, and a Repeater's rows are items only.
    QList<QObject*> pending { _page.get() };
    QSet<QObject*> seen;
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        // The same object is often both a QObject child and a visual child, and properties can
        // lead back to a visited object; without this the search might not end.
        if (seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        if (object->objectName() == QLatin1String(objectName)) {
            return object;
        }
        pending += object->children();
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                pending.append(child);
            }
        }
        for (const char* property : { "contentItem", "footer", "header" }) {
            // A window's contentItem is not followed, which keeps the search from spreading over
            // everything that window shows.
            if (object->metaObject()->indexOfProperty(property) >= 0 && !qobject_cast<QQuickWindow*>(object)) {
                if (auto* child = object->property(property).value<QObject*>()) {
                    pending.append(child);
                }
            }
        }
        // A Loader exposes what it loaded as "item". Objects without such a property yield null
        // and add nothing.
        if (auto* loader = object->property("item").value<QObject*>()) {
            pending.append(loader);
        }
    }
    return nullptr;
}

// Emits the button's signal instead of sending a mouse event, so the button need not be on screen.
// The enabled check is made here because emitting the signal bypasses the control's own check.
void tst_LinkSettingsPage::click(const char* objectName)
{
    QObject* button = find(objectName);
    QVERIFY2(button, objectName);
    QVERIFY(button->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

void tst_LinkSettingsPage::setText(const char* objectName, const QString& text)
{
    QObject* field = find(objectName);
    QVERIFY2(field, objectName);
    // Fails if the object declares no "text" property. The change comes from code, so the field
    // reports a changed text but no user edit.
    QVERIFY(field->setProperty("text", text));
}

// Returns the first match in list order, or null. Saving an edited link keeps the same object, so
// the pointer stays usable across a rename.
LinkConfiguration* tst_LinkSettingsPage::configurationNamed(const QString& name) const
{
    QmlObjectListModel* list = LinkManager::instance()->linkConfigurations();
    for (int i = 0; i < list->count(); i++) {
        auto* config = list->objectAt<LinkConfiguration*>(i);
        if (config->name() == name) {
            return config;
        }
    }
    return nullptr;
}

// The row's object name carries the link name, for example "linkRow_Radio". Only the row's direct
// visual children are searched, and a missing row gives null so that callers can poll.
QObject* tst_LinkSettingsPage::rowButton(const QString& name, const char* button) const
{
    const QByteArray rowName = QStringLiteral("linkRow_%1").arg(name).toUtf8();
    QObject* row = find(rowName.constData());
    if (!row) {
        return nullptr;
    }
    for (QQuickItem* child : qobject_cast<QQuickItem*>(row)->childItems()) {
        if (child->objectName() == QLatin1String(button)) {
            return child;
        }
    }
    return nullptr;
}

void tst_LinkSettingsPage::clickRow(const QString& name, const char* button)
{
    QTRY_VERIFY(rowButton(name, button));
    QVERIFY(QMetaObject::invokeMethod(rowButton(name, button), "clicked"));
}

// Leaves the editor open with type and name set but nothing saved. The caller fills in the type's
// own fields and clicks Save or Cancel.
void tst_LinkSettingsPage::addLink(int type, const QString& name)
{
    click("addLinkButton");
    QObject* dialog = editor();
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Add New Link"));
    QObject* typeCombo = find("linkTypeCombo");
    QVERIFY(typeCombo->property("enabled").toBool());
    // The type value doubles as the combo's index. Setting the index from code does not emit
    // activated(), which Qt keeps for user choices, so it is emitted by hand to make the editor
    // switch to the new type.
    if (typeCombo->property("currentIndex").toInt() != type) {
        typeCombo->setProperty("currentIndex", type);
        QVERIFY(QMetaObject::invokeMethod(typeCombo, "activated", Q_ARG(int, type)));
    }
    QCOMPARE(dialog->property("editConfig").value<LinkConfiguration*>()->type(), LinkConfiguration::LinkType(type));
    // Save waits for a name.
    QVERIFY(!saveEnabled());
    setText("linkNameField", name);
}

// Follows one link through its whole life: added, saved, connected, disconnected and deleted. The
// scripted vehicle sends to the port on which the link will listen.
void tst_LinkSettingsPage::udpLinkAddedConnectedAndDeleted()
{
    const quint16 port = freeUdpPort();
    QVERIFY(port != 0);
    TestVehicle vehicle;
    QVERIFY(vehicle.start());
    vehicle.setTarget(QHostAddress::LocalHost, port);

    addLink(LinkConfiguration::TypeUdp, QStringLiteral("Vehicle over UDP"));
    setText("localPortField", QString::number(port));
    QVERIFY(saveEnabled());
    click("linkSaveButton");
    QTRY_VERIFY(!editor()->property("visible").toBool());

    LinkConfiguration* config = configurationNamed(QStringLiteral("Vehicle over UDP"));
    QVERIFY(config);
    QVERIFY(!config->isDynamic());
    QCOMPARE(qobject_cast<UDPConfiguration*>(config)->localPort(), port);
    // Saved at once.
    QCOMPARE(QSettings().value(QStringLiteral("LinkConfigurations/Link0/name")).toString(), config->name());

    QTRY_VERIFY(rowButton(config->name(), "connectButton"));
    QObject* connectButton = rowButton(config->name(), "connectButton");
    QCOMPARE(connectButton->property("text").toString(), QStringLiteral("Connect"));
    QVERIFY(QMetaObject::invokeMethod(connectButton, "clicked"));
    QTRY_VERIFY(config->link());
    // Heartbeats start only once the link exists; the vehicle appears because of them.
    vehicle.startHeartbeats(100);
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 1, 10000);
    // The row's text follows the link's state through queued notifications.
    QTRY_COMPARE(connectButton->property("text").toString(), QStringLiteral("Disconnect"));
    // A connected link is not edited.
    QVERIFY(!rowButton(config->name(), "editButton")->property("enabled").toBool());

    // The same button now disconnects. The configuration stays in the list and only its link
    // becomes null.
    QVERIFY(QMetaObject::invokeMethod(connectButton, "clicked"));
    QTRY_COMPARE(config->link(), nullptr);
    vehicle.stopHeartbeats();
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 0, 10000);
    QTRY_COMPARE(connectButton->property("text").toString(), QStringLiteral("Connect"));

    QVERIFY(QMetaObject::invokeMethod(rowButton(config->name(), "deleteButton"), "clicked"));
    // The row's delete button only asks; the link is removed by the confirmation.
    QObject* confirm = find("deleteConfirmButton");
    QVERIFY(confirm);
    QVERIFY(QMetaObject::invokeMethod(confirm, "clicked"));
    QCOMPARE(configurationNamed(QStringLiteral("Vehicle over UDP")), nullptr);
    QCOMPARE(QSettings().value(QStringLiteral("LinkConfigurations/count")).toInt(), 0);
}

void tst_LinkSettingsPage::tcpLinkReachesTcpVehicle()
{
    TcpVehicle vehicle;
    QVERIFY(vehicle.listen());
    addLink(LinkConfiguration::TypeTcp, QStringLiteral("Vehicle over TCP"));
    setText("hostField", QStringLiteral("127.0.0.1"));
    setText("portField", QString::number(vehicle.port()));
    click("linkSaveButton");
    // No waiting needed: Save adds the configuration before the click returns.
    LinkConfiguration* config = configurationNamed(QStringLiteral("Vehicle over TCP"));
    QVERIFY(config);
    QCOMPARE(qobject_cast<TCPConfiguration*>(config)->port(), vehicle.port());

    clickRow(config->name(), "connectButton");
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 1, 10000);
    // The second click on the same button disconnects. The peer's timer is still running, so the
    // vehicle must disappear through the closed link.
    clickRow(config->name(), "connectButton");
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 0, 10000);
}

// Uses a pseudo-terminal as the serial device: the link opens the slave end, and the test plays
// the vehicle on the master end.
void tst_LinkSettingsPage::serialEditorListsInjectedPorts()
{
    PtyPair pty;
    KVXSerialPortInfo::Description description;
    description.portName = pty.slaveName();
    description.systemLocation = pty.slavePath();
    // Must come before the editor opens, which picks the new link's type and port from this list.
    KVXSerialPortInfo::overrideAvailablePorts({ KVXSerialPortInfo(description) });

    // With a port on the machine, a new link starts as a serial link.
    click("addLinkButton");
    QTRY_VERIFY(editor()->property("opened").toBool());
    auto* config = qobject_cast<SerialConfiguration*>(editor()->property("editConfig").value<LinkConfiguration*>());
    QVERIFY(config);
    QObject* portCombo = find("portCombo");
    QVERIFY(portCombo);
    QCOMPARE(portCombo->property("model").toStringList(), LinkManager::instance()->serialPortStrings());
    // The configuration stores the full device path, not the short port name.
    QCOMPARE(config->portName(), pty.slavePath());
    setText("linkNameField", QStringLiteral("Radio"));
    click("linkSaveButton");

    LinkConfiguration* saved = configurationNamed(QStringLiteral("Radio"));
    QVERIFY(saved);
    clickRow(saved->name(), "connectButton");
    // The heartbeat is written only after the port is open, because it is sent just once.
    QTRY_VERIFY_WITH_TIMEOUT(saved->link() && saved->link()->isConnected(), 10000);
    QVERIFY(pty.write(heartbeatFrame()));
    QTRY_COMPARE_WITH_TIMEOUT(vehicleCount(), 1, 10000);

    // Unplugged while connected: the link's error once, and the row offers Connect again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Port error:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Communication error:")));
    // Attached while the link still exists; the recorded signals can be read after the link is
    // gone.
    QSignalSpy errors(saved->link(), &LinkInterface::communicationError);
    pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(saved->link(), nullptr, 10000);
    QCOMPARE(errors.count(), 1);
    QTRY_COMPARE(rowButton(saved->name(), "connectButton")->property("text").toString(), QStringLiteral("Connect"));
}

// Field names are the configuration's property names, so one test body serves all four types: for
// UDP it sets "localPort" to 14601 and later reads the same property from the loaded object.
void tst_LinkSettingsPage::fieldsSurviveSaveAndRestart_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("fields"); // property name -> value, set on the edited copy
    QTest::newRow("UDP") << int(LinkConfiguration::TypeUdp) << QVariantMap { { "localPort", 14601 } };
    QTest::newRow("TCP") << int(LinkConfiguration::TypeTcp)
                         << QVariantMap { { "host", QStringLiteral("192.0.2.7") }, { "port", 5761 } };
    QTest::newRow("Serial") << int(LinkConfiguration::TypeSerial)
                            << QVariantMap { { "portName", QStringLiteral("/dev/ttyTEST7") }, { "baud", 921600 },
                                   { "dataBits", 7 }, { "stopBits", 2 }, { "parity", 2 }, { "flowControl", 1 } };
    QTest::newRow("Log Replay") << int(LinkConfiguration::TypeLogReplay)
                                << QVariantMap { { "filename", QStringLiteral("/tmp/flight.tlog") } };
}

// What the page saves is what the next start loads.
void tst_LinkSettingsPage::fieldsSurviveSaveAndRestart()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, fields);
    addLink(type, QStringLiteral("Round trip"));
    auto* edited = editor()->property("editConfig").value<LinkConfiguration*>();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Fails on a name that the configuration class doesn't declare, which catches a mistyped
        // row.
        QVERIFY2(edited->setProperty(it.key().toUtf8().constData(), it.value()), qPrintable(it.key()));
    }
    // Pages that apply on Save read their own fields then.
    if (type == LinkConfiguration::TypeTcp) {
        setText("hostField", fields.value(QStringLiteral("host")).toString());
        setText("portField", fields.value(QStringLiteral("port")).toString());
    } else if (type == LinkConfiguration::TypeLogReplay) {
        setText("logField", fields.value(QStringLiteral("filename")).toString());
    }
    find("autoConnectCheckBox")->setProperty("checked", true);
    find("highLatencyCheckBox")->setProperty("checked", true);
    click("linkSaveButton");
    QVERIFY(configurationNamed(QStringLiteral("Round trip")));

    // The start reads the list as the manager wrote it.
    QSettings settings;
    // The list was empty before this test, so the saved link has index 0.
    const QString root = QStringLiteral("LinkConfigurations/Link0");
    QCOMPARE(settings.value(root + QStringLiteral("/type")).toInt(), type);
    // Built with only the type and name; the remaining fields must come from loadSettings(), as
    // they would at the next start.
    std::unique_ptr<LinkConfiguration> loaded(
        LinkConfiguration::createSettings(type, settings.value(root + QStringLiteral("/name")).toString()));
    QVERIFY(loaded);
    loaded->loadSettings(settings, root);
    QCOMPARE(loaded->name(), QStringLiteral("Round trip"));
    QVERIFY(settings.value(root + QStringLiteral("/auto")).toBool());
    QVERIFY(settings.value(root + QStringLiteral("/high_latency")).toBool());
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QVariant value = loaded->property(it.key().toUtf8().constData());
        // Non-text values are compared as integers, so the table's 14601 matches whatever numeric
        // type the property returns.
        if (it.value().typeId() == QMetaType::QString) {
            QCOMPARE(value.toString(), it.value().toString());
        } else {
            QCOMPARE(value.toInt(), it.value().toInt());
        }
    }
}

// Each row breaks one field of an otherwise valid link. An empty error column means that no error
// label is looked up.
void tst_LinkSettingsPage::invalidFieldsKeepSaveDisabled_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("UDP port 0") << int(LinkConfiguration::TypeUdp) << "localPortField"
                                << "0"
                                << "localPortError";
    // Above 65535, the highest port number; the row before it covers the lower end with 0.
    QTest::newRow("UDP port 70000") << int(LinkConfiguration::TypeUdp) << "localPortField"
                                    << "70000"
                                    << "localPortError";
    // Two spaces, so a host of nothing but blanks counts as empty.
    QTest::newRow("TCP empty host") << int(LinkConfiguration::TypeTcp) << "hostField"
                                    << "  "
                                    << "hostError";
    QTest::newRow("TCP empty port") << int(LinkConfiguration::TypeTcp) << "portField"
                                    << ""
                                    << "portError";
    QTest::newRow("blank name") << int(LinkConfiguration::TypeUdp) << "linkNameField"
                                << "   " << QString();
}

void tst_LinkSettingsPage::invalidFieldsKeepSaveDisabled()
{
    QFETCH(int, type);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    addLink(type, QStringLiteral("Checked"));
    if (type == LinkConfiguration::TypeTcp) {
        setText("hostField", QStringLiteral("127.0.0.1"));
    }
    // Save has to be enabled first; otherwise the check after the bad text would prove nothing
    // about that field.
    QVERIFY(saveEnabled());
    setText(field.toUtf8().constData(), text);
    QVERIFY(!saveEnabled());
    if (!error.isEmpty()) {
        QVERIFY(find(error.toUtf8().constData())->property("visible").toBool());
    }
    // Cancelling must not add the half-edited link to the list.
    const int before = LinkManager::instance()->linkConfigurations()->count();
    click("linkCancelButton");
    QCOMPARE(LinkManager::instance()->linkConfigurations()->count(), before);
    QTRY_VERIFY(!editor()->property("visible").toBool());
}

// The editor works on a copy. The first edit to 14603 is cancelled and the port stays 14602; the
// second is saved and changes the name and the port to 14604.
void tst_LinkSettingsPage::editCancelledThenSaved()
{
    addLink(LinkConfiguration::TypeUdp, QStringLiteral("Edited"));
    setText("localPortField", QStringLiteral("14602"));
    click("linkSaveButton");
    LinkConfiguration* config = configurationNamed(QStringLiteral("Edited"));
    QVERIFY(config);

    clickRow(config->name(), "editButton");
    QTRY_VERIFY(editor()->property("opened").toBool());
    QCOMPARE(editor()->property("title").toString(), QStringLiteral("Edit Link"));
    QVERIFY(!find("linkTypeCombo")->property("enabled").toBool());
    QCOMPARE(find("linkNameField")->property("text").toString(), QStringLiteral("Edited"));
    setText("localPortField", QStringLiteral("14603"));
    // Cancel leaves the saved configuration as it was.
    click("linkCancelButton");
    QCOMPARE(qobject_cast<UDPConfiguration*>(config)->localPort(), quint16(14602));
    // Waits until the closed editor's fields are gone, so the next lookup can't find a field of
    // the old editor.
    QTRY_VERIFY(!find("localPortField"));

    clickRow(config->name(), "editButton");
    QTRY_VERIFY(editor()->property("opened").toBool());
    setText("linkNameField", QStringLiteral("Renamed"));
    setText("localPortField", QStringLiteral("14604"));
    click("linkSaveButton");
    // Still the pointer taken before the edit: Save writes into the existing configuration instead
    // of replacing it.
    QCOMPARE(config->name(), QStringLiteral("Renamed"));
    QCOMPARE(qobject_cast<UDPConfiguration*>(config)->localPort(), quint16(14604));
    QCOMPARE(QSettings().value(QStringLiteral("LinkConfigurations/Link0/port")).toInt(), 14604);
}

// The tool bar's page while no vehicle is connected.
void tst_LinkSettingsPage::offlinePageConnectsSavedLinks()
{
    LinkManager* manager = LinkManager::instance();
    auto* saved = new UDPConfiguration(QStringLiteral("Saved"));
    saved->setLocalPort(freeUdpPort());
    manager->addConfiguration(saved);
    auto* automatic = new UDPConfiguration(QStringLiteral("Automatic"));
    // A dynamic link must not be offered as a saved one; its item exists in the page but is
    // hidden.
    automatic->setDynamic(true);
    manager->addConfiguration(automatic);

    QQmlComponent component(
        _app->qmlAppEngine(), QUrl(QStringLiteral("qrc:/qml/Korvane/Toolbar/MainStatusIndicatorOfflinePage.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The link manager is passed in at creation, so the page's bindings have it from the start.
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        { { QStringLiteral("linkManager"), QVariant::fromValue<QObject*>(manager) } }));
    QVERIFY(page);
    const auto button = [&page](const QString& name) -> QQuickItem* {
        for (QQuickItem* child : qobject_cast<QQuickItem*>(page.get())->childItems()) {
            if (child->objectName() == QStringLiteral("offlineLink_") + name) {
                return child;
            }
        }
        return nullptr;
    };
    QVERIFY(button(QStringLiteral("Saved")));
    QVERIFY(!button(QStringLiteral("Automatic"))->isVisible());
    QCOMPARE(button(QStringLiteral("Saved"))->property("text").toString(), QStringLiteral("Saved"));

    // The signal is declared in QML and has no C++ member to point to, so it is named by string.
    QSignalSpy chosen(page.get(), SIGNAL(linkChosen()));
    QVERIFY(QMetaObject::invokeMethod(button(QStringLiteral("Saved")), "clicked"));
    QCOMPARE(chosen.count(), 1);
    QTRY_VERIFY(saved->link());
    QCOMPARE(button(QStringLiteral("Saved"))->property("text").toString(), QStringLiteral("Saved (Connected)"));
    // A connected link can't be chosen again from this page.
    QVERIFY(!button(QStringLiteral("Saved"))->isEnabled());
}

// The offline page's "AutoConnect" section: one switch per kind of link opened by itself, in order,
// each bound to its setting.
void tst_LinkSettingsPage::offlinePageAutoConnectSection()
{
    // The offline page alone in the window, with no message left by an earlier test over it.
    _page.reset();
    // Walks plain QObject children, which form a tree, so no record of visited objects is needed
    // here, unlike in find().
    QList<QObject*> pending { _window->contentItem() };
    while (!pending.isEmpty()) {
        QObject* const object = pending.takeFirst();
        if (object->inherits("QQuickPopup") && object->property("opened").toBool()) {
            QVERIFY(QMetaObject::invokeMethod(object, "close"));
        }
        pending += object->children();
    }
    QQmlComponent component(
        _app->qmlAppEngine(), QUrl(QStringLiteral("qrc:/qml/Korvane/Toolbar/MainStatusIndicatorOfflinePage.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        { { QStringLiteral("linkManager"), QVariant::fromValue<QObject*>(LinkManager::instance()) } }));
    auto* const pageItem = qobject_cast<QQuickItem*>(page.get());
    QVERIFY(pageItem);
    // In the window the page gets a real layout and can receive the mouse click sent below.
    pageItem->setParentItem(_window->contentItem());
    pageItem->setWidth(400);
    AutoConnectSettings* const autoConnect = SettingsManager::instance()->autoConnectSettings();
    // The order matters: entry i is compared with the i-th switch on the page, by label and by the
    // setting's value.
    const QList<std::pair<QString, Fact*>> expected
        = { { QStringLiteral("Pixhawk"), autoConnect->autoConnectPixhawk() },
              { QStringLiteral("SiK Radio"), autoConnect->autoConnectSiKRadio() },
              { QStringLiteral("LibrePilot"), autoConnect->autoConnectLibrePilot() },
              { QStringLiteral("UDP"), autoConnect->autoConnectUDP() },
              { QStringLiteral("Zero-Conf"), autoConnect->autoConnectZeroConf() },
              { QStringLiteral("RTK"), autoConnect->autoConnectRTKGPS() } };
    QQuickItem* heading = nullptr;
    QList<QQuickItem*> switches;
    for (QQuickItem* child : pageItem->childItems()) {
        if (child->property("text").toString() == QStringLiteral("AutoConnect")) {
            heading = child;
        }
        if (child->objectName().startsWith(QStringLiteral("offlineAutoConnect_"))) {
            switches << child;
        }
    }
    QVERIFY(heading);
    QCOMPARE(switches.size(), expected.size());
    // The positions compared below are valid only after the page has been laid out.
    QTRY_VERIFY(pageItem->height() > 0);
    // Lower edge for the next visible switch, starting at the heading. Each visible one must lie
    // further down and then becomes the new mark; hidden ones are still checked for text and
    // state.
    qreal below = heading->y();
    for (int i = 0; i < expected.size(); i++) {
        QCOMPARE(switches[i]->property("text").toString(), expected[i].first);
        QCOMPARE(switches[i]->property("checked").toBool(), expected[i].second->rawValue().toBool());
        if (switches[i]->isVisible()) {
            QVERIFY2(switches[i]->y() > below, qPrintable(expected[i].first));
            below = switches[i]->y();
        }
    }

    // A click on "SiK Radio" switches its setting.
    QQuickItem* const sik = switches[1];
    const bool before = autoConnect->autoConnectSiKRadio()->rawValue().toBool();
    const QPointF at = sik->mapToScene(QPointF(sik->width() / 4, sik->height() / 2));
    // A real mouse event at window coordinates, so it also proves that nothing covers the switch.
    QTest::mouseClick(_window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTRY_COMPARE(autoConnect->autoConnectSiKRadio()->rawValue().toBool(), !before);
    QCOMPARE(sik->property("checked").toBool(), !before);
    // Put back because the settings are shared by all tests of this run.
    autoConnect->autoConnectSiKRadio()->setRawValue(before);
}

// The baud rate row belongs to serial devices, so it is hidden for "Disabled" and "UDP Port" but
// stays visible for a device that is not present.
void tst_LinkSettingsPage::nmeaDeviceShowsTheStoredEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("baudrate");
    QTest::newRow("disabled") << "Disabled" << QStringList() << "Disabled" << false;
    QTest::newRow("UDP port") << "UDP Port" << QStringList() << "UDP Port" << false;
    // The link manager keeps the port and opens it when it comes back: the page says so instead
    // of "Disabled".
    QTest::newRow("unplugged, no port listed")
        << "/dev/ttyUSB7" << QStringList() << "/dev/ttyUSB7 (not present)" << true;
    QTest::newRow("unplugged, another listed")
        << "/dev/ttyUSB7" << QStringList { QStringLiteral("/dev/ttyACM3") } << "/dev/ttyUSB7 (not present)" << true;
}

// The stored NMEA device selects its entry when the page opens, whatever the port list holds.
void tst_LinkSettingsPage::nmeaDeviceShowsTheStoredEntry()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ports);
    QFETCH(QString, shown);
    QFETCH(bool, baudrate);
    // Closes the page opened by init(), so that only the new page sees the changed ports and
    // setting.
    _page.reset();
    QList<KVXSerialPortInfo> infos;
    for (const QString& port : ports) {
        KVXSerialPortInfo::Description description;
        // The part after the last slash: "/dev/ttyACM3" gives "ttyACM3".
        description.portName = port.section(QLatin1Char('/'), -1);
        description.systemLocation = port;
        infos << KVXSerialPortInfo(description);
    }
    KVXSerialPortInfo::overrideAvailablePorts(infos);
    // The manager takes over the injected ports in its own time. The page is opened only
    // afterwards, so it starts with the final list.
    QTRY_COMPARE_WITH_TIMEOUT(LinkManager::instance()->serialPorts(), ports, 5000);
    AutoConnectSettings* const autoConnect = SettingsManager::instance()->autoConnectSettings();
    autoConnect->autoConnectNmeaPort()->setRawValue(stored);
    openPage();

    QObject* const device = find("nmeaDevice");
    QVERIFY(device);
    QTRY_COMPARE(device->property("currentText").toString(), shown);
    QCOMPARE(find("nmeaBaudrateRow")->property("visible").toBool(), baudrate);
    // Opening the page changes nothing stored.
    QCOMPARE(autoConnect->autoConnectNmeaPort()->rawValue().toString(), stored);
    autoConnect->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));
}

// No application from the test runner, because initTestCase() constructs the real one.
QTEST_APPLESS_MAIN(tst_LinkSettingsPage)
#include "tst_LinkSettingsPage.moc"
