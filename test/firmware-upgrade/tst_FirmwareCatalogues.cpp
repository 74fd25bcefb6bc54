/*
 * Checks how the upgrade controller turns downloaded catalogues and a board id into firmware
 * addresses, version names and a list of choices. init() builds a new rig with its local server
 * for each run; a test then sets server responses and settings, and only after that makes the
 * controller, which begins downloading at once. _waitForCatalogues() runs the event loop until
 * both downloads are handled, and _reportBoard() stands in for the upgrade worker where a detected
 * board is needed. Warnings count as failures, so a test that provokes one has to announce it
 * beforehand.
 */
#include "ControllerTestRig.h"
#include "FirmwareFixtures.h"
#include "KVXFileDownload.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace FirmwareFixtures;
using Controller = FirmwareUpgradeController;

// The download address table, the PX4 release versions and the ArduPilot manifest with its choice
// list, from catalogues served over HTTPS on 127.0.0.1.
class tst_FirmwareCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void urlTable_data();
    void urlTable();
    void insecureServerNotUsed();
    void px4Releases_data();
    void px4Releases();
    void manifestChoices_data();
    void manifestChoices();
    void badManifests_data();
    void badManifests();

private:
    // Waits until both catalogue downloads have been handled.
    static bool _waitForCatalogues(Controller& controller);
    // Plays the worker's two reports, port found and board info read, so that the controller
    // builds its choice list with no hardware present.
    static void _reportBoard(Controller& controller, const QString& description, int boardId);

    // Holds the server the controller downloads from, so it has to stay alive for the whole test;
    // init() makes it and cleanup() drops it.
    std::unique_ptr<ControllerTestRig> _rig;
};

void tst_FirmwareCatalogues::initTestCase()
{
    FirmwareTest::initProcess(QStringLiteral("TalvenkoFirmwareCataloguesTest"));
    // Done once, before the first rig exists: the controller's HTTPS requests would otherwise
    // reject the local server's certificate.
    ControllerTestRig::trustTestCertificate();
}

void tst_FirmwareCatalogues::init()
{
    // The pattern matches any warning that has text. Qt drops such patterns when a test function
    // ends, which is why it is set here and not in initTestCase(). Messages announced with
    // ignoreMessage() are exempt.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _rig = std::make_unique<ControllerTestRig>();
}

// Runs after the test function has returned, so the controller, a local there, is released before
// the server it used.
void tst_FirmwareCatalogues::cleanup()
{
    _rig.reset();
}

// Relies on the downloads having been started by the time makeController() returns; with no
// download object present it would report success at once. Returns false after 10 seconds, so
// callers must check the result.
bool tst_FirmwareCatalogues::_waitForCatalogues(Controller& controller)
{
    // Each download object goes once its completion has been handled.
    return QTest::qWaitFor([&controller] { return controller.findChildren<KVXFileDownload*>().isEmpty(); }, 10000);
}

void tst_FirmwareCatalogues::_reportBoard(Controller& controller, const QString& description, int boardId)
{
    KVXSerialPortInfo::Description port;
    port.portName = QStringLiteral("/dev/ttyACM0");
    port.description = description;
    // The slots are looked up by name at run time, so renaming one or changing its parameter types
    // still compiles. The failed lookup then logs a warning, which fails the test. The controller
    // lives in this thread, so both calls run directly and their effects are complete on return.
    QMetaObject::invokeMethod(&controller, "_foundBoard", Q_ARG(bool, false),
        Q_ARG(KVXSerialPortInfo, KVXSerialPortInfo(port)), Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("CubePilot")));
    QMetaObject::invokeMethod(&controller, "_foundBoardInfo", Q_ARG(int, 5), Q_ARG(int, boardId), Q_ARG(int, 2097152));
}

