/*
 * Boots the application's set-up in test mode and checks the object that QML sees under the name
 * Korvane. Every test function and data row gets its own argument holder, application and engine.
 * evaluate() compiles a tiny QML object around an expression and hands back the value, and
 * singleton() uses it to reach the C++ object for direct calls and signal spies. Settings are
 * shared through QSettings, so several tests depend on keys that nothing has stored before them.
 * main() has a second role: with a special argument the same binary prints the map position of a
 * first run, which one test reads from a child process.
 */
#include "KVXApplication.h"
#include "KVXPositionManager.h"
#include "KVXTestApp.h"
#include "KorvaneQmlGlobal.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <memory>

// The "Korvane" singleton as QML gets it: from a real engine after the application's set-up.
class tst_KorvaneQmlGlobal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valuesSeenFromQml();
    void supportFlags();
    void firstRunFlightMapPosition();
    void positionKeepsNoAltitude();
    void burstWrittenOnceAfterFirstChange();
    void storedPositionLoaded();
    void altitudeModeTexts_data();
    void altitudeModeTexts();
    void mixedModeExtraUnitsWarns();
    void linesIntersect_data();
    void linesIntersect();
    void systemIdAlwaysSignals();
    void globalSettings();
    void loggingCategoriesListed_data();
    void loggingCategoriesListed();

private:
    KorvaneQmlGlobal* singleton();
    QVariant evaluate(const QByteArray& expression);

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
};

// Runs once, ahead of the first init(). The redirections have to be in place before an application
// is built, because its set-up already builds the settings.
void tst_KorvaneQmlGlobal::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    // From here on QStandardPaths answers with test locations instead of the user's own
    // directories.
    QStandardPaths::setTestModeEnabled(true);
}

// QtTest calls this before each test function and again before each data row, so
// altitudeModeTexts() alone goes through six applications.
void tst_KorvaneQmlGlobal::init()
{
    failOnUnexpectedWarnings();
    // Must outlive _app: Qt's application classes keep referring to the argc and argv they were
    // given.
    _args = std::make_unique<TestArguments>();
    // Test mode: the set-up registers every type and builds the settings, but boots nothing.
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    // Has to come before any QML is compiled, since the "import Korvane" in evaluate() resolves
    // against the types registered here.
    _app->setUp();
    _engine = std::make_unique<QQmlEngine>();
}

// Tears down in the reverse order of init(). The engine goes while the application still exists,
// and the argument storage goes last because the application refers to it. QtTest also runs this
// after a failed test.
void tst_KorvaneQmlGlobal::cleanup()
{
    _engine.reset();
    _app.reset();
    _args.reset();
}

// Evaluates the bare name, which yields the object as a QObject pointer, and casts it. The result
// is null if the QML does not compile or the object has another class. Do not keep the pointer
// past the test, as cleanup() destroys the engine it came from.
KorvaneQmlGlobal* tst_KorvaneQmlGlobal::singleton()
{
    return qobject_cast<KorvaneQmlGlobal*>(evaluate("Korvane").value<QObject*>());
}

