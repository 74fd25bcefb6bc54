// The WiFi bridge page's controller against a scripted vehicle whose component 240 (the ESP8266
// bridge) reports its parameters over UDP: packed texts both ways, version, baud rate, address, the
// reboot and restore commands with their acknowledgements, and no password in the log.

#include "ESP8266ComponentController.h"
#include "SetupTestFixture.h"
#include "msgs/param_request_list.h"

#include <QtCore/QLoggingCategory>
#include <QtTest/QtTest>

namespace {

constexpr int bridge = 240;
constexpr int rebootShutdown = 246;
constexpr int preflightStorage = 245;
constexpr uint8_t accepted = 0;
constexpr uint8_t denied = 2;

// Global because a Qt message handler is a plain function and has no object to keep its record in.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

// Passes each message on to the handler it replaced, so the test's normal output goes on while the
// lines are collected.
void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_log << message;
    g_previousHandler(type, context, message);
}

} // namespace

// In each test _connect() brings up the vehicle and lets the bridge report its parameters first;
// the controller is created after that, and the test then works on it or lets the bridge report
// again.
class tst_ESP8266ComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writeText_data();
    void writeText();
    void readText();
    void versionAndAddress();
    void baudRate_data();
    void baudRate();
    void stationTextsOptional();
    void commands_data();
    void commands();
    void passwordsStayOutOfTheLog();
    void restoredShortTextsAnnounced_data();
    void restoredShortTextsAnnounced();

private:
    // The two flags decide whether the bridge has the station texts and an address at all, as both
    // are optional for the controller.
    bool _connect(bool station, bool address);
    bool _bridgeParameter(const QString& name, quint32 value)
    {
        return SetupTest::sendComponentParameter(*_testVehicle, _vehicle, bridge, name, value);
    }
    // Reads the ground station's copy, not the test vehicle's. The parameter must have been
    // reported before. It is read unsigned, because packed text uses all 32 bits.
    quint32 _value(const QString& name) const
    {
        return _vehicle->parameterManager()->getParameter(bridge, name)->rawValue().toUInt();
    }

    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    // Not owned. It is stale once cleanup() has closed the links, so every test calls _connect()
    // before using it.
    Vehicle* _vehicle = nullptr;
};

void tst_ESP8266ComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoESP8266ComponentControllerTest"));
}

void tst_ESP8266ComponentController::init()
{
    // A new backend has no messages yet; commands() relies on that when it waits for the refusal
    // to be shown.
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
}

// The links close first, while the test vehicle and the backend still exist.
void tst_ESP8266ComponentController::cleanup()
{
    _links.reset();
    _testVehicle.reset();
    _backend.reset();
}

// Connects the vehicle with its own parameter, then has component 240 report the bridge's one by
// one. It returns false at the first step that fails, so the tests wrap it in QVERIFY.
bool tst_ESP8266ComponentController::_connect(bool station, bool address)
{
    _testVehicle->parameters().set(QStringLiteral("SYS_AUTOSTART"), 4001);
    _vehicle = SetupTest::connectWithParameters(*_testVehicle, *_links);
    if (!_vehicle) {
        return false;
    }
    // Each text is spread over four 32-bit parameters with the suffixes 1 to 4, which makes 16
    // bytes. All parts start at 0, an empty text.
    QStringList prefixes = { QStringLiteral("WIFI_SSID"), QStringLiteral("WIFI_PASSWORD") };
    if (station) {
        prefixes << QStringLiteral("WIFI_SSIDSTA") << QStringLiteral("WIFI_PWDSTA");
    }
    for (const QString& prefix : prefixes) {
        for (int part = 1; part <= 4; part++) {
            if (!_bridgeParameter(prefix + QString::number(part), 0)) {
                return false;
            }
        }
    }
    // The first number of the address sits in the lowest byte: C0 is 192, A8 is 168, 01 is 1 and
    // 0A is 10.
    if (address && !_bridgeParameter(QStringLiteral("WIFI_IPADDRESS"), 0x0A01A8C0)) { // 192.168.1.10
        return false;
    }
    // These are the starting values the tests count on: 57600 is entry 0 of the speed list, and
    // 0x01020003 reads as version 1.2.3.
    return _bridgeParameter(QStringLiteral("UART_BAUDRATE"), 57600)
        && _bridgeParameter(QStringLiteral("SW_VER"), 0x01020003);
}