// An empty column means that no address may be offered. Id 78 is claimed by both a radio and a PX4
// board, and the radio wins: its PX4 column stays empty. An unknown id gets nothing and is not an
// error.
void tst_FirmwareCatalogues::urlTable_data()
{
    QTest::addColumn<uint32_t>("boardId");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("px4Build");
    QTest::newRow("SiK HM-TRP, though also a PX4 id") << 78u << "/SiK/stable/radio~hm_trp.ihx"
                                                      << "";
    QTest::newRow("SiK HB1060") << 80u << "/SiK/stable/radio~hb1060.ihx"
                                << "";
    QTest::newRow("CAN GPS") << 79u << ""
                             << "holybro_can-gps-v1_default";
    QTest::newRow("fmu-v3") << 255u << ""
                            << "px4_fmu-v3_default";
    QTest::newRow("shared name") << 1058u << ""
                                 << "holybro_kakuteh7mini_default";
    QTest::newRow("unknown board") << 4242u << ""
                                   << "";
}

// Looks up addresses by stack, build type and vehicle. For board 255 the stable build is expected
// at the server's address followed by /Firmware/stable/px4_fmu-v3_default.px4, and beta and master
// differ only in the directory.
void tst_FirmwareCatalogues::urlTable()
{
    QFETCH(uint32_t, boardId);
    QFETCH(QString, radio);
    QFETCH(QString, px4Build);
    auto controller = _rig->makeController();
    QVERIFY(_waitForCatalogues(*controller));
    controller->buildFirmwareUrlTable(boardId);
    const QString server = _rig->server.url(QString());
    QCOMPARE(controller->firmwareUrl(
                 { Controller::SiKRadio, Controller::StableFirmware, Controller::DefaultVehicleFirmware }),
        radio.isEmpty() ? QString() : server + radio);
    const QStringList builds = { "stable", "beta", "master" };
    const QList<int> buildTypes
        = { Controller::StableFirmware, Controller::BetaFirmware, Controller::DeveloperFirmware };
    // The two lists run in parallel: the directory name at i belongs to the build type at i, so
    // "master" is the developer build.
    for (int i = 0; i < builds.size(); i++) {
        const QString expected = px4Build.isEmpty()
            ? QString()
            : QStringLiteral("%1/Firmware/%2/%3.px4").arg(server, builds.at(i), px4Build);
        QCOMPARE(controller->firmwareUrl(
                     { Controller::AutoPilotStackPX4, buildTypes.at(i), Controller::DefaultVehicleFirmware }),
            expected);
    }
    // A custom build has no address even for boards with PX4 builds.
    QCOMPARE(controller->firmwareUrl(
                 { Controller::AutoPilotStackPX4, Controller::CustomFirmware, Controller::DefaultVehicleFirmware }),
        QString());
}

// A plain http server must leave the table without a PX4 address, not merely log a warning.
void tst_FirmwareCatalogues::insecureServerNotUsed()
{
    // Written after init() has built the rig and before the controller exists, so the controller
    // sees this address from its start.
    SettingsManager::instance()->firmwareUpgradeSettings()->px4FirmwareServer()->setRawValue("http://127.0.0.1:1");
    // Besides letting the warning through, this makes the test fail if the warning is not logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Firmware server is not an https address"));
    auto controller = _rig->makeController();
    controller->buildFirmwareUrlTable(50);
    QCOMPARE(controller->firmwareUrl(
                 { Controller::AutoPilotStackPX4, Controller::StableFirmware, Controller::DefaultVehicleFirmware }),
        QString());
    QVERIFY(_waitForCatalogues(*controller));
}