// Turns the expression into the binding of a var property, so creating the object evaluates it.
// "Korvane.appName" becomes "QtObject { property var result: Korvane.appName }". The wrapper
// object is destroyed on return and just the value leaves, so an object found this way is not
// owned by the caller.
QVariant tst_KorvaneQmlGlobal::evaluate(const QByteArray& expression)
{
    QQmlComponent component(_engine.get());
    component.setData("import QtQml\nimport Korvane\nQtObject { property var result: " + expression + " }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() gives null when the text does not compile, and the caller then gets an invalid
    // QVariant. An expression that throws at run time still produces an object, with result left
    // undefined.
    if (!object) {
        qWarning() << component.errorString();
        return QVariant();
    }
    return object->property("result");
}

// Reads through QML rather than C++ getters, so each comparison covers the registration, the
// property name and the type conversion along with the value.
void tst_KorvaneQmlGlobal::valuesSeenFromQml()
{
    QCOMPARE(evaluate("Korvane.appName").toString(), QStringLiteral("Talvenko version 4.3.0"));
    QCOMPARE(evaluate("Korvane.flightMapInitialZoom").toDouble(), 17.0);
    QCOMPARE(evaluate("Korvane.parameterFileExtension").toString(), QStringLiteral("params"));
    QCOMPARE(evaluate("Korvane.missionFileExtension").toString(), QStringLiteral("mission"));
    QCOMPARE(evaluate("Korvane.telemetryFileExtension").toString(), QStringLiteral("tlog"));
    // Siblings with a larger z are drawn on top. From the top the expected order is 1000, then
    // widgets at 100, map items and waypoint indicators sharing 50, vehicles at 49, trajectory
    // lines at 48 and waypoint lines at 47.
    QCOMPARE(evaluate("Korvane.zOrderTopMost").toDouble(), 1000.0);
    QCOMPARE(evaluate("Korvane.zOrderWidgets").toDouble(), 100.0);
    QCOMPARE(evaluate("Korvane.zOrderMapItems").toDouble(), 50.0);
    QCOMPARE(evaluate("Korvane.zOrderVehicles").toDouble(), 49.0);
    QCOMPARE(evaluate("Korvane.zOrderWaypointIndicators").toDouble(), 50.0);
    QCOMPARE(evaluate("Korvane.zOrderTrajectoryLines").toDouble(), 48.0);
    QCOMPARE(evaluate("Korvane.zOrderWaypointLines").toDouble(), 47.0);
    QCOMPARE(evaluate("Korvane.airlinkSupported").toBool(), false);
    QCOMPARE(evaluate("Korvane.hasAPMSupport").toBool(), true);
    QCOMPARE(evaluate("Korvane.hasMAVLinkInspector").toBool(), true);
    QCOMPARE(evaluate("Korvane.utmspSupported").toBool(), false);
    QCOMPARE(evaluate("Korvane.elevationProviderName").toString(), QStringLiteral("Copernicus"));
    QCOMPARE(evaluate("Korvane.elevationProviderNotice").toString(), QStringLiteral("Copernicus"));
    // Enum values are read by name through the singleton. The numbers are the same ones
    // altitudeModeTexts_data() passes as plain ints, so a renumbering has to be made in both
    // places.
    QCOMPARE(evaluate("Korvane.AltitudeModeNone").toInt(), 5);
    QCOMPARE(evaluate("Korvane.AltitudeModeTerrainFrame").toInt(), 4);
    // The version is checked at its two ends, leaving the middle free: it starts with the
    // application version and, in the next line, ends with the word size of a 64-bit build.
    QVERIFY(evaluate("Korvane.kvxVersion").toString().startsWith(QCoreApplication::applicationVersion()));
    QVERIFY(evaluate("Korvane.kvxVersion").toString().endsWith(QStringLiteral(" 64 bit")));
    for (const char* manager : { "Korvane.linkManager", "Korvane.multiVehicleManager", "Korvane.mapEngineManager",
             "Korvane.videoManager", "Korvane.settingsManager", "Korvane.adsbVehicleManager", "Korvane.corePlugin",
             "Korvane.missionCommandTree", "Korvane.globalPalette", "Korvane.unitsConversion" }) {
        // A null manager converts to a null pointer and fails here, and the expression is the
        // failure message, so the log tells which one was missing.
        QVERIFY2(evaluate(manager).value<QObject*>(), manager);
    }
    // The station's own position reaches the views through the typed manager.
    QCOMPARE(
        evaluate("Korvane.kvxPositionManger").value<QObject*>(), static_cast<QObject*>(KVXPositionManager::instance()));
    // Expects that no position has arrived yet: a QGeoCoordinate without a latitude and longitude
    // reports itself as invalid.
    QCOMPARE(evaluate("Korvane.kvxPositionManger.gcsPosition.isValid").toBool(), false);
    // QCOMPARE allows doubles a small relative difference, so rounding in the conversion does not
    // matter.
    QCOMPARE(evaluate("Korvane.unitsConversion.degreesToRadians(180)").toDouble(), M_PI);
    QCOMPARE(
        evaluate("Korvane.unitsConversion.appSettingsHorizontalDistanceUnitsString").toString(), QStringLiteral("m"));
}

void tst_KorvaneQmlGlobal::supportFlags()
{
    // ArduPilot and PX4 are both known: neither single firmware nor single vehicle.
    QCOMPARE(evaluate("Korvane.singleFirmwareSupport").toBool(), false);
    QCOMPARE(evaluate("Korvane.singleVehicleSupport").toBool(), false);
    QCOMPARE(evaluate("Korvane.px4ProFirmwareSupported").toBool(), true);
    // Compared as a number, and a QVariant holding true converts to 1 as well.
    QCOMPARE(evaluate("Korvane.apmFirmwareSupported").toInt(), 1);
}

namespace {

// The flight-map position is process-wide, so a first run is looked at in a process of its own.
const char* const printFirstRunArgument = "--print-first-run-position";

// The child-process side of firstRunFlightMapPosition(). It repeats the work of initTestCase() and
// init() with local objects and prints one line of latitude, longitude and zoom separated by
// commas.
int printFirstRunPosition(int argc, char* argv[])
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    KVXApplication app(argc, argv, true);
    app.setUp();
    // Locals are destroyed in reverse order, so the created object and the component go before the
    // engine, and the engine before the application, as cleanup() arranges by hand.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Korvane\nQtObject { property string result: "
                      "Korvane.flightMapPosition.latitude + ',' + Korvane.flightMapPosition.longitude + ',' "
                      "+ Korvane.flightMapZoom }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    // The exit code stays 0 even when the QML does not compile. The word "failed" is then what
    // makes the parent's text comparison fail.
    printf("%s\n", object ? qPrintable(object->property("result").toString()) : "failed");
    return 0;
}

} // namespace

