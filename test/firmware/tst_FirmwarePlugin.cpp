// The base firmware plugin on its own, with vehicles stood in for by the sides they attach: flight-mode texts and
// tables, per-vehicle modes, version comparison, the latest-firmware message, indicators, mission command overrides,
// the base answers and the blocking waits.

#include "FirmwarePlugin.h"
#include "FirmwarePluginInstanceData.h"
#include "FirmwarePluginVehicle.h"
#include "KVXAppServices.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// What the plugin may learn of a vehicle: its side of the base behaviour.
struct FakeVehicle : public FirmwarePluginVehicle {
    // Serves as context for the delayed changes below and as parent of the plugin data. When the
    // fake is destroyed, timers still pending for it are dropped, so their lambdas never run on a
    // dead fake.
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    int major = 0;
    int minor = 0;
    int patch = 0;
    // The value of an official release; latestStableFirmwareMessage_data has rows for the others.
    int versionType = 255;
    QString currentMode;
    QString modeWhenSet; // what the vehicle reports after a mode change (empty: stays)
    bool isArmed = false;
    bool armsWhenAsked = false;
    int setFlightModeCalls = 0;
    int setArmedCalls = 0;
    FirmwarePluginInstanceData* data = nullptr; // owned by object

    QObject* vehicleObject() override { return object.get(); }
    int gcsSystemId() override { return 255; }
    int firmwareMajorVersion() override { return major; }
    int firmwareMinorVersion() override { return minor; }
    int firmwarePatchVersion() override { return patch; }
    int firmwareVersionType() override { return versionType; }
    QString flightMode() override { return currentMode; }
    void setFlightMode(const QString&) override
    {
        // The request is counted even if the mode then stays as it is. The change comes 150 ms
        // after the call has returned, so a caller that looked only once, right after asking,
        // would still see the old mode.
        setFlightModeCalls++;
        if (!modeWhenSet.isEmpty()) {
            // The vehicle's HEARTBEAT reports it a moment later.
            QTimer::singleShot(150, object.get(), [this] { currentMode = modeWhenSet; });
        }
    }
    bool armed() override { return isArmed; }
    void setArmed(bool, bool) override
    {
        // Both arguments are ignored: the fake can only become armed, and without armsWhenAsked
        // the request is counted and nothing follows. With checks 100 ms apart, the change at 150
        // ms is missed by the first check and seen by the second.
        setArmedCalls++;
        if (armsWhenAsked) {
            QTimer::singleShot(150, object.get(), [this] { isArmed = true; });
        }
    }
    // Without a link, nothing the plugin sends can go out, so the tests see its effects only
    // through the calls above, the plugin's return values and the messages shown.
    SharedLinkInterfacePtr primaryLink() override { return nullptr; }
    bool transmitOnLink(LinkInterface*, const mavlink_message_t&) override { return false; }
    void adoptFirmwarePluginData(FirmwarePluginInstanceData* adopted) override
    {
        // Data from an earlier preparation is replaced; on the first call this deletes null, which
        // does nothing. The new data must not be null, since it gets its parent here and from then
        // on is deleted together with the object.
        delete data;
        data = adopted;
        data->setParent(object.get());
    }
    FirmwarePluginInstanceData* firmwarePluginInstanceData() override { return data; }
    AutoPilotPlugin* createGenericAutoPilotPlugin() override { return nullptr; }
    KVXCameraManager* createCameraManager() override { return nullptr; }
    MavlinkCameraControl* createCameraControl(const mavlink_message_t&, int, QObject*) override { return nullptr; }
    Autotune* createAutotune() override { return nullptr; }
};

// The fake attached to the plugin under a key of its own, as a vehicle attaches its side.
Vehicle* attached(FirmwarePlugin& plugin, FakeVehicle& fake)
{
    // The plugin treats the pointer as an opaque key.
    Vehicle* const key = reinterpret_cast<Vehicle*>(&fake);
    // No Vehicle lives at this address, so the key must never be dereferenced. The same fake
    // always gives the same key, which lets the tests call this again wherever they need the
    // pointer; modes reported under that key survive the repeated attaching.
    plugin.attachVehicle(key, fake);
    return key;
}