// The first entry of each kind wins, in document order. In the first row v1.15.0-rc1 is the first
// pre-release and v1.14.3 the first release, so v1.15.0-beta and v1.14.2 after them are ignored.
// The last two rows differ in the stage that fails: valid JSON of the wrong shape, and text that
// is not JSON.
void tst_FirmwareCatalogues::px4Releases_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stable");
    QTest::addColumn<QString>("beta");
    QTest::addColumn<QString>("warning");
    QTest::newRow("pre-release first") << QByteArray(R"([{"name": "v1.15.0-rc1", "prerelease": true},
        {"name": "v1.14.3", "prerelease": false}, {"name": "v1.14.2"}, {"name": "v1.15.0-beta", "prerelease": true}])")
                                       << "v1.14.3"
                                       << "v1.15.0-rc1"
                                       << "";
    QTest::newRow("absent flag is a release") << QByteArray(R"([{"name": "v1.14.3"}])") << "v1.14.3"
                                              << ""
                                              << "";
    QTest::newRow("not an array") << QByteArray(R"({"name": "v1.14.3"})") << ""
                                  << ""
                                  << "px4 releases json document is not an array";
    QTest::newRow("garbage") << QByteArray("<html>rate limited</html>") << ""
                             << ""
                             << "Unable to open px4 releases json document";
}

void tst_FirmwareCatalogues::px4Releases()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, stable);
    QFETCH(QString, beta);
    QFETCH(QString, warning);
    // Has to be set before makeController(), which sends the request.
    _rig->server.setResponse("/repos/PX4/Firmware/releases", { 200, body, {} });
    // Announced only for rows that expect it, because a message that is announced but not logged
    // also fails the test.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    auto controller = _rig->makeController();
    QVERIFY(_waitForCatalogues(*controller));
    QCOMPARE(controller->px4StableVersion(), stable);
    QCOMPARE(controller->px4BetaVersion(), beta);
}

namespace {

// Makes one firmware element with the manifest's own key names. The version and USB id are the
// same in all entries, so choices differ only by brand or platform, and each expected name ends in
// "4.5.1".
QJsonObject manifestEntry(const QString& mavType, const QString& versionType, const QString& format,
    const QString& platform, int boardId, const QString& url, const QString& brand = QString(),
    const QStringList& bootloaderStrings = {})
{
    QJsonObject entry;
    entry["mav-type"] = mavType;
    entry["mav-firmware-version-type"] = versionType;
    entry["mav-firmware-version"] = "4.5.1";
    entry["format"] = format;
    entry["platform"] = platform;
    entry["board_id"] = boardId;
    entry["url"] = url;
    entry["brand_name"] = brand;
    entry["bootloader_str"] = QJsonArray::fromStringList(bootloaderStrings);
    entry["USBID"] = QJsonArray { "0x2DAE/0x1016" };
    return entry;
}

QByteArray manifest()
{
    const QString base = QStringLiteral("https://firmware.example/");
    QJsonArray firmware {
        manifestEntry(
            "Copter", "OFFICIAL", "apj", "CubeOrange", 140, base + "A.apj", "Hex Cube Orange", { "CubeOrange-BL" }),
        manifestEntry("Copter", "OFFICIAL", "apj", "CubeOrange-bdshot", 140, base + "B.apj", QString(),
            { "CubeOrange-bdshot-BL" }),
        manifestEntry("HELICOPTER", "OFFICIAL", "apj", "CubeOrange-heli", 140, base + "C.apj"),
        manifestEntry("Copter", "OFFICIAL", "apj", "CubeOrange-heli", 140, base + "D.apj"),
        manifestEntry("Copter", "OFFICIAL", "hex", "CubeOrange", 140, base + "E.hex"),
        manifestEntry("ANTENNA_TRACKER", "OFFICIAL", "apj", "CubeOrange", 140, base + "F.apj"),
        manifestEntry("Copter", "BETA", "apj", "CubeOrange", 140, base + "G.apj"),
        manifestEntry("Copter", "OFFICIAL", "apj", "fmuv2", 9, base + "H.apj"),
        manifestEntry("Copter", "OFFICIAL", "apj", "fmuv3", 9, base + "I.apj"),
        manifestEntry("Copter", "OFFICIAL", "px4", "CubeOrange", 140, base + "J.px4"),
        manifestEntry("Copter", "OFFICIAL", "apj", "CubeOrange", 140, "http://firmware.example/K.apj"),
        manifestEntry("Copter", "OFFICIAL", "apj", "CubeOrange", 140, "file:///etc/L.apj"),
        manifestEntry("Copter", "LATEST", "apj", "CubeOrange", 140, base + "M.apj"),
    };
    QJsonObject root;
    root["format-version"] = "1.0.0";
    root["firmware"] = firmware;
    return gzip(QJsonDocument(root).toJson());
}

} // namespace