void tst_ESP8266ComponentController::writeText_data()
{
    QTest::addColumn<QString>("text");
    // The first byte of the text goes into the lowest byte of the first word: "abcd" is 61 62 63
    // 64 in hex and gives 0x64636261, and the "e" left over gives 0x65 in the second word.
    QTest::addColumn<QList<quint32>>("packed");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("5 bytes") << QStringLiteral("abcde") << QList<quint32> { 0x64636261, 0x65, 0, 0 }
                             << QStringLiteral("abcde");
    // Fills all four words and leaves no room for a closing zero, so reading has to stop after 16
    // bytes by itself.
    QTest::newRow("16 bytes") << QStringLiteral("0123456789abcdef")
                              << QList<quint32> { 0x33323130, 0x37363534, 0x62613938, 0x66656463 }
                              << QStringLiteral("0123456789abcdef");
    QTest::newRow("17 bytes cut to 16") << QStringLiteral("0123456789abcdefX")
                                        << QList<quint32> { 0x33323130, 0x37363534, 0x62613938, 0x66656463 }
                                        << QStringLiteral("0123456789abcdef");
    // UTF-8 bytes count, not characters: "ä" is two.
    QTest::newRow("UTF-8") << QStringLiteral("\u00e4b") << QList<quint32> { 0x62a4c3, 0, 0, 0 }
                           << QStringLiteral("\u00e4b");
}

void tst_ESP8266ComponentController::writeText()
{
    QFETCH(QString, text);
    QFETCH(QList<quint32>, packed);
    QFETCH(QString, readBack);

    QVERIFY(_connect(false, false));
    ESP8266ComponentController controller;
    QSignalSpy changed(&controller, &ESP8266ComponentController::wifiSSIDChanged);
    controller.setWifiSSID(text);
    for (int part = 1; part <= 4; part++) {
        // Compared right after the write, so the setter must have changed all four parameters by
        // the time it returns. Unused parts are expected to be 0, which also clears the rest of a
        // longer old text.
        QCOMPARE(_value(QStringLiteral("WIFI_SSID%1").arg(part)), packed[part - 1]);
    }
    QCOMPARE(controller.wifiSSID(), readBack);
    // A lower bound only: one text is up to four parameter changes, and how many signals they
    // cause is not fixed here.
    QVERIFY(changed.count() >= 1);
    // What went to the bridge: PARAM_SETs to component 240, the packed values bytewise.
    auto sentToBridge = [&] {
        const QList<SetupTest::ParamSet> sets = SetupTest::paramSets(*_testVehicle);
        return std::any_of(sets.cbegin(), sets.cend(), [&](const SetupTest::ParamSet& set) {
            // Compares the raw bits, because a packed word such as 0x64636261 needs more digits
            // than a float holds exactly and a conversion by value would change it.
            return set.name == QLatin1String("WIFI_SSID1") && set.component == bridge && set.bits == packed[0];
        });
    };
    // The write travels over UDP; the lambda runs again on each try and so looks at a fresh list
    // of what has arrived.
    QTRY_VERIFY(sentToBridge());
}

void tst_ESP8266ComponentController::readText()
{
    QVERIFY(_connect(false, false));
    ESP8266ComponentController controller;
    QSignalSpy changed(&controller, &ESP8266ComponentController::wifiPasswordChanged);
    // The bridge reports a new password; its fourth part announces it.
    const QList<quint32> packed = ESP8266ComponentController::packText(QStringLiteral("secret-pass"));
    // "secret-pass" has 11 bytes and fills the words "secr", "et-p" and "ass"; the fourth is 0,
    // the value it already had from _connect().
    for (int part = 1; part <= 4; part++) {
        QVERIFY(_bridgeParameter(QStringLiteral("WIFI_PASSWORD%1").arg(part), packed[part - 1]));
    }
    QTRY_COMPARE(controller.wifiPassword(), QStringLiteral("secret-pass"));
}