// Registers itself on construction and clears the registration on destruction, so only one may
// exist at a time. The three kinds of message end up in one list in the order they come, without
// their titles.
class RecordingBackend : public KVXAppServices::Backend
{
public:
    RecordingBackend() { KVXAppServices::setBackend(this); }
    ~RecordingBackend() override { KVXAppServices::setBackend(nullptr); }
    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString& message, const QString&) override { messages << message; }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }
    QStringList messages;
};

// A plugin with a version pattern, as the firmware plugins give one.
class VersionCheckPlugin : public FirmwarePlugin
{
public:
    // The first group captures the bare number: "stable v4.2.0 released" gives 4.2.0.
    QString _firmwareVersionPattern() const override { return QStringLiteral("v([0-9]+\\.[0-9]+\\.[0-9]+)"); }
};

FlightModeEntry mode(const QString& name, uint32_t customMode)
{
    FlightModeEntry entry;
    entry.modeName = name;
    entry.customMode = customMode;
    entry.canBeSet = true;
    return entry;
}

} // namespace

// Each test builds its own plugin, so mode tables, attached vehicles and indicator lists start out
// fresh in every data row. Only the backend that collects the messages is shared, and it is
// renewed around each row too.
class tst_FirmwarePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flightModeText_data();
    void flightModeText();
    void mergeKeepsFirstAndNamesWin();
    void reportedModesStayWithTheirVehicle();
    void versionCompare_data();
    void versionCompare();
    void latestStableFirmwareMessage_data();
    void latestStableFirmwareMessage();
    void indicatorsBuiltOnce();
    void missionCommandOverrides_data();
    void missionCommandOverrides();
    void baseAnswers();
    void guidedActionsNotSupported();
    void prepareVehicleHandsOverData();
    void setFlightModeAndWait_data();
    void setFlightModeAndWait();
    void armVehicleAndWait_data();
    void armVehicleAndWait();
    void waitEndsWhenVehicleGoes();

private:
    std::unique_ptr<RecordingBackend> _backend;
};

void tst_FirmwarePlugin::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_FirmwarePlugin::init()
{
    // The pattern matches any warning that has text, so a test that expects one has to announce it
    // with ignoreMessage. Qt drops the setting after each test function, which is why it is made
    // here and not once in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<RecordingBackend>();
}

void tst_FirmwarePlugin::cleanup()
{
    // The backend must go here rather than be replaced by the next init. An assignment over a live
    // one would construct the new backend first, and the old one's destructor would then clear the
    // new registration.
    _backend.reset();
}

void tst_FirmwarePlugin::flightModeText_data()
{
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<uint>("customMode");
    QTest::addColumn<QString>("text");
    // Without any base mode flag the custom mode is not looked at, so 5 makes no difference.
    QTest::newRow("no flags, any custom mode") << 0 << 5u << "PreFlight";
    QTest::newRow("custom mode with a name") << 1 << 3u << "Loiter";
    // Flag 1 says that the custom mode counts. A number without a name is shown in hexadecimal: 26
    // is 0x1a.
    QTest::newRow("custom mode without a name") << 1 << 26u << "Custom:0x1a";
    // 84 is 64 + 16 + 4, the MAVLink flags for manual, stabilize and auto.
    QTest::newRow("manual, stabilize, auto") << 84 << 0u << "Manual Stabilize Auto";
    // Each word after "Manual" brings its own leading blank, so without the manual flag the text
    // begins with one. The next row shows the same with 10, which is 8 + 2.
    QTest::newRow("stabilize alone keeps its blank") << 16 << 0u << " Stabilize";
    QTest::newRow("guided and test") << 10 << 0u << " Guided Test";
}