// The names and urls columns are parallel, and bestIndex points into both. When several builds
// match and none can be preselected, a "Choose board type" line with an empty address comes first
// and is selected, which moves the real builds down by one. A single match gets no such line.
// Vehicle type 0 selects the Copter entries and 1 the helicopter entry; 2 finds none.
void tst_FirmwareCatalogues::manifestChoices_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("boardId");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("os"); // 0 ChibiOS, 1 NuttX
    QTest::addColumn<int>("buildType");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("urls"); // file names under the manifest's host
    QTest::addColumn<int>("bestIndex");

    // Entry A has a brand name, which is shown in place of its platform; the entries without one
    // show the platform.
    const QString hex = "Hex Cube Orange - 4.5.1";
    const QString bdshot = "CubeOrange-bdshot - 4.5.1";
    QTest::newRow("two matches") << "CubeOrange" << 140 << 0 << 0 << 0
                                 << QStringList { "Choose board type", hex, bdshot }
                                 << QStringList { "", "A.apj", "B.apj" } << 0;
    // The port's description equals the bootloader string of entry B, so B is preselected at index
    // 1 and the "Choose board type" line is left out.
    QTest::newRow("bootloader port preselects") << "CubeOrange-bdshot-BL" << 140 << 0 << 0 << 0
                                                << QStringList { hex, bdshot } << QStringList { "A.apj", "B.apj" } << 1;
    // A description that no entry lists falls back to matching by board id, with the same result
    // as the first row.
    QTest::newRow("-BL port no entry lists")
        << "Other-BL" << 140 << 0 << 0 << 0 << QStringList { "Choose board type", hex, bdshot }
        << QStringList { "", "A.apj", "B.apj" } << 0;
    QTest::newRow("helicopter") << "CubeOrange" << 140 << 1 << 0 << 0 << QStringList { "CubeOrange-heli - 4.5.1" }
                                << QStringList { "C.apj" } << 0;
    QTest::newRow("beta") << "CubeOrange" << 140 << 0 << 0 << 1 << QStringList { "CubeOrange - 4.5.1" }
                          << QStringList { "G.apj" } << 0;
    QTest::newRow("NuttX") << "CubeOrange" << 140 << 0 << 1 << 0 << QStringList { "CubeOrange - 4.5.1" }
                           << QStringList { "J.px4" } << 0;
    QTest::newRow("fmu-v2 board") << "fmu" << 9 << 0 << 0 << 0
                                  << QStringList { "Choose board type", "fmuv2 - 4.5.1", "fmuv3 - 4.5.1" }
                                  << QStringList { "", "H.apj", "I.apj" } << 0;
    QTest::newRow("fmu-v3 reads as fmu-v2 without its builds")
        << "fmu" << 255 << 0 << 0 << 0 << QStringList { "fmuv3 - 4.5.1" } << QStringList { "I.apj" } << 0;
    QTest::newRow("plane") << "CubeOrange" << 140 << 2 << 0 << 0 << QStringList {} << QStringList {} << 0;
}

