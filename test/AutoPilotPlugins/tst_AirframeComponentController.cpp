// The PX4 airframe catalogue and the airframe page's controller: the loader on the built-in file and
// on files of our own beside the settings file, the current airframe found from SYS_AUTOSTART of a
// scripted vehicle over UDP, and the apply path (forced writes, the vehicle's confirmations, the
// reboot command, the dropped links) with its timeout.

#include "AirframeComponentController.h"
#include "AirframeType.h"
#include "PX4AirframeCatalogue.h"
#include "PX4AirframeLoader.h"
#include "SetupTestFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace {

// Command number that applyReboots expects in the command the vehicle receives after an apply.
constexpr int rebootShutdown = 246;

// The path depends on where QSettings keeps its file, so it is worked out anew on each call and
// not stored before initTestCase has run.
QString cachedFile()
{
    return QFileInfo(QSettings().fileName()).dir().filePath(QLatin1String(PX4AirframeLoader::cachedFileName));
}

// QVERIFY here returns from this helper alone: if the file can't be opened the test is marked as
// failed, but the calling test function still goes on. The QFile destructor closes and flushes the
// file, so the whole body is on disk before the loader is called.
void writeCachedFile(const QByteArray& body)
{
    QFile file(cachedFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

// Both arguments go in unescaped, which lets callers build broken files too: a version of "one" or
// a stray element after the groups ends up in the document as given.
QByteArray airframes(const QByteArray& version, const QByteArray& groups)
{
    return "<?xml version=\"1.0\"?>\n<airframes><version>" + version + "</version>" + groups + "</airframes>\n";
}

} // namespace

// The loader and the catalogue are used through static calls, so their state outlives a single
// test function. The fixture therefore resets the loader and removes the cached file around each
// test, and each data row gets the same fresh start.
class tst_AirframeComponentController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void builtInCatalogue();
    void badFiles_data();
    void badFiles();
    void cachedFileWins();
    void currentAirframe_data();
    void currentAirframe();
    void duplicateIds();
    void multipleVehiclesRefused();
    void applyReboots();
    void unconfirmedApplyTimesOut();

private:
    // Gives a null pointer on failure, so callers wrap it in QVERIFY. The TestVehicle belongs to
    // the caller.
    Vehicle* _connect(TestVehicle& testVehicle, int autostart);

    std::unique_ptr<SetupTestBackend> _backend;
    // Declared after the backend, so it is also destroyed before it if cleanup has not run.
    std::unique_ptr<VehicleTest::Links> _links;
};

void tst_AirframeComponentController::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAirframeComponentControllerTest"));
}

void tst_AirframeComponentController::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    // A run that was broken off may have left a cached file, which would win over the built-in one
    // in the next test.
    QFile::remove(cachedFile());
    PX4AirframeLoader::resetForTesting();
}

void tst_AirframeComponentController::cleanup()
{
    // The links go first, while the backend they were used with still exists.
    _links.reset();
    _backend.reset();
    QFile::remove(cachedFile());
}

Vehicle* tst_AirframeComponentController::_connect(TestVehicle& testVehicle, int autostart)
{
    // Both values must be in the scripted vehicle before it connects, as the connection is made
    // together with its parameters. SYS_AUTOCONFIG starts at 0, so the 1 that applyReboots looks
    // for differs from the starting value.
    testVehicle.parameters().setInt(QStringLiteral("SYS_AUTOSTART"), autostart);
    testVehicle.parameters().setInt(QStringLiteral("SYS_AUTOCONFIG"), 0);
    return SetupTest::connectWithParameters(testVehicle, *_links);
}

