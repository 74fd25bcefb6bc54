// The base core plugin: its hooks on the settings (palette default, hidden setting, group
// visibility), first-run prompts, the default value-grid layout per vehicle class, the QML engine
// and the options as QML reads them.

#include "KVXCorePlugin.h"

#include "AppSettings.h"
#include "KVXCorePluginHooks.h"
#include "KVXFlyViewOptions.h"
#include "KVXOptions.h"
#include "MapsSettings.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestHelpers.h"
#include "VideoSettings.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtTest/QtTest>

namespace {

// Answers one hook differently from the base plugin, so a manager built under it has both a hidden
// group and shown ones. The name is compared exactly: "Video" gives false, while "Maps" or an
// empty name gives true.
class HidingPlugin : public KVXCorePlugin
{
public:
    bool isSettingsGroupVisible(const QString& name) override { return name != QLatin1String("Video"); }
};

} // namespace

// Two kinds of test share this class. Some use the process-wide plugin and settings prepared in
// initTestCase(), so a value they leave behind is seen by later tests. Those that check what
// happens while settings are being built make a fixture, a plugin and a group or manager of their
// own. QtTest runs the slots in the order declared here, with init() before each test and each
// data row.
class tst_KVXCorePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void firstRunPromptResource_data();
    void firstRunPromptResource();
    void firstRunPromptsToShow_data();
    void firstRunPromptsToShow();
    void showAdvancedUIEmitsOnChange();
    void metadataFilter();
    void freshInstallationIsDark();
    void hiddenSettingKeepsDefault();
    void groupVisibility();
    void defaultValueGrid_data();
    void defaultValueGrid();
    void qmlEngine();
    void lists();
    void optionsFromQml();

private:
    // Lives from initTestCase() to cleanupTestCase(), around the tests that use the process-wide
    // objects.
    std::unique_ptr<SettingsFixture> _fixture;
};

void tst_KVXCorePlugin::initTestCase()
{
    initSettingsTestProcess();
    // Made before the first plugin or settings object is asked for, so that nothing is read or
    // stored ahead of it.
    _fixture = std::make_unique<SettingsFixture>();
    // The process-wide objects, in the boot's order: the plugin before the groups.
    QVERIFY(KVXCorePlugin::instance());
    SettingsManager::instance()->init();
    // optionsFromQml() imports Korvane 1.0, which QML can resolve only after this registration.
    KVXCorePlugin::registerQmlTypes();
}

void tst_KVXCorePlugin::cleanupTestCase()
{
    _fixture.reset();
}

void tst_KVXCorePlugin::init()
{
    // The tests share one app settings object. Without this, the "unknown id" row would leave "7"
    // behind, and optionsFromQml(), which expects both prompts, would depend on what ran before
    // it.
    SettingsManager::instance()->appSettings()->firstRunPromptIdsShown()->setRawValue(QString());
}

void tst_KVXCorePlugin::firstRunPromptResource_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("resource");
    QTest::newRow("units") << 1 << "/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml";
    QTest::newRow("offline vehicle") << 2 << "/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml";
    // 0 and 3 lie just outside the known ids 1 and 2; they must give an empty string.
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("three") << 3 << "";
}

void tst_KVXCorePlugin::firstRunPromptResource()
{
    QFETCH(int, id);
    QFETCH(QString, resource);
    QCOMPARE(KVXCorePlugin::instance()->firstRunPromptResource(id), resource);
}

void tst_KVXCorePlugin::firstRunPromptsToShow_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariantList>("expected");
    // The expected list is the known ids 1 and 2, in that order, less those named in the stored
    // text. So "2" leaves 1, a repeated "1,1" removes 1 once and leaves 2, and "7" matches nothing
    // and leaves both.
    QTest::newRow("none shown") << "" << QVariantList({ 1, 2 });
    QTest::newRow("offline shown") << "2" << QVariantList({ 1 });
    QTest::newRow("both shown") << "1,2" << QVariantList();
    QTest::newRow("listed twice") << "1,1" << QVariantList({ 2 });
    QTest::newRow("unknown id") << "7" << QVariantList({ 1, 2 });
}