void tst_FirmwarePlugin::flightModeText()
{
    QFETCH(int, baseMode);
    QFETCH(uint, customMode);
    QFETCH(QString, text);
    FirmwarePlugin plugin;
    plugin.setModeNameMap({ { 3u, QStringLiteral("Loiter") } });
    // A null vehicle makes the plugin answer from its own table.
    QCOMPARE(plugin.flightMode(nullptr, uint8_t(baseMode), customMode), text);
}

void tst_FirmwarePlugin::mergeKeepsFirstAndNamesWin()
{
    FirmwarePlugin plugin;
    plugin.setModeNameMap({ { 2u, QStringLiteral("Altitude") } });
    // The first entry takes mode 1, the second is renamed because the map has a name for 2, and
    // the third is dropped because 1 is taken. Two of three remain.
    FlightModeList modes = { mode(QStringLiteral("Manual"), 1), mode(QStringLiteral("Alt Hold"), 2),
        mode(QStringLiteral("Manual again"), 1) };
    plugin.mergeAvailableFlightModes(nullptr, modes);
    const FlightModeList& available = plugin.availableFlightModes(nullptr);
    QCOMPARE(available.count(), 2);
    QCOMPARE(available[0].modeName, QStringLiteral("Manual"));
    // The installed name wins over the table's, in the caller's list too.
    QCOMPARE(available[1].modeName, QStringLiteral("Altitude"));
    QCOMPARE(modes[1].modeName, QStringLiteral("Altitude"));
    // A merged mode can also be looked up by its number, although the installed map never named
    // mode 1.
    QCOMPARE(plugin.flightMode(nullptr, 1, 1), QStringLiteral("Manual"));
}

void tst_FirmwarePlugin::reportedModesStayWithTheirVehicle()
{
    FirmwarePlugin plugin;
    // Put in the plugin's own table before any vehicle exists, so both vehicles start from this
    // one mode.
    plugin.refreshAvailableFlightModes(nullptr, { mode(QStringLiteral("Manual"), 1) });
    FakeVehicle reporting;
    FakeVehicle other;
    plugin.prepareVehicle(attached(plugin, reporting));
    plugin.prepareVehicle(attached(plugin, other));

    // Mode 1 is reported again under another name, to show that the vehicle's list takes three
    // entries while the plugin's name for 1 stays in force.
    plugin.refreshAvailableFlightModes(attached(plugin, reporting),
        { mode(QStringLiteral("Position"), 3), mode(QStringLiteral("Orbit"), 4), mode(QStringLiteral("Hand"), 1) });
    QCOMPARE(plugin.availableFlightModes(attached(plugin, reporting)).count(), 3);
    // The plugin's own name for mode 1 still wins for the reporting vehicle.
    QCOMPARE(plugin.flightMode(attached(plugin, reporting), 1, 1), QStringLiteral("Manual"));
    QCOMPARE(plugin.flightMode(attached(plugin, reporting), 1, 4), QStringLiteral("Orbit"));
    // Nothing of it reaches the other vehicle or the plugin's table.
    QCOMPARE(plugin.availableFlightModes(attached(plugin, other)).count(), 1);
    QCOMPARE(plugin.flightMode(attached(plugin, other), 1, 4), QStringLiteral("Custom:0x4"));
    QCOMPARE(plugin.availableFlightModes(nullptr).count(), 1);
    QCOMPARE(plugin.customModeNames(nullptr).count(), 1);
}

void tst_FirmwarePlugin::versionCompare_data()
{
    QTest::addColumn<QString>("compare");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("result");
    // The result tells how the vehicle stands to the text: 1 for newer, -1 for older, 0 for equal.
    // The fake's patch stays 0, so the rows differ only in major and minor.
    QTest::newRow("equal") << "4.1.0" << 4 << 1 << 0;
    QTest::newRow("vehicle newer") << "4.1.0" << 4 << 2 << 1;
    QTest::newRow("vehicle older") << "4.1.0" << 3 << 9 << -1;
    // 4.0.0 is newer than 3.9.9, although its minor and patch numbers are lower.
    QTest::newRow("major decides") << "3.9.9" << 4 << 0 << 1;
    // A text that cannot be parsed also gives -1, the same as an older vehicle; only the warning
    // tells the two apart.
    QTest::newRow("two parts") << "4.1" << 4 << 1 << -1;
    // Splitting gives "4", an empty part and "1", so the count is three and no warning comes. The
    // answer for a vehicle at 4.0.0 is the one that 4.0.1 would give.
    QTest::newRow("empty part kept") << "4..1" << 4 << 0 << -1;
}