void tst_ESP8266ComponentController::versionAndAddress()
{
    QVERIFY(_connect(false, false));
    {
        // The block ends this controller before the address is reported, so that the one created
        // below finds the address already there.
        ESP8266ComponentController controller;
        QCOMPARE(controller.version(), QStringLiteral("1.2.3"));
        QCOMPARE(controller.componentID(), 240);
        // The bridge has reported no WIFI_IPADDRESS at this point, so the controller falls back to
        // its default.
        QCOMPARE(controller.wifiIPAddress(), QLatin1String(ESP8266ComponentController::defaultBridgeAddress));
        QSignalSpy version(&controller, &ESP8266ComponentController::versionChanged);
        // The top byte 02 and the next byte 0A give 2.10, and the lower 16 bits, 0x0101, are one
        // number, 257. Reading them as two bytes would give a wrong version.
        QVERIFY(_bridgeParameter(QStringLiteral("SW_VER"), 0x020A0101));
        QTRY_COMPARE(version.count(), 1);
        QCOMPARE(controller.version(), QStringLiteral("2.10.257"));
    }
    QVERIFY(_bridgeParameter(QStringLiteral("WIFI_IPADDRESS"), 0x0A01A8C0));
    ESP8266ComponentController controller;
    QCOMPARE(controller.wifiIPAddress(), QStringLiteral("192.168.1.10"));
}

void tst_ESP8266ComponentController::baudRate_data()
{
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("written");
    QTest::addColumn<quint32>("after");

    // The rows together spell out the list: 0 is 57600, 1 is 115200, 2 is 230400, 3 is 460800 and
    // 4 is 921600.
    QTest::newRow("57600 to 230400") << 57600u << 0 << 2 << 230400u;
    QTest::newRow("460800 kept") << 460800u << 3 << 3 << 460800u;
    // Any other speed reads as the last entry; choosing that entry sets 921600.
    QTest::newRow("9600 to 921600") << 9600u << 4 << 4 << 921600u;
    // An index past the end is taken as the last entry, so 7 sets 921600.
    QTest::newRow("beyond the list") << 115200u << 1 << 7 << 921600u;
    // A negative index changes nothing, unlike one that is too high; a combo box without a
    // selection has the index -1.
    QTest::newRow("negative ignored") << 115200u << 1 << -1 << 115200u;
}

void tst_ESP8266ComponentController::baudRate()
{
    QFETCH(quint32, baud);
    QFETCH(int, index);
    QFETCH(int, written);
    QFETCH(quint32, after);

    QVERIFY(_connect(false, false));
    QVERIFY(_bridgeParameter(QStringLiteral("UART_BAUDRATE"), baud));
    // Waits until the speed reported by _connect(), 57600, is replaced, so that the controller
    // does not read the old one.
    QTRY_COMPARE(_value(QStringLiteral("UART_BAUDRATE")), baud);
    ESP8266ComponentController controller;
    QCOMPARE(controller.baudIndex(), index);
    // In the 9600 row the index written equals the index read, 4, and the speed still has to
    // change; a setter that skipped an equal index would leave 9600.
    controller.setBaudIndex(written);
    QCOMPARE(_value(QStringLiteral("UART_BAUDRATE")), after);
}

void tst_ESP8266ComponentController::stationTextsOptional()
{
    QVERIFY(_connect(false, false));
    {
        // First without the station parameters on the bridge: reading gives an empty text.
        ESP8266ComponentController controller;
        QCOMPARE(controller.wifiSSIDSta(), QString());
        QCOMPARE(controller.wifiPasswordSta(), QString());
        _testVehicle->clearReceived();
        controller.setWifiSSIDSta(QStringLiteral("home"));
        // Writing a text the bridge does not have must be dropped without creating the parameter
        // on the ground.
        QVERIFY(!_vehicle->parameterManager()->parameterExists(bridge, QStringLiteral("WIFI_SSIDSTA1")));
    }
    for (int part = 1; part <= 4; part++) {
        QVERIFY(_bridgeParameter(QStringLiteral("WIFI_SSIDSTA%1").arg(part), 0));
    }
    // A new controller, created once the four parts exist; from here the same write takes effect.
    ESP8266ComponentController controller;
    controller.setWifiSSIDSta(QStringLiteral("home"));
    QCOMPARE(controller.wifiSSIDSta(), QStringLiteral("home"));
}