void tst_KVXCorePlugin::firstRunPromptsToShow()
{
    QFETCH(QString, shown);
    QFETCH(QVariantList, expected);
    SettingsManager::instance()->appSettings()->firstRunPromptIdsShown()->setRawValue(shown);
    QCOMPARE(KVXCorePlugin::instance()->firstRunPromptsToShow(), expected);
}

void tst_KVXCorePlugin::showAdvancedUIEmitsOnChange()
{
    // A plugin of its own starts from the default flags and keeps the changes away from the shared
    // instance, whose showAdvancedUI must still be true in optionsFromQml().
    KVXCorePlugin plugin;
    QSignalSpy advanced(&plugin, &KVXCorePlugin::showAdvancedUIChanged);
    QSignalSpy touch(&plugin, &KVXCorePlugin::showTouchAreasChanged);
    // Both calls repeat the starting values, true for the advanced UI and false for the touch
    // areas. The zero counts below therefore check the defaults as well as the silence of a setter
    // that changes nothing.
    plugin.setShowAdvancedUI(true);
    plugin.setShowTouchAreas(false);
    QCOMPARE(advanced.count(), 0);
    QCOMPARE(touch.count(), 0);
    plugin.setShowAdvancedUI(false);
    plugin.setShowTouchAreas(true);
    QCOMPARE(advanced.count(), 1);
    // The signal carries the new value, so a listener need not read the property back.
    QCOMPARE(advanced.at(0).at(0).toBool(), false);
    QCOMPARE(touch.count(), 1);
}

void tst_KVXCorePlugin::metadataFilter()
{
    KVXCorePlugin* plugin = KVXCorePlugin::instance();
    // Declared ahead of the metadata that receive its address, so it is destroyed after them.
    QObject owner;
    FactMetaData sdCard(FactMetaData::valueTypeBool, QStringLiteral("androidSaveToSDCard"), &owner);
    // False means the setting is hidden. The filter looks at the group as well as the name: the
    // same setting is hidden under the empty group name and kept under "Video".
    QVERIFY(!plugin->filterSettingMetaData(QString(), &sdCard));
    QVERIFY(plugin->filterSettingMetaData(QStringLiteral("Video"), &sdCard));

    FactMetaData palette(FactMetaData::valueTypeUint32, QStringLiteral("indoorPalette"), &owner);
    // Starts at 0 so that the change to 1 can only come from the filter. The filter edits the
    // metadata in place and still returns true, since the palette stays visible; the same name
    // under "FlyView" keeps its 0.
    palette.setRawDefaultValue(0u);
    QVERIFY(plugin->filterSettingMetaData(QString(), &palette));
    QCOMPARE(palette.rawDefaultValue(), QVariant(1u));
    FactMetaData otherPalette(FactMetaData::valueTypeUint32, QStringLiteral("indoorPalette"), &owner);
    otherPalette.setRawDefaultValue(0u);
    QVERIFY(plugin->filterSettingMetaData(QStringLiteral("FlyView"), &otherPalette));
    QCOMPARE(otherPalette.rawDefaultValue(), QVariant(0u));
}

void tst_KVXCorePlugin::freshInstallationIsDark()
{
    SettingsFixture fixture;
    QList<SettingsHooks::Theme> themes;
    // Installed before the plugin and the settings are built, because the theme is announced
    // during their construction and would otherwise be missed.
    SettingsHooks::setGlobalThemeHandler([&themes](SettingsHooks::Theme theme) { themes << theme; });
    // Comes before AppSettings, as the default of 1 is put in by the plugin's filter and has to be
    // there when the group takes up its metadata.
    KVXCorePlugin plugin;
    AppSettings app;
    QCOMPARE(app.indoorPalette()->rawValue(), QVariant(1u));
    QCOMPARE(themes, QList<SettingsHooks::Theme>({ SettingsHooks::DarkTheme }));
    // The dark palette is a default and not a stored choice, so building the settings must not
    // write the key.
    QVERIFY(!QSettings().contains(QStringLiteral("indoorPalette")));
}