void tst_FirmwarePlugin::versionCompare()
{
    QFETCH(QString, compare);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, result);
    FirmwarePlugin plugin;
    FakeVehicle vehicle;
    vehicle.major = major;
    vehicle.minor = minor;
    if (compare.split(QLatin1Char('.')).count() != 3) {
        QTest::ignoreMessage(QtWarningMsg, "Error parsing version number: wrong format");
    }
    QCOMPARE(plugin.versionCompare(attached(plugin, vehicle), compare), result);
}

void tst_FirmwarePlugin::latestStableFirmwareMessage_data()
{
    QTest::addColumn<int>("versionType");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("shown");
    // The file offers 4.2.0. An official 4.1.0 is told about it and an official 4.2.0 is not; beta
    // and development builds hear nothing, even when they are older.
    QTest::newRow("official and older") << 255 << 1 << true;
    QTest::newRow("official and current") << 255 << 2 << false;
    QTest::newRow("beta and older") << 128 << 1 << false;
    QTest::newRow("development and older") << 0 << 1 << false;
}

void tst_FirmwarePlugin::latestStableFirmwareMessage()
{
    QFETCH(int, versionType);
    QFETCH(int, minor);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("version.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("stable v4.2.0 released\n");
    // Closing writes the buffered text out, so the plugin finds it when it opens the file by name.
    file.close();

    VersionCheckPlugin plugin;
    FakeVehicle vehicle;
    vehicle.major = 4;
    vehicle.minor = minor;
    vehicle.versionType = versionType;
    // Called directly with a local file, so no request is made and the outcome is there as soon as
    // the call returns.
    plugin._versionFileDownloadFinished(
        QStringLiteral("https://example.invalid/v"), file.fileName(), attached(plugin, vehicle));
    const QStringList expected
        = { QStringLiteral("Vehicle is not running latest stable firmware! Running 4.1.0, latest stable is 4.2.0.") };
    QCOMPARE(_backend->messages, shown ? expected : QStringList());
}

void tst_FirmwarePlugin::indicatorsBuiltOnce()
{
    FirmwarePlugin plugin;
    FakeVehicle vehicle;
    const QVariantList& tools = plugin.toolIndicators(attached(plugin, vehicle));
    QCOMPARE(tools.count(), 9);
    QCOMPARE(tools.first().toUrl(), QUrl(QStringLiteral("qrc:/qml/Korvane/Controls/FlightModeIndicator.qml")));
    // The addresses are compared, not the contents: a second call has to return the same list, so
    // that a caller may keep the reference.
    QCOMPARE(&plugin.toolIndicators(attached(plugin, vehicle)), &tools);
    const QVariantList& modes = plugin.modeIndicators(attached(plugin, vehicle));
    QCOMPARE(modes.count(), 2);
    QCOMPARE(modes.last().toUrl(), QUrl(QStringLiteral("qrc:/toolbar/LinkIndicator.qml")));
    QCOMPARE(&plugin.modeIndicators(attached(plugin, vehicle)), &modes);
}

void tst_FirmwarePlugin::missionCommandOverrides_data()
{
    QTest::addColumn<int>("vehicleClass");
    QTest::addColumn<QString>("path");
    QTest::newRow("generic") << 0 << ":/json/MavCmdInfoCommon.json";
    QTest::newRow("fixed wing") << 1 << ":/json/MavCmdInfoFixedWing.json";
    QTest::newRow("multirotor") << 2 << ":/json/MavCmdInfoMultiRotor.json";
    QTest::newRow("rover") << 10 << ":/json/MavCmdInfoRover.json";
    QTest::newRow("sub") << 12 << ":/json/MavCmdInfoSub.json";
    QTest::newRow("VTOL") << 20 << ":/json/MavCmdInfoVTOL.json";
    // A class without overrides gives an empty path and a warning that ends in its number. The
    // test goes by the empty path to expect that warning, whose text is fixed to 7, so a row for
    // another such class needs a text of its own.
    QTest::newRow("airship") << 7 << "";
}

void tst_FirmwarePlugin::missionCommandOverrides()
{
    QFETCH(int, vehicleClass);
    QFETCH(QString, path);
    FirmwarePlugin plugin;
    if (path.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, "FirmwarePlugin::missionCommandOverrides called with bad VehicleClass_t: 7");
    }
    QCOMPARE(plugin.missionCommandOverrides(vehicleClass), path);
}