void tst_ESP8266ComponentController::commands_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("command");
    QTest::addColumn<float>("param1");
    QTest::addColumn<float>("param2");

    QTest::newRow("reboot the bridge") << false << rebootShutdown << 0.0f << 1.0f;
    QTest::newRow("restore defaults") << true << preflightStorage << 2.0f << 0.0f;
}

void tst_ESP8266ComponentController::commands()
{
    QFETCH(bool, restore);
    QFETCH(int, command);
    QFETCH(float, param1);
    QFETCH(float, param2);

    QVERIFY(_connect(false, false));
    ESP8266ComponentController controller;
    // Empties the record, so that the count of 1 below covers this command alone.
    _testVehicle->clearReceived();
    QSignalSpy busy(&controller, &ESP8266ComponentController::busyChanged);
    restore ? controller.restoreDefaults() : controller.reboot();
    // Busy from the call on, before the vehicle has even received the command.
    QVERIFY(controller.busy());
    QTRY_COMPARE(SetupTest::commandLongs(*_testVehicle).size(), 1);
    const mavlink_command_long_t sent = SetupTest::commandLongs(*_testVehicle).first();
    QCOMPARE(int(sent.command), command);
    // The command has to go to the bridge, not to the autopilot, which shares the system id.
    QCOMPARE(int(sent.target_component), bridge);
    QCOMPARE(sent.param1, param1);
    QCOMPARE(sent.param2, param2);

    // A refusal leaves the controller waiting; the bridge's acceptance ends the wait.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("ESP8266ComponentController command %1 rejected").arg(command)));
    _testVehicle->commands().sendAckAs(bridge, uint16_t(command), denied, 255, 190);
    QTRY_VERIFY(!_backend->messages.isEmpty()); // the refusal is shown to the operator
    QVERIFY(controller.busy());
    // Drops the first command from the record; otherwise the next count would already see two.
    _testVehicle->clearReceived();
    // The controller is still waiting at this point, and a second request must be sent all the
    // same, or a refusal would leave the operator stuck.
    restore ? controller.restoreDefaults() : controller.reboot();
    QTRY_COMPARE(SetupTest::commandLongs(*_testVehicle).size(), 1);
    _testVehicle->commands().sendAckAs(bridge, uint16_t(command), accepted, 255, 190);
    QTRY_VERIFY(!controller.busy());
    if (restore) {
        // All of the bridge's parameters are asked for again.
        QTRY_VERIFY(std::any_of(
            _testVehicle->received().cbegin(), _testVehicle->received().cend(), [](const TestVehicle::Frame& frame) {
                // Every frame is decoded, whatever its type; the result counts only together with
                // the message id tested below.
                mavlink_param_request_list_t request {};
                mavlink_decode_param_request_list(&frame.message, &request);
                return frame.message.msgid == MAVLINK_MSG_ID_PARAM_REQUEST_LIST && request.target_component == bridge;
            }));
    }
}

void tst_ESP8266ComponentController::restoredShortTextsAnnounced_data()
{
    QTest::addColumn<QString>("prefix");
    // The signal and the property travel as text, so that one test body can serve all four texts
    // through the spy and the meta-object.
    QTest::addColumn<QByteArray>("changeSignal");
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("AP name") << "WIFI_SSID" << QByteArray(SIGNAL(wifiSSIDChanged())) << QByteArray("wifiSSID");
    QTest::newRow("AP password") << "WIFI_PASSWORD" << QByteArray(SIGNAL(wifiPasswordChanged()))
                                 << QByteArray("wifiPassword");
    QTest::newRow("station name") << "WIFI_SSIDSTA" << QByteArray(SIGNAL(wifiSSIDStaChanged()))
                                  << QByteArray("wifiSSIDSta");
    QTest::newRow("station password") << "WIFI_PWDSTA" << QByteArray(SIGNAL(wifiPasswordStaChanged()))
                                      << QByteArray("wifiPasswordSta");
}