void tst_FirmwareCatalogues::manifestChoices()
{
    QFETCH(QString, description);
    QFETCH(int, boardId);
    QFETCH(int, vehicleType);
    QFETCH(int, os);
    QFETCH(int, buildType);
    QFETCH(QStringList, names);
    QFETCH(QStringList, urls);
    QFETCH(int, bestIndex);
    FirmwareUpgradeSettings* settings = SettingsManager::instance()->firmwareUpgradeSettings();
    // The settings object is shared by the whole process, so each row writes both values and does
    // not depend on the row before it.
    settings->apmVehicleType()->setRawValue(vehicleType);
    settings->apmChibiOS()->setRawValue(os);
    _rig->server.setResponse("/manifest.json.gz", { 200, manifest(), {} });
    auto controller = _rig->makeController();
    // True as soon as the controller is made, before the event loop has run; it must turn false
    // once the download is handled.
    QVERIFY(controller->downloadingFirmwareList());
    QVERIFY(_waitForCatalogues(*controller));
    QVERIFY(!controller->downloadingFirmwareList());
    // Thirteen elements: a Copter build on a "-heli" platform, an unknown format, vehicle type or build
    // type and the addresses that are not https are dropped.
    QCOMPARE(controller->manifestEntries().size(), 7);
    // The text "0x2DAE/0x1016" is split at the slash into vendor and product id, both read as
    // hexadecimal.
    QCOMPARE(controller->manifestEntries().first().usbVendorIds, QList<int> { 0x2DAE });
    QCOMPARE(controller->manifestEntries().first().usbProductIds, QList<int> { 0x1016 });

    // Attached before the build type is chosen and the board reported, so a change caused by
    // either counts. The number of signals is left open; only their absence fails.
    QSignalSpy changed(controller.get(), &Controller::apmFirmwareNamesChanged);
    controller->setSelectedFirmwareBuildType(Controller::FirmwareBuildType_t(buildType));
    _reportBoard(*controller, description, boardId);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(controller->apmFirmwareNames(), names);
    QStringList expectedUrls;
    for (const QString& url : std::as_const(urls)) {
        expectedUrls.append(url.isEmpty() ? QString() : "https://firmware.example/" + url);
    }
    QCOMPARE(controller->apmFirmwareUrls(), expectedUrls);
    QCOMPARE(controller->apmFirmwareNamesBestIndex(), bestIndex);
}

// Each body gets one stage further than the one before: it fails to decompress, then decompresses
// but is not JSON, then is JSON whose "firmware" is a number and not an array.
void tst_FirmwareCatalogues::badManifests_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not gzip") << QByteArray("{\"firmware\": []}") << "Inflate of compressed manifest failed";
    QTest::newRow("not json") << gzip("<html>") << "Json file read failed";
    QTest::newRow("no firmware array") << gzip("{\"firmware\": 7}") << "ArduPilot manifest has no firmware array";
}

void tst_FirmwareCatalogues::badManifests()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    _rig->server.setResponse("/manifest.json.gz", { 200, body, {} });
    // A decompression failure logs two warnings, one from the inflate step and one from its
    // caller, and both must be announced. Matching is case-sensitive, so "inflate failed" does not
    // also take the caller's message, which begins with a capital.
    if (warning.startsWith("Inflate")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("inflate failed"));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    auto controller = _rig->makeController();
    QVERIFY(_waitForCatalogues(*controller));
    QVERIFY(controller->manifestEntries().isEmpty());
    // The manifest is not asked for again: the page stops saying that it is downloading.
    QVERIFY(!controller->downloadingFirmwareList());
    QVERIFY(controller->apmFirmwareListFailed());
    QVERIFY(controller->firmwareListsFailed());
    // A board found after the failure must simply get an empty list; with the good manifest the
    // same board has choices.
    _reportBoard(*controller, "CubeOrange", 140);
    QVERIFY(controller->apmFirmwareNames().isEmpty());
}

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application object when the target links Qt's GUI
// modules. The .moc include below it is needed for the Q_OBJECT class in this source file.
QTEST_MAIN(tst_FirmwareCatalogues)
#include "tst_FirmwareCatalogues.moc"