void tst_FirmwarePlugin::baseAnswers()
{
    FirmwarePlugin plugin;
    FakeVehicle fake;
    Vehicle* const vehicle = attached(plugin, fake);
    QVERIFY(!plugin.hasCapability(vehicle, FirmwarePlugin::SetFlightModeCapability));
    QVERIFY(plugin.flightModes(vehicle).isEmpty());
    // Ten feet: 10 × 0.3048 m = 3.048 m.
    QCOMPARE(plugin.minimumTakeoffAltitudeMeters(vehicle), 3.048);
    // NaN stands for no known limit and is not equal even to itself, so callers have to test for
    // it with isnan.
    QVERIFY(std::isnan(plugin.maximumHorizontalSpeedMultirotor(vehicle)));
    QCOMPARE(plugin.defaultJoystickTxMode(), 2);
    QVERIFY(plugin.supportsThrottleModeCenterZero());
    QCOMPARE(plugin.vehicleImageOpaque(vehicle), QStringLiteral("/qmlimages/vehicleArrowOpaque.svg"));
    QCOMPARE(plugin.totalFlightTimeText(vehicle), QStringLiteral("Not Supported"));
    QCOMPARE(plugin.highLatencyCustomModeTo32Bits(0xFFFF), 0xFFFFu);
    QVERIFY(plugin.parameterNameRemapTable().isEmpty());
    // Both start at 0, so the -1 below shows that the call really wrote them.
    int major = 0;
    int minor = 0;
    plugin.parameterMetaDataVersion(QString(), major, minor);
    QCOMPARE(major, -1);
    QCOMPARE(minor, -1);
    mavlink_message_t message {};
    // True lets the message go on to the vehicle's own handling; the base class holds nothing
    // back.
    QVERIFY(plugin.filterIncomingMessage(vehicle, &message));

    uint8_t baseMode = 0;
    uint32_t customMode = 0;
    QTest::ignoreMessage(QtWarningMsg, "FirmwarePlugin::setFlightMode called on base class, not supported");
    QVERIFY(!plugin.setFlightMode(vehicle, QStringLiteral("Manual"), &baseMode, &customMode));
}

void tst_FirmwarePlugin::guidedActionsNotSupported()
{
    FirmwarePlugin plugin;
    FakeVehicle fake;
    Vehicle* const vehicle = attached(plugin, fake);
    plugin.pauseVehicle(vehicle);
    plugin.guidedModeLand(vehicle);
    plugin.guidedModeGotoLocation(vehicle, QGeoCoordinate(47, 8));
    // One message for each of the three calls: an action that stayed silent or reported twice
    // would change the count.
    QCOMPARE(_backend->messages, QStringList(3, QStringLiteral("Guided mode not supported by Vehicle.")));
}

void tst_FirmwarePlugin::prepareVehicleHandsOverData()
{
    FirmwarePlugin plugin;
    FakeVehicle first;
    FakeVehicle second;
    plugin.prepareVehicle(attached(plugin, first));
    plugin.prepareVehicle(attached(plugin, second));
    QVERIFY(first.data && second.data);
    QVERIFY(first.data != second.data);
    QCOMPARE(first.data->commandSupport(224), FirmwarePluginInstanceData::CommandSupportUnknown);
    // Writing to the first vehicle's map must leave the second one's empty, which would not hold
    // if the plugin handed out data that is shared.
    first.data->commandSupportedMap.insert(400, FirmwarePluginInstanceData::CommandSupported);
    QVERIFY(second.data->commandSupportedMap.isEmpty());
}