void tst_AirframeComponentController::builtInCatalogue()
{
    // init has removed the cached file, so the built-in resource is what remains.
    QCOMPARE(PX4AirframeLoader::airframeMetaDataFile(), QLatin1String(PX4AirframeLoader::builtInResource));
    PX4AirframeLoader::loadAirframes();
    QVERIFY(PX4AirframeLoader::loaded());
    const QMap<QString, PX4AirframeCatalogue::AirframeType>& types = PX4AirframeCatalogue::types();
    int airframes = 0;
    for (const PX4AirframeCatalogue::AirframeType& type : types) {
        airframes += type.airframes.size();
        // Every type of the built-in file has its picture.
        QVERIFY2(QFile::exists(type.imageResource.mid(3)), qPrintable(type.imageResource));
    }
    QCOMPARE(airframes, 54);
    // The three "Simulation" groups of the file are one type, in file order, with the first picture.
    const PX4AirframeCatalogue::AirframeType simulation = types.value(QStringLiteral("Simulation"));
    QCOMPARE(simulation.airframes.size(), 9);
    QCOMPARE(simulation.airframes.first().name, QStringLiteral("HIL Quadcopter X"));
    QCOMPARE(simulation.airframes.last().name, QStringLiteral("Gazebo Octo Coax"));
    QCOMPARE(simulation.imageResource, QStringLiteral("qrc:/qmlimages/Airframe/AirframeSimulation.svg"));
    // Loaded once.
    PX4AirframeLoader::loadAirframes();
    // Looked up again because the value taken above is a copy that a second load could not change.
    // Had the groups been appended twice, the size would be 18.
    QCOMPARE(PX4AirframeCatalogue::types().value(QStringLiteral("Simulation")).airframes.size(), 9);
}

void tst_AirframeComponentController::badFiles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");

    // A valid group, so that the rows using it fail for the one thing they break and not for the
    // group itself.
    const QByteArray group
        = "<airframe_group name=\"Quad\" image=\"QuadRotorX\"><airframe name=\"A\" id=\"1\"/></airframe_group>";
    QTest::newRow("version 0") << airframes("0", group) << QStringLiteral("Unsupported airframe metadata version 0");
    QTest::newRow("version not a number") << airframes("one", group) << QStringLiteral("Badly formed XML");
    QTest::newRow("group without image") << airframes(
        "1", "<airframe_group name=\"Quad\"><airframe name=\"A\" id=\"1\"/></airframe_group>")
                                         << QStringLiteral("Badly formed XML");
    // The fault comes after a complete group, so the parser has already met a good airframe when
    // it fails. The catalogue must still end up empty.
    QTest::newRow("airframe outside a group")
        << airframes("1", group + "<airframe name=\"B\" id=\"2\"/>") << QStringLiteral("Badly formed XML");
    QTest::newRow("unknown element") << airframes("1", group + "<extra/>") << QStringLiteral("Badly formed XML");
    // The header and version take 53 bytes and the opening group tag 47, so 120 bytes end 20 bytes
    // into the airframe element, just after the "i" of its id attribute.
    QTest::newRow("cut off") << airframes("1", group).left(120) << QStringLiteral("Badly formed XML");
    // The length is given because the text starts with a zero byte: without it QByteArray would
    // stop there and the body would be empty.
    QTest::newRow("not XML") << QByteArray("\x00\x01 binary", 9) << QStringLiteral("Badly formed XML");
}

void tst_AirframeComponentController::badFiles()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);

    writeCachedFile(body);
    // Must come before the load. The test also fails if the warning never arrives. The text is
    // escaped to match literally, and may be just a part of the logged message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    PX4AirframeLoader::loadAirframes();
    // Nothing of the file is offered, and the loader may try again.
    QVERIFY(PX4AirframeCatalogue::isEmpty());
    QVERIFY(!PX4AirframeLoader::loaded());
    // There is no resetForTesting here: the second load works because a failed one leaves loaded()
    // false, and with the cached file gone the loader falls back to the built-in file.
    QFile::remove(cachedFile());
    PX4AirframeLoader::loadAirframes();
    QVERIFY(PX4AirframeLoader::loaded());
    QVERIFY(!PX4AirframeCatalogue::isEmpty());
}