// Starts this same executable with the argument that main() looks for, then compares what it
// printed. The expected line stands for latitude 0, longitude 0 and zoom 2.
void tst_KorvaneQmlGlobal::firstRunFlightMapPosition()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(printFirstRunArgument) });
    // False if the child could not be started or is still running after 30 seconds, so a hanging
    // set-up ends as a test failure.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // JavaScript writes whole numbers without a decimal point, so the doubles 0.0, 0.0 and 2.0
    // arrive as "0,0,2". trimmed() drops the newline that printf added.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("0,0,2"));
}

// The setter drops the altitude and signals real changes. The first count of 1 relies on the
// process-wide position not being 47.5, 8.25 already.
void tst_KorvaneQmlGlobal::positionKeepsNoAltitude()
{
    KorvaneQmlGlobal* global = singleton();
    QSignalSpy spy(global, &KorvaneQmlGlobal::flightMapPositionChanged);
    global->setFlightMapPosition(QGeoCoordinate(47.5, 8.25, 400));
    QCOMPARE(spy.count(), 1);
    // QGeoCoordinate compares altitudes too and treats two unset ones as equal, so this would fail
    // if the 400 had been kept.
    QCOMPARE(global->flightMapPosition(), QGeoCoordinate(47.5, 8.25));
    QVERIFY(std::isnan(global->flightMapPosition().altitude()));
    // Same latitude and longitude as the stored position, so the count has to stay at 1.
    global->setFlightMapPosition(QGeoCoordinate(47.5, 8.25));
    QCOMPARE(spy.count(), 1);
}

// Follows one burst of changes to its delayed write: zoom 3 and 4 at 0 ms, zoom 5 and a position
// at 600 ms, and a single write at about 1000 ms holding the last values. The zoom key must be
// absent at the start, so no earlier test in the process may have let such a write happen.
void tst_KorvaneQmlGlobal::burstWrittenOnceAfterFirstChange()
{
    KorvaneQmlGlobal* global = singleton();
    const QString zoomKey = QStringLiteral("FlightMapPosition/FlightMapZoom");
    QElapsedTimer elapsed;
    // Started before the first change, so the measured time covers the whole delay.
    elapsed.start();
    global->setFlightMapZoom(3);
    global->setFlightMapZoom(4);
    // A change 600 ms into the burst does not put the write off.
    QTimer::singleShot(600, global, [global] {
        // These are the values expected in the settings below; zoom 3 and 4 are replaced before
        // anything is written.
        global->setFlightMapZoom(5);
        global->setFlightMapPosition(QGeoCoordinate(10, 20));
    });
    // No event loop has run since the setters were called, so a key found here would mean they
    // write at once.
    QVERIFY(!QSettings().contains(zoomKey));
    // Polls while processing events, which is what lets both the 600 ms call and the delayed write
    // run. Each poll opens a new QSettings, and QSettings objects for the same file in one process
    // see each other's changes immediately.
    QTRY_VERIFY_WITH_TIMEOUT(QSettings().contains(zoomKey), 3000);
    // Written once, about 1000 ms after the first change: a timer restarted by the later change
    // would have written at 1600 ms at the earliest.
    QVERIFY2(elapsed.elapsed() >= 950 && elapsed.elapsed() < 1600, qPrintable(QString::number(elapsed.elapsed())));
    QSettings settings;
    QCOMPARE(settings.value(zoomKey).toDouble(), 5.0);
    QCOMPARE(settings.value(QStringLiteral("FlightMapPosition/Latitude")).toDouble(), 10.0);
    QCOMPARE(settings.value(QStringLiteral("FlightMapPosition/Longitude")).toDouble(), 20.0);
}

