/*
 * Compares names, lists and lookups that the program's classes offer with values written out here,
 * so that a lost, added or moved entry fails a test. Comparing whole lists checks their order and
 * length as well as their content. The two functions ending in _data supply rows, and QTest runs
 * the function of the same name once for each row. The tests can run in any order, since the one
 * that changes application-wide state, by installing a translator, also undoes it.
 */
#include "APMFirmwarePluginFactory.h"
#include "AppSettings.h"
#include "CorridorScanComplexItem.h"
#include "FixedWingLandingComplexItem.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactoryRegister.h"
#include "FirmwarePluginManager.h"
#include "FirmwareUpgradeController.h"
#include "HorizontalFactValueGrid.h"
#include "InstrumentValueData.h"
#include "MapProvider.h"
#include "PX4FirmwarePluginFactory.h"
#include "RemoteIDManager.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
#include "UrlFactory.h"
#include "VTOLLandingComplexItem.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtTest/QTest>

#include <algorithm>

// The constants and tables static initialisation builds before main, with their sizes and rows.
class tst_StartupTables : public QObject
{
    Q_OBJECT

private slots:
    void valueGridNames();
    void guidedModeText();
    void firmwarePluginFactoriesInOrder();
    void vehicleClassesOfFirmwareClasses_data();
    void vehicleClassesOfFirmwareClasses();
    void patternNamesStayEnglish();
    void mapProviderList();
    void offeredLanguages();
    void remoteIdTransmitterId();
    void px4BoardNames_data();
    void px4BoardNames();
};

void tst_StartupTables::valueGridNames()
{
    QCOMPARE(HorizontalFactValueGrid::fontSizeNames(), QStringList({ "Default", "Small", "Medium", "Large" }));
    QCOMPARE(
        HorizontalFactValueGrid::telemetryBarDefaultSettingsGroup(), QStringLiteral("TelemetryBarDefaultSettings"));
    QCOMPARE(HorizontalFactValueGrid::telemetryBarUserSettingsGroup(), QStringLiteral("TelemetryBarUserSettings"));
    QCOMPARE(InstrumentValueData::rangeTypeNames(), QStringList({ "None", "Color", "Opacity", "Icon" }));
    // The enum value serves as an index into the names. "Icon" stands at index 3, so inserting a
    // name or an enum value on one side only would pair ranges with wrong names.
    QCOMPARE(InstrumentValueData::rangeTypeNames().at(InstrumentValueData::IconSelectRange), QStringLiteral("Icon"));
}

void tst_StartupTables::guidedModeText()
{
    QCOMPARE(FirmwarePlugin::guidedModeNotSupportedText(), QStringLiteral("Guided mode not supported by Vehicle."));
    QCOMPARE(Vehicle::guidedModeNotSupportedText(), QStringLiteral("Guided mode not supported by Vehicle."));
}

void tst_StartupTables::firmwarePluginFactoriesInOrder()
{
    const QList<FirmwarePluginFactory*> factories = FirmwarePluginFactoryRegister::instance()->pluginFactories();
    // A failed QCOMPARE leaves the function, so the size check also protects the at(0) and at(1)
    // below from reading past the end.
    QCOMPARE(factories.size(), 2);
    // qobject_cast gives null for an object of another class, so this checks the type at each
    // position.
    QVERIFY(qobject_cast<APMFirmwarePluginFactory*>(factories.at(0)));
    QVERIFY(qobject_cast<PX4FirmwarePluginFactory*>(factories.at(1)));
    // The classes come in the order of the factories, 3 (ArduPilot) before 12 (PX4), with the
    // generic 0 at the end.
    QCOMPARE(FirmwarePluginManager::instance()->knownFirmwareClasses(), QList<int>({ 3, 12, 0 }));
}

void tst_StartupTables::vehicleClassesOfFirmwareClasses_data()
{
    // QFETCH looks a column up by name and requires the same type, so both must agree with the
    // test function.
    QTest::addColumn<int>("firmwareClass");
    QTest::addColumn<QList<int>>("vehicleClasses");
    QTest::newRow("ArduPilot") << 3 << QList<int>({ 1, 10, 12, 2, 20, 0 });
    QTest::newRow("PX4") << 12 << QList<int>({ 1, 10, 12, 2, 20, 0 });
    // Unlike the two rows above, the generic class does not offer 0. The order counts too, and it
    // is not numerical: 2 follows 12.
    QTest::newRow("generic") << 0 << QList<int>({ 1, 10, 12, 2, 20 });
}