void tst_AirframeComponentController::cachedFileWins()
{
    // Oddities that are tolerated, unlike the rows of badFiles: an unknown element inside an
    // airframe, an id that is not a number, a picture that does not exist, and an image attribute
    // that is present but empty.
    writeCachedFile(airframes("1",
        "<airframe_group name=\"Quad\" image=\"QuadRotorX\"><airframe name=\"A\" "
        "id=\"7\"><output>x</output></airframe></airframe_group>"
        "<airframe_group name=\"Odd\" image=\"NoSuchPicture\"><airframe name=\"B\" id=\"x\"/></airframe_group>"
        "<airframe_group name=\"Blank\" image=\"\"><airframe name=\"C\" id=\"9\"/></airframe_group>"));
    PX4AirframeLoader::loadAirframes();
    QVERIFY(PX4AirframeLoader::loaded());
    const QMap<QString, PX4AirframeCatalogue::AirframeType>& types = PX4AirframeCatalogue::types();
    // The map sorts by name, so the order differs from the file's Quad, Odd, Blank.
    QCOMPARE(types.keys(), QStringList({ "Blank", "Odd", "Quad" }));
    QCOMPARE(
        types.value(QStringLiteral("Quad")).imageResource, QStringLiteral("qrc:/qmlimages/Airframe/QuadRotorX.svg"));
    const QString unknown = QStringLiteral("qrc:/qmlimages/Airframe/AirframeUnknown.svg");
    QCOMPARE(types.value(QStringLiteral("Odd")).imageResource, unknown);
    QCOMPARE(types.value(QStringLiteral("Blank")).imageResource, unknown);
    // The id "x" can't be read as a number and becomes 0, the same value as an airframe that is
    // not set.
    QCOMPARE(types.value(QStringLiteral("Odd")).airframes.first().autostartId, 0);
}

void tst_AirframeComponentController::currentAirframe_data()
{
    QTest::addColumn<int>("autostart");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("custom");

    // The index counts from 0 within the type, so 2 is the third airframe of "Quadrotor x".
    QTest::newRow("known") << 4019 << QStringLiteral("Quadrotor x") << QStringLiteral("X500 v2") << 2 << false;
    QTest::newRow("not set") << 0 << QString() << QString() << 0 << false;
    // An id that is not 0 and not in the catalogue turns on the custom panel, whereas 0 leaves it
    // off. In both cases the names stay empty and the index is 0.
    QTest::newRow("custom") << 123456 << QString() << QString() << 0 << true;
}

void tst_AirframeComponentController::currentAirframe()
{
    QFETCH(int, autostart);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, custom);

    PX4AirframeLoader::loadAirframes();
    TestVehicle testVehicle;
    QVERIFY(_connect(testVehicle, autostart));
    AirframeComponentController controller;
    QCOMPARE(controller.autostartId(), autostart);
    QCOMPARE(controller.currentAirframeType(), type);
    QCOMPARE(controller.currentVehicleName(), name);
    QCOMPARE(controller.currentVehicleIndex(), index);
    QCOMPARE(controller.showCustomConfigPanel(), custom);
    QCOMPARE(controller.airframeTypes().size(), PX4AirframeCatalogue::types().size());
    // The list holds its entries as QObject pointers in variants, hence the cast. Its first entry
    // matches the first key of the sorted map.
    auto* const first = qobject_cast<AirframeType*>(controller.airframeTypes().first().value<QObject*>());
    QCOMPARE(first->name(), PX4AirframeCatalogue::types().firstKey());
}

void tst_AirframeComponentController::duplicateIds()
{
    // Id 5 is at index 0 of type A and at index 1 of type B. The later match wins, giving B,
    // "Second" and 1. "Other" is there to push the index to 1, which can't be mistaken for the
    // default of 0.
    writeCachedFile(airframes("1",
        "<airframe_group name=\"A\" image=\"Plane\"><airframe name=\"First\" id=\"5\"/></airframe_group>"
        "<airframe_group name=\"B\" image=\"Plane\"><airframe name=\"Other\" id=\"6\"/><airframe name=\"Second\" "
        "id=\"5\"/></airframe_group>"));
    PX4AirframeLoader::loadAirframes();
    TestVehicle testVehicle;
    QVERIFY(_connect(testVehicle, 5));
    // Registered before the controller is made, since the warning comes from its constructor. A
    // plain string has to match the whole message.
    QTest::ignoreMessage(
        QtWarningMsg, "AirframeComponentController::AirframeComponentController duplicate ids found: 5");
    AirframeComponentController controller;
    QCOMPARE(controller.currentAirframeType(), QStringLiteral("B"));
    QCOMPARE(controller.currentVehicleName(), QStringLiteral("Second"));
    QCOMPARE(controller.currentVehicleIndex(), 1);
}