void tst_KVXCorePlugin::hiddenSettingKeepsDefault()
{
    SettingsFixture fixture;
    // Stands for a value saved while the setting could still be changed. Once it is hidden, the
    // user could not turn it off again, so the saved true must lose to the default false.
    QSettings().setValue(QStringLiteral("androidSaveToSDCard"), true);
    KVXCorePlugin plugin;
    AppSettings app;
    QCOMPARE(app.androidSaveToSDCard()->rawValue(), QVariant(false));
    // Passes whether the stored entry was overwritten with false or removed, since a missing value
    // also converts to false.
    QCOMPARE(QSettings().value(QStringLiteral("androidSaveToSDCard")).toBool(), false);
    QVERIFY(!static_cast<SettingsFact*>(app.androidSaveToSDCard())->visible());
    // The counterpart: a setting the filter does not hide stays visible.
    QVERIFY(static_cast<SettingsFact*>(app.audioMuted())->visible());
}

void tst_KVXCorePlugin::groupVisibility()
{
    SettingsFixture fixture;
    {
        // The inner block sets the lifetimes. The manager is built under the plugin and destroyed
        // before it, and the check after the block runs when the plugin's answer for "Video" no
        // longer applies.
        HidingPlugin plugin;
        SettingsManager manager;
        manager.init();
        QVERIFY(!manager.videoSettings()->visible());
        QVERIFY(manager.mapsSettings()->visible());
    }
    // Gone with its plugin.
    QVERIFY(SettingsHooks::isSettingsGroupVisible(QStringLiteral("Video")));
}

void tst_KVXCorePlugin::defaultValueGrid_data()
{
    QTest::addColumn<uint>("vehicleClass");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<QStringList>("texts");

    // Facts are listed column by column with two rows each, so entry i sits in column i / 2, row i
    // % 2. Six entries make three columns and eight make four; AirSpeed, entry 4, is the top of
    // the third column and ThrottlePct is below it.
    const QStringList three
        = { "AltitudeRelative", "DistanceToHome", "ClimbRate", "GroundSpeed", "FlightTime", "FlightDistance" };
    const QStringList four = { "AltitudeRelative", "DistanceToHome", "ClimbRate", "GroundSpeed", "AirSpeed",
        "ThrottlePct", "FlightTime", "FlightDistance" };
    // The u suffix matters: a row's values must have exactly the column's type, here uint.
    QTest::newRow("multirotor") << 2u << three << QStringList(6, QString());
    QTest::newRow("rover") << 10u << three << QStringList(6, QString());
    QTest::newRow("fixed wing") << 1u << four << QStringList({ "", "", "", "", "AirSpd", "Thr", "", "" });
    QTest::newRow("vtol") << 20u << four << QStringList({ "", "", "", "", "AirSpd", "Thr", "", "" });
}