// Builds the object directly instead of asking the engine for it, so that its construction comes
// after the values are in the settings.
void tst_KorvaneQmlGlobal::storedPositionLoaded()
{
    {
        // The inner scope ends the writer's life before the object under test is constructed.
        QSettings settings;
        settings.setValue(QStringLiteral("FlightMapPosition/Latitude"), -33.5);
        settings.setValue(QStringLiteral("FlightMapPosition/Longitude"), 151.25);
        settings.setValue(QStringLiteral("FlightMapPosition/FlightMapZoom"), 12.0);
    }
    KorvaneQmlGlobal global;
    QCOMPARE(global.flightMapPosition(), QGeoCoordinate(-33.5, 151.25));
    QCOMPARE(global.flightMapZoom(), 12.0);
}

// The column is a plain int so that 17, which is none of the listed modes, can be passed as well.
// The mixed mode has no row because asking for its extra units logs a warning;
// mixedModeExtraUnitsWarns() covers it.
void tst_KorvaneQmlGlobal::altitudeModeTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shortDescription");
    QTest::addColumn<QString>("extraUnits");
    QTest::newRow("relative") << 1 << "Relative To Launch"
                              << "";
    QTest::newRow("absolute") << 2 << "AMSL"
                              << "(AMSL)";
    QTest::newRow("calc above terrain") << 3 << "Calc Above Terrain"
                                        << "(CalcT)";
    QTest::newRow("terrain frame") << 4 << "Terrain Frame"
                                   << "(TerrF)";
    QTest::newRow("none") << 5 << ""
                          << "";
    QTest::newRow("unknown") << 17 << ""
                             << "";
}

// Runs once per row and checks both texts of a mode against the same singleton.
void tst_KorvaneQmlGlobal::altitudeModeTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, shortDescription);
    QFETCH(QString, extraUnits);
    KorvaneQmlGlobal* global = singleton();
    QCOMPARE(global->altitudeModeShortDescription(mode), shortDescription);
    QCOMPARE(global->altitudeModeExtraUnits(mode), extraUnits);
}

void tst_KorvaneQmlGlobal::mixedModeExtraUnitsWarns()
{
    QCOMPARE(
        singleton()->altitudeModeShortDescription(KorvaneQmlGlobal::AltitudeModeMixed), QStringLiteral("Mixed Modes"));
    // Has to be registered before the call that logs. The text must match exactly, and QtTest also
    // fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg,
        "Internal Error: KorvaneQmlGlobal::altitudeModeExtraUnits called with altMode == AltitudeModeMixed");
    // Called through QML, so this also covers that the method can be invoked there and that the
    // enum name resolves.
    QCOMPARE(evaluate("Korvane.altitudeModeExtraUnits(Korvane.AltitudeModeMixed)").toString(), QString());
}

// Segments count as intersecting when they cross in the interior of both; sharing an end point
// gives false. In the first row both diagonals pass through (1, 1), halfway along each.
void tst_KorvaneQmlGlobal::linesIntersect_data()
{
    QTest::addColumn<QPointF>("a1");
    QTest::addColumn<QPointF>("a2");
    QTest::addColumn<QPointF>("b1");
    QTest::addColumn<QPointF>("b2");
    QTest::addColumn<bool>("intersect");
    QTest::newRow("crossing interiors") << QPointF(0, 0) << QPointF(2, 2) << QPointF(0, 2) << QPointF(2, 0) << true;
    QTest::newRow("touching end of line 1")
        << QPointF(0, 0) << QPointF(1, 1) << QPointF(1, 1) << QPointF(2, 0) << false;
    QTest::newRow("touching start of line 1")
        << QPointF(0, 0) << QPointF(1, 1) << QPointF(-1, 1) << QPointF(1, -1) << false;
    QTest::newRow("parallel") << QPointF(0, 0) << QPointF(2, 0) << QPointF(0, 1) << QPointF(2, 1) << false;
    QTest::newRow("crossing beyond line 2")
        << QPointF(0, 0) << QPointF(2, 2) << QPointF(3, 0) << QPointF(2, 1) << false;
}