void tst_AirframeComponentController::multipleVehiclesRefused()
{
    PX4AirframeLoader::loadAirframes();
    TestVehicle first;
    QVERIFY(_connect(first, 4001));
    TestVehicle second;
    // Needs a system id of its own to count as a second vehicle beside the first.
    second.setSystemId(2);
    QVERIFY(VehicleTest::linkVehicle(second, *_links));
    AirframeComponentController controller;
    // Drops what arrived while connecting, so that the check at the end sees just the writes that
    // changeAutostart might cause.
    first.clearReceived();
    controller.setAutostartId(4019);
    controller.changeAutostart();
    QCOMPARE(_backend->messages.last(),
        QStringLiteral("You cannot change airframe configuration while connected to multiple vehicles."));
    // A refusal must leave no wait cursor behind, as no confirmation or timeout would follow to
    // take it away.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(SetupTest::paramSets(first).isEmpty());
}

void tst_AirframeComponentController::applyReboots()
{
    PX4AirframeLoader::loadAirframes();
    TestVehicle testVehicle;
    Vehicle* const vehicle = _connect(testVehicle, 4019);
    QVERIFY(vehicle);
    AirframeComponentController controller;
    QSignalSpy removed(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleRemoved);
    // The airframe that is already set is written again all the same.
    controller.changeAutostart();
    QVERIFY(QGuiApplication::overrideCursor());
    // The writes travel over the link, so they are polled for. SYS_AUTOSTART is expected first,
    // then SYS_AUTOCONFIG with 1.
    QTRY_COMPARE(SetupTest::paramSets(testVehicle).size(), 2);
    const QList<SetupTest::ParamSet> sets = SetupTest::paramSets(testVehicle);
    QCOMPARE(sets[0].name, QStringLiteral("SYS_AUTOSTART"));
    QCOMPARE(int(sets[0].bits), 4019);
    QCOMPARE(sets[1].name, QStringLiteral("SYS_AUTOCONFIG"));
    QCOMPARE(int(sets[1].bits), 1);

    // Both echoed, then 800 ms, then the reboot of the autopilot.
    QElapsedTimer sinceWrites;
    sinceWrites.start();
    QTRY_COMPARE_WITH_TIMEOUT(SetupTest::commandLongs(testVehicle).size(), 1, 5000);
    // The clock starts when the polling notices the writes, which may be a little after the
    // vehicle echoed them. The measured time can thus fall short of the real delay, and 50 ms are
    // allowed for it: 750 ms is enough for a delay of 800.
    QVERIFY(sinceWrites.elapsed() >= AirframeComponentController::rebootDelayMsecs - 50);
    const mavlink_command_long_t reboot = SetupTest::commandLongs(testVehicle).first();
    QCOMPARE(int(reboot.command), rebootShutdown);
    // In this MAVLink command a first parameter of 1 asks the autopilot to reboot, and component 1
    // is the autopilot itself.
    QCOMPARE(reboot.param1, 1.0f);
    QCOMPARE(int(reboot.target_component), 1);
    // Then the links go and the operator reconnects to the restarted vehicle.
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 5000);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_AirframeComponentController::unconfirmedApplyTimesOut()
{
    PX4AirframeLoader::loadAirframes();
    TestVehicle testVehicle;
    QVERIFY(_connect(testVehicle, 4001));
    // Set after connecting, so the parameters were loaded normally and just the writes of the
    // apply go unanswered.
    testVehicle.parameters().setWritesIgnored(true);
    AirframeComponentController controller;
    // Well below the 5 seconds that QTRY_VERIFY waits by default, so the timeout falls inside the
    // polling below.
    controller.setConfirmationTimeoutMsecs(300);
    controller.setAutostartId(5001);
    controller.changeAutostart();
    QVERIFY(QGuiApplication::overrideCursor());
    // The cursor going away marks the end of the apply, after which the message can be read.
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(_backend->messages.last().startsWith(QStringLiteral("The vehicle did not confirm the new airframe.")));
    // No reboot, and the links stay.
    QTest::qWait(0);
    QVERIFY(SetupTest::commandLongs(testVehicle).isEmpty());
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included at its end.
QTEST_MAIN(tst_AirframeComponentController)
#include "tst_AirframeComponentController.moc"