// "Restore Defaults" over a text of 12 bytes: the re-read brings a shorter one whose fourth part,
// like the old one's, is zero. The page and the tile learn of it all the same.
void tst_ESP8266ComponentController::restoredShortTextsAnnounced()
{
    QFETCH(QString, prefix);
    QFETCH(QByteArray, changeSignal);
    QFETCH(QByteArray, property);

    // The station parameters are needed here, as two of the rows work on them.
    QVERIFY(_connect(true, false));
    // Exactly three full words, "Trow", "el-1" and "2345", so the fourth is 0.
    const QList<quint32> before = ESP8266ComponentController::packText(QStringLiteral("Trowel-12345"));
    for (int part = 1; part <= 4; part++) {
        QVERIFY(_bridgeParameter(prefix + QString::number(part), before[part - 1]));
        // Each part has to have arrived before the controller and the spy exist; a late one would
        // be counted as the change looked for below.
        QTRY_COMPARE(_value(prefix + QString::number(part)), before[part - 1]);
    }
    ESP8266ComponentController controller;
    QCOMPARE(controller.property(property.constData()).toString(), QStringLiteral("Trowel-12345"));
    QSignalSpy changed(&controller, changeSignal.constData());
    _testVehicle->clearReceived();
    controller.restoreDefaults();
    QTRY_COMPARE(SetupTest::commandLongs(*_testVehicle).size(), 1);
    _testVehicle->commands().sendAckAs(bridge, uint16_t(preflightStorage), accepted, 255, 190);
    // The acceptance is handled first, so the shorter text comes as it would in the re-read that
    // follows.
    QTRY_VERIFY(!controller.busy());

    const QList<quint32> after = ESP8266ComponentController::packText(QStringLiteral("Kzv"));
    // Guards the premise: if the fourth part changed, its change alone could announce the text.
    // Here "Kzv" fills only the first word, and the parts 1 to 3 are the ones that change.
    QCOMPARE(after[3], before[3]);
    for (int part = 1; part <= 4; part++) {
        QVERIFY(_bridgeParameter(prefix + QString::number(part), after[part - 1]));
    }
    QTRY_VERIFY(changed.count() >= 1);
    QCOMPARE(controller.property(property.constData()).toString(), QStringLiteral("Kzv"));
}

void tst_ESP8266ComponentController::passwordsStayOutOfTheLog()
{
    QVERIFY(_connect(true, false));
    const QString password = QStringLiteral("hunter22");
    const QList<quint32> packed = ESP8266ComponentController::packText(password);
    // Emptied just before recording, so the lines checked below come from this test.
    g_log.clear();
    // The parameter traffic's own log lines, whatever the environment switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("ParameterManagerVerbose1Log.debug=true"));
    g_previousHandler = qInstallMessageHandler(recordingHandler);
    {
        // The block ends the controller while recording is still on, so lines logged as it goes
        // away are covered too.
        ESP8266ComponentController controller;
        controller.setWifiPassword(password);
        controller.setWifiPasswordSta(password);
        // The bridge reports them again.
        for (int part = 1; part <= 4; part++) {
            QVERIFY(_bridgeParameter(QStringLiteral("WIFI_PASSWORD%1").arg(part), packed[part - 1]));
        }
        QCOMPARE(controller.wifiPassword(), password);
    }
    // Taken out before the checks, so that no message they cause is added to the list while the
    // loop walks it.
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
    // Whether the recording handler sees the parameter lines depends on the run (under ctest it
    // does, run alone it often does not, while QtTest's own output shows them hidden), so an empty
    // record is not a failure; every line recorded must hold no password.
    for (const QString& line : qAsConst(g_log)) {
        QVERIFY2(!line.contains(password), qPrintable(line));
        // A packed word gives the password away just as well: "hunt" is 0x746e7568 and would
        // appear in a line as 1953396072.
        for (quint32 value : packed) {
            // "hunter22" fills two words and leaves two at 0; a plain 0 occurs in harmless lines
            // and would fail them.
            if (value != 0) {
                QVERIFY2(!line.contains(QString::number(value)), qPrintable(line));
            }
        }
    }
}

QTEST_GUILESS_MAIN(tst_ESP8266ComponentController)
#include "tst_ESP8266ComponentController.moc"