void tst_KVXCorePlugin::defaultValueGrid()
{
    QFETCH(uint, vehicleClass);
    QFETCH(QStringList, facts);
    QFETCH(QStringList, texts);
    AppSettings* app = SettingsManager::instance()->appSettings();
    // Set before the build because the class becomes part of the settings group name: 10 is saved
    // under "TelemetryBarDefaultSettings-10".
    app->offlineEditingVehicleClass()->setRawValue(vehicleClass);
    KVXCorePlugin::instance()->buildDefaultValueGrid(QStringLiteral("TelemetryBarDefaultSettings"));
    // Carries out pending deleteLater() calls now, as control does not return to an event loop
    // before the saved grid is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QSettings settings;
    settings.beginGroup(QStringLiteral("TelemetryBarDefaultSettings-%1").arg(vehicleClass));
    QCOMPARE(settings.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("fontSize")).toInt(), 3);
    QCOMPARE(settings.value(QStringLiteral("rowCount")).toInt(), 2);
    const int columns = settings.beginReadArray(QStringLiteral("columns"));
    // Two facts per column, so the fact list also fixes the column count.
    QCOMPARE(columns, int(facts.count() / 2));
    QStringList readFacts;
    QStringList readTexts;
    for (int column = 0; column < columns; column++) {
        settings.setArrayIndex(column);
        // "rows" is an array nested in each "columns" entry, so it has to be opened after the
        // column index is set and closed before the next one.
        QCOMPARE(settings.beginReadArray(QStringLiteral("rows")), 2);
        for (int row = 0; row < 2; row++) {
            settings.setArrayIndex(row);
            QCOMPARE(settings.value(QStringLiteral("factGroupName")).toString(), QStringLiteral("Vehicle"));
            readFacts << settings.value(QStringLiteral("factName")).toString();
            readTexts << settings.value(QStringLiteral("text")).toString();
            const bool flightTime = readFacts.last() == QLatin1String("FlightTime");
            QCOMPARE(settings.value(QStringLiteral("showUnits")).toBool(), !flightTime);
            // Each cell has either a text or an icon, never both and never neither: AirSpeed shows
            // "AirSpd" and has no icon, while GroundSpeed has an icon and an empty text.
            QCOMPARE(settings.value(QStringLiteral("icon")).toString().isEmpty(), !readTexts.last().isEmpty());
        }
        settings.endArray();
    }
    settings.endArray();
    QCOMPARE(readFacts, facts);
    QCOMPARE(readTexts, texts);
}

void tst_KVXCorePlugin::qmlEngine()
{
    QObject joystick;
    QObject console;
    QObject logDownload;
    // Each accessor returns a different object, so two context properties swapped by mistake would
    // fail the comparisons below.
    KVXCorePluginHooks::setJoystickManagerAccessor([&joystick] { return &joystick; });
    KVXCorePluginHooks::setDebugMessageModelAccessor([&console] { return &console; });
    KVXCorePluginHooks::setLogDownloadControllerAccessor([&logDownload] { return &logDownload; });
    // Declared after the three objects and therefore destroyed before them. It takes the engine
    // along, so the engine never outlives the objects its context points to.
    QObject parent;
    QQmlApplicationEngine* engine = KVXCorePlugin::instance()->makeQmlEngine(&parent);
    // The accessors refer to locals of this test and must not stay installed after it. The engine
    // has already taken the pointers, as the comparisons below confirm.
    KVXCorePluginHooks::reset();
    QCOMPARE(engine->parent(), &parent);
    QVERIFY(engine->importPathList().contains(QStringLiteral("qrc:/qml")));
    QCOMPARE(
        qvariant_cast<QObject*>(engine->rootContext()->contextProperty(QStringLiteral("joystickManager"))), &joystick);
    QCOMPARE(
        qvariant_cast<QObject*>(engine->rootContext()->contextProperty(QStringLiteral("debugMessageModel"))), &console);
    QCOMPARE(qvariant_cast<QObject*>(engine->rootContext()->contextProperty(QStringLiteral("logDownloadController"))),
        &logDownload);
    QCOMPARE(KVXCorePlugin::instance()->makeVideoReceiver(&parent), nullptr);
    KVXCorePlugin::instance()->disposeVideoSink(nullptr);
}