void tst_KorvaneQmlGlobal::linesIntersect()
{
    QFETCH(QPointF, a1);
    QFETCH(QPointF, a2);
    QFETCH(QPointF, b1);
    QFETCH(QPointF, b2);
    QFETCH(bool, intersect);
    QCOMPARE(singleton()->linesIntersect(a1, a2, b1, b2), intersect);
}

// Unlike the map position setter, these setters signal even when the value stays the same. The spy
// therefore counts 1 after writing the current ID back and 2 after the change to 200.
void tst_KorvaneQmlGlobal::systemIdAlwaysSignals()
{
    KorvaneQmlGlobal* global = singleton();
    QSignalSpy spy(global, &KorvaneQmlGlobal::mavlinkSystemIDChanged);
    const int id = global->mavlinkSystemID();
    // The default, so this expects that no other ID has been stored.
    QCOMPARE(id, 255);
    global->setMavlinkSystemID(id);
    QCOMPARE(spy.count(), 1);
    global->setMavlinkSystemID(200);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(global->mavlinkSystemID(), 200);

    // The same rule for the version check flag: writing back its current value still gives one
    // signal.
    QSignalSpy versionSpy(global, &KorvaneQmlGlobal::isVersionCheckEnabledChanged);
    global->setIsVersionCheckEnabled(global->isVersionCheckEnabled());
    QCOMPARE(versionSpy.count(), 1);
}

// A key that is not stored returns the caller's default, and a stored one wins over it. The saved
// values are found under the "KVXQml/" group.
void tst_KorvaneQmlGlobal::globalSettings()
{
    KorvaneQmlGlobal* global = singleton();
    QCOMPARE(global->loadBoolGlobalSetting(QStringLiteral("x"), true), true);
    QCOMPARE(global->loadGlobalSetting(QStringLiteral("y"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    global->saveGlobalSetting(QStringLiteral("y"), QStringLiteral("stored"));
    global->saveBoolGlobalSetting(QStringLiteral("x"), false);
    QCOMPARE(QSettings().value(QStringLiteral("KVXQml/y")).toString(), QStringLiteral("stored"));
    // The default passed is still true, so the false has to come from the settings.
    QCOMPARE(global->loadBoolGlobalSetting(QStringLiteral("x"), true), false);

    // The request is a key whose presence is checked here, not its value. It is taken back below
    // so that it does not outlast this test.
    global->deleteAllSettingsNextBoot();
    QVERIFY(QSettings().contains(QStringLiteral("DeleteAllSettingsNextBoot")));
    global->clearDeleteAllSettingsNextBoot();
    QVERIFY(!QSettings().contains(QStringLiteral("DeleteAllSettingsNextBoot")));
}

// One row per category, so a missing one is reported by name without hiding the others.
void tst_KorvaneQmlGlobal::loggingCategoriesListed_data()
{
    QTest::addColumn<QString>("category");
    // The categories of the core plugin, the settings, the UDP line reader and the state machine base.
    for (const char* category : { "kvx.api.kvxcoreplugin", "kvx.api.kvxflyviewoptions", "kvx.api.kvxoptions",
             "kvx.api.qmlcomponentinfo", "kvx.settings.settingsmanager", "kvx.comms.udpiodevice",
             "kvx.utilities.statemachine" }) {
        QTest::newRow(category) << QString::fromLatin1(category);
    }
}

// The list the logging popup shows: every registered category, sorted.
void tst_KorvaneQmlGlobal::loggingCategoriesListed()
{
    QFETCH(QString, category);
    const QStringList categories = evaluate("Korvane.loggingCategories()").toStringList();
    QVERIFY2(categories.contains(category), qPrintable(category));
    QStringList sorted = categories;
    // Case-sensitive order compares character codes, which puts capitals ahead of small letters.
    // The list from QML must already be in this order.
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(categories, sorted);
}

// Takes the child-process branch before QtTest sees the arguments. No application is created here,
// because init() makes one per test and Qt allows one at a time.
int main(int argc, char* argv[])
{
    if (argc == 2 && qstrcmp(argv[1], printFirstRunArgument) == 0) {
        return printFirstRunPosition(argc, argv);
    }
    tst_KorvaneQmlGlobal test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_KorvaneQmlGlobal.moc"