void tst_StartupTables::vehicleClassesOfFirmwareClasses()
{
    QFETCH(int, firmwareClass);
    QFETCH(QList<int>, vehicleClasses);
    QList<int> classes;
    for (const auto vehicleClass : FirmwarePluginManager::instance()->vehicleClassesForFirmwareClass(firmwareClass)) {
        // The enum values become plain ints so that the list can be compared with the int list of
        // the row.
        classes.append(int(vehicleClass));
    }
    QCOMPARE(classes, vehicleClasses);
}

void tst_StartupTables::patternNamesStayEnglish()
{
    // A translator installed afterwards does not change texts built before main.
    QTranslator translator;
    // The load must succeed, or the comparisons below would pass without a translation ever being
    // in place.
    QVERIFY(translator.load(
        QLocale(QLocale::Russian), QStringLiteral("kvx_source"), QStringLiteral("_"), QStringLiteral(":/i18n")));
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(CorridorScanComplexItem::name, QStringLiteral("Corridor Scan"));
    QCOMPARE(FixedWingLandingComplexItem::name, QStringLiteral("Fixed Wing Landing"));
    QCOMPARE(StructureScanComplexItem::name, QStringLiteral("Structure Scan"));
    QCOMPARE(SurveyComplexItem::name, QStringLiteral("Survey"));
    QCOMPARE(VTOLLandingComplexItem::name, QStringLiteral("VTOL Landing"));
    // The translator applies to the whole application, so later tests would see it. If a
    // comparison above fails and returns early, the destructor of QTranslator removes it instead.
    QCoreApplication::removeTranslator(&translator);
}

void tst_StartupTables::mapProviderList()
{
    const auto& providers = UrlFactory::providers();
    QCOMPARE(providers.size(), 36);
    QCOMPARE(providers.first()->providerType(), QStringLiteral("Google Street Map"));
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(8)->providerType(), QStringLiteral("Bing Hybrid"));
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(35)->providerType(), QStringLiteral("CustomURL Custom"));
    // With 36 providers, id 36 still finds one, so an id is not a zero-based position in the list,
    // where 35 would be the last.
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(36)->providerType(), QStringLiteral("Copernicus"));
    QVERIFY(UrlFactory::getMapProviderFromQtMapId(36)->isElevation());
    QVERIFY(!UrlFactory::getMapProviderFromQtMapId(35)->isElevation());
    // An id without a provider yields null, which callers have to check before using the result.
    QCOMPARE(UrlFactory::getMapProviderFromQtMapId(-1), nullptr);
    QCOMPARE(UrlFactory::elevationProviderTypes(), QStringList { QStringLiteral("Copernicus") });
}

void tst_StartupTables::offeredLanguages()
{
    QCOMPARE(AppSettings::releasedLanguages(), QList<QLocale::Language>({ QLocale::English, QLocale::Russian }));
    // These numbers belong to Qt. If a Qt release numbered its languages differently, any language
    // kept as a number would change its meaning.
    QCOMPARE(int(QLocale::English), 75);
    QCOMPARE(int(QLocale::Russian), 239);
}

void tst_StartupTables::remoteIdTransmitterId()
{
    const auto& id = RemoteIDManager::transmitterId();
    // std::all_of is true for an empty range, so the check below says something only once the size
    // is known.
    QCOMPARE(int(id.size()), 20);
    QVERIFY(std::all_of(id.begin(), id.end(), [](quint8 byte) { return byte == 0; }));
}

void tst_StartupTables::px4BoardNames_data()
{
    QTest::addColumn<int>("boardId");
    QTest::addColumn<QString>("target");
    QTest::newRow("fmu v2") << 9 << "px4_fmu-v2_default";
    QTest::newRow("fmu v3") << 255 << "px4_fmu-v3_default";
    QTest::newRow("kakute h7 mini") << 1054 << "holybro_kakuteh7mini_default";
    // Two board ids may share one target, so a name does not lead back to a single id.
    QTest::newRow("kakute h7 mini, second id") << 1058 << "holybro_kakuteh7mini_default";
    QTest::newRow("modalai") << 41776 << "modalai_fc-v2_default";
    // This id is smaller than 41776 in the row above, so "last" does not mean the highest number.
    QTest::newRow("last") << 7000 << "cuav_7-nano_default";
    // An unknown id gives an empty name and no error. QString treats null and empty as equal, so
    // either passes.
    QTest::newRow("unknown") << 4242 << "";
}

void tst_StartupTables::px4BoardNames()
{
    QFETCH(int, boardId);
    QFETCH(QString, target);
    // The rows sample only six known ids; the count notices entries gained or lost among the
    // others.
    QCOMPARE(FirmwareUpgradeController::px4BoardNameCount(), 54);
    QCOMPARE(FirmwareUpgradeController::px4BoardName(boardId), target);
}

QTEST_GUILESS_MAIN(tst_StartupTables)
#include "tst_StartupTables.moc"