void tst_KVXCorePlugin::lists()
{
    KVXCorePlugin* plugin = KVXCorePlugin::instance();
    const QVariantList pages = plugin->analyzePages();
    QCOMPARE(pages.count(), 5);
    // A second call must give the same first page, so callers may hold on to the entries.
    QCOMPARE(plugin->analyzePages().first(), pages.first());
    const QStringList titles = { "Log Download", "GeoTag Images", "MAVLink Console", "MAVLink Inspector", "Vibration" };
    for (int i = 0; i < 5; i++) {
        auto* page = qobject_cast<QmlComponentInfo*>(qvariant_cast<QObject*>(pages[i]));
        QVERIFY(page);
        QCOMPARE(page->title(), titles[i]);
        QVERIFY(page->url().toString().startsWith(QStringLiteral("qrc:/qml/")));
    }
    QCOMPARE(qobject_cast<QmlComponentInfo*>(qvariant_cast<QObject*>(pages[4]))->icon(),
        QUrl(QStringLiteral("qrc:/qmlimages/VibrationPageIcon")));
    QCOMPARE(plugin->toolBarIndicators(), QVariantList({ QUrl(QStringLiteral("qrc:/toolbar/RTKGPSIndicator.qml")) }));
    QCOMPARE(plugin->options()->preFlightChecklistUrl(), QUrl(QStringLiteral("qrc:/qml/PreFlightCheckList.qml")));
    // No items means an empty model and not a null pointer, so callers can read the count
    // directly.
    QCOMPARE(plugin->customMapItems()->count(), 0);
    // The base hooks let everything through: they accept null pointers, pass an empty message and
    // return the list of names unchanged.
    QVERIFY(plugin->filterMavlinkMessage(nullptr, nullptr, mavlink_message_t {}));
    QCOMPARE(plugin->filterComplexItemNames(nullptr, { "Survey" }), QStringList({ "Survey" }));
    QVERIFY(
        plugin->showAdvancedUIMessage().startsWith(QStringLiteral("WARNING: You are about to enter Advanced Mode.")));
    QVERIFY(plugin->customJoystickActions().isEmpty());
}

void tst_KVXCorePlugin::optionsFromQml()
{
    QQmlEngine engine;
    // Set before create(), since the bindings below look up corePlugin as soon as the object is
    // built.
    engine.rootContext()->setContextProperty(QStringLiteral("corePlugin"), KVXCorePlugin::instance());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport Korvane 1.0\n"
                      "QtObject {\n"
                      "  property bool advanced: corePlugin.showAdvancedUI\n"
                      "  property int unitsPrompt: corePlugin.unitsFirstRunPromptId\n"
                      "  property int offlinePrompt: corePlugin.offlineVehicleFirstRunPromptId\n"
                      "  property bool multiVehicle: corePlugin.options.multiVehicleEnabled\n"
                      "  property bool simpleStart: corePlugin.options.showSimpleMissionStart\n"
                      "  property real toolbar: corePlugin.options.toolbarHeightMultiplier\n"
                      "  property bool mapScale: corePlugin.options.flyView.showMapScale\n"
                      "  property int pages: corePlugin.analyzePages.length\n"
                      "  property string firstPage: corePlugin.analyzePages[0].title\n"
                      "  property var prompts: corePlugin.firstRunPromptsToShow()\n"
                      "}",
        QUrl());
    // The caller owns a created root object. Declared after the engine and the component, it is
    // destroyed before both.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("advanced").toBool(), true);
    QCOMPARE(object->property("unitsPrompt").toInt(), 1);
    QCOMPARE(object->property("offlinePrompt").toInt(), 2);
    QCOMPARE(object->property("multiVehicle").toBool(), true);
    QCOMPARE(object->property("simpleStart").toBool(), false);
    QCOMPARE(object->property("toolbar").toDouble(), 1.0);
    QCOMPARE(object->property("mapScale").toBool(), true);
    QCOMPARE(object->property("pages").toInt(), 5);
    QCOMPARE(object->property("firstPage").toString(), QStringLiteral("Log Download"));
    // Both prompts are due because init() cleared the list of shown ones.
    QCOMPARE(object->property("prompts").toList().count(), 2);

    QQmlComponent create(&engine);
    create.setData("import Korvane 1.0\nKVXOptions {}", QUrl());
    // QML refuses the type while compiling the component, so the error is there without a call to
    // create().
    QVERIFY(create.isError());
    QVERIFY(create.errorString().contains(QStringLiteral("Reference only")));
}

QTEST_MAIN(tst_KVXCorePlugin)
#include "tst_KVXCorePlugin.moc"