void tst_FirmwarePlugin::setFlightModeAndWait_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("requests");
    // A vehicle that is already in the mode is not asked at all, hence no request.
    QTest::newRow("already in the mode") << "Hold"
                                         << "" << true << 0;
    QTest::newRow("vehicle follows") << "Manual"
                                     << "Hold" << true << 1;
}

void tst_FirmwarePlugin::setFlightModeAndWait()
{
    QFETCH(QString, current);
    QFETCH(QString, reported);
    QFETCH(bool, result);
    QFETCH(int, requests);
    FirmwarePlugin plugin;
    FakeVehicle vehicle;
    vehicle.currentMode = current;
    vehicle.modeWhenSet = reported;
    // The fake changes its mode from a timer on this same thread, so the call can succeed only if
    // its wait keeps the event loop running.
    QCOMPARE(plugin.setFlightModeAndWait(attached(plugin, vehicle), QStringLiteral("Hold")), result);
    QCOMPARE(vehicle.setFlightModeCalls, requests);
}

void tst_FirmwarePlugin::armVehicleAndWait_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("armsWhenAsked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("requests");
    QTest::newRow("already armed") << true << false << true << 0;
    QTest::newRow("arms") << false << true << true << 1;
    // The request is made once and not repeated while waiting.
    QTest::newRow("never arms") << false << false << false << 1;
}

void tst_FirmwarePlugin::armVehicleAndWait()
{
    QFETCH(bool, armed);
    QFETCH(bool, armsWhenAsked);
    QFETCH(bool, result);
    QFETCH(int, requests);
    FirmwarePlugin plugin;
    FakeVehicle vehicle;
    vehicle.isArmed = armed;
    vehicle.armsWhenAsked = armsWhenAsked;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(plugin.armVehicleAndWait(attached(plugin, vehicle)), result);
    QCOMPARE(vehicle.setArmedCalls, requests);
    // Fifteen waits of 100 ms make 1500 ms; the bound of 1400 leaves room for timers that fire a
    // little early.
    if (!result) {
        // Fifteen checks 100 ms apart.
        QVERIFY(clock.elapsed() >= 1400);
    }
}

void tst_FirmwarePlugin::waitEndsWhenVehicleGoes()
{
    FirmwarePlugin plugin;
    // Steps of a minute: the wait ends within half the first one only if the removal ends it.
    constexpr int stepMsecs = 60000;
    plugin.setWaitStepMsecs(stepMsecs);
    auto vehicle = std::make_unique<FakeVehicle>();
    vehicle->currentMode = QStringLiteral("Manual");
    // The vehicle is deleted (as its removal does) in the middle of the wait.
    QTimer::singleShot(250, this, [&vehicle] { vehicle.reset(); });
    // Turns null when the fake's object is deleted, which proves that the vehicle went during the
    // wait and that the call did not return false for another reason.
    QPointer<QObject> guard(vehicle->object.get());
    const QDeadlineTimer halfAStep(stepMsecs / 2);
    QTest::ignoreMessage(QtWarningMsg, "Vehicle went away while waiting for flight mode \"Hold\"");
    // The timer destroys the fake while this call is still running. From then on the key and the
    // attached side both point to freed memory, so the wait may use neither of them on its way
    // out.
    QVERIFY(!plugin.setFlightModeAndWait(attached(plugin, *vehicle), QStringLiteral("Hold")));
    QVERIFY(!guard);
    // The removal comes after 250 ms and a full step lasts 60 s, so the limit of 30 s tells the
    // two apart even on a slow machine.
    QVERIFY2(!halfAStep.hasExpired(), "the wait ran on to the end of its step after the vehicle went");
}

QTEST_GUILESS_MAIN(tst_FirmwarePlugin)
#include "tst_FirmwarePlugin.moc"
