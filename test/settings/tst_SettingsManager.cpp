// The manager with all twenty groups: every setting of every group reads, the defaults the groups
// promise, the file layout they make, the unit settings as the fact system reads them, and QML.

#include "SettingsManager.h"
#include "SettingsTestHelpers.h"

#include "ADSBVehicleManagerSettings.h"
#include "APMMavlinkStreamRateSettings.h"
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "BatteryIndicatorSettings.h"
#include "BrandImageSettings.h"
#include "FactUnitsProvider.h"
#include "FirmwareUpgradeSettings.h"
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "GimbalControllerSettings.h"
#include "MapsSettings.h"
#include "MavlinkActionsSettings.h"
#include "OfflineMapsSettings.h"
#include "PlanViewSettings.h"
#include "RTKSettings.h"
#include "RemoteIDSettings.h"
#include "UnitsSettings.h"
#include "VideoSettings.h"
#include "Viewer3DSettings.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

namespace {

// Drives a SettingsManager and its twenty groups, largely through Qt's property system, so that
// getters are exercised by name without listing them all. The helper collects the groups from the
// manager's own properties, and the tests then walk the properties of each group or look single
// ones up. Each test makes the fixture first, then the manager, and calls init() before it uses a
// group, because the groups do not exist until then. What was stored is read back through separate
// QSettings objects, and the last test looks at the same objects from QML.
QList<SettingsGroup*> groupsInPropertyOrder(SettingsManager& manager)
{
    QList<SettingsGroup*> groups;
    const QMetaObject* meta = manager.metaObject();
    // Starting at the offset leaves out inherited properties such as objectName, which hold no
    // group.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); i++) {
        // The cast gives null for a group that was not created or a property of another type;
        // initCreatesGroupsInOrder checks that the list has no null.
        groups << qvariant_cast<SettingsGroup*>(meta->property(i).read(&manager));
    }
    return groups;
}

} // namespace

class tst_SettingsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void initCreatesGroupsInOrder();
    void everySettingReads();
    void defaults_data();
    void defaults();
    void fileLayout();
    void unitsProviderFollowsUnitSettings();
    void readFromQml();
};

void tst_SettingsManager::initCreatesGroupsInOrder()
{
    SettingsFixture fixture;
    SettingsManager manager;
    // The constructor alone makes no groups, so a getter called before init() returns null.
    QVERIFY(manager.appSettings() == nullptr);
    manager.init();
    // Children are listed in the order in which they were attached, so this list shows the order
    // of creation. The search stays at the first level, so groups nested deeper would not be mixed
    // in.
    const QList<SettingsGroup*> children = manager.findChildren<SettingsGroup*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names;
    for (SettingsGroup* group : children) {
        names << group->name();
    }
    // The comparison covers the order as well as the names. A new group has to be entered here at
    // the place where init() creates it, and the count of 20 below raised with it.
    QCOMPARE(names,
        QStringList({ "Units", "ADSBVehicleManager", "APMMavlinkStreamRate", "App", "AutoConnect", "BatteryIndicator",
            "BrandImage", "MavlinkActions", "FirmwareUpgrade", "FlightMap", "FlightMode", "FlyView", "GimbalController",
            "Maps", "OfflineMaps", "PlanView", "RemoteID", "RTK", "Video", "Viewer3D" }));
    const QList<SettingsGroup*> properties = groupsInPropertyOrder(manager);
    QCOMPARE(properties.count(), 20);
    QVERIFY(!properties.contains(nullptr));
    QCOMPARE(manager.mapsSettings()->section(), QStringLiteral("Maps"));
    // Name and section are separate things: this group is called BrandImage but keeps its keys
    // under "Branding". Changing a section would cut users off from the values they have stored.
    QCOMPARE(manager.brandImageSettings()->section(), QStringLiteral("Branding"));
    QCOMPARE(manager.appSettings()->section(), QString());
}

// A name a getter asks for that its file lacks would end the process here.
void tst_SettingsManager::everySettingReads()
{
    SettingsFixture fixture;
    SettingsManager manager;
    manager.init();
    int settings = 0;
    for (SettingsGroup* group : groupsInPropertyOrder(manager)) {
        const QMetaObject* meta = group->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); i++) {
            const QMetaProperty property = meta->property(i);
            // Groups also have properties that are no settings, such as streamConfigured of the
            // video group, which is a bool. They are passed over and not counted.
            if (property.metaType() != QMetaType::fromType<Fact*>()) {
                continue;
            }
            // Reading the property calls the getter, which creates the fact and looks its name up
            // in the group's metadata.
            auto* fact = qvariant_cast<Fact*>(property.read(group));
            QVERIFY2(fact, property.name());
            // Catches a getter that asks for the name of another setting: the fact would exist,
            // but under the wrong name.
            QCOMPARE(fact->name(), QString::fromLatin1(property.name()));
            // A setting without a default would not take its stored value, so each one has to have
            // it.
            QVERIFY2(fact->defaultValueAvailable(), property.name());
            settings++;
        }
    }
    // The fixed total guards the loop itself, which would pass without a sound if it skipped
    // properties. It has to be adjusted whenever a setting is added or removed.
    QCOMPARE(settings, 176);
}

// Qt Test calls this before defaults() and then runs that function once per row, each time with a
// new fixture and manager. The first two columns are property names, of the manager and of the
// group, and have to match them letter for letter.
void tst_SettingsManager::defaults_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("expected");

    // The type of the expected value counts too. Without the suffix u this would be a signed
    // integer and fail the type check in defaults(), although the number is the same.
    QTest::newRow("udp port") << "autoConnectSettings"
                              << "udpListenPort" << QVariant(14550u);
    QTest::newRow("udp target port") << "autoConnectSettings"
                                     << "udpTargetHostPort" << QVariant(14550u);
    QTest::newRow("nmea udp port") << "autoConnectSettings"
                                   << "nmeaUdpPort" << QVariant(14401u);
    QTest::newRow("nmea baud") << "autoConnectSettings"
                               << "autoConnectNmeaBaud" << QVariant(4800u);
    // A variant made from a character literal holds a QString, which is the type a text setting
    // has to report.
    QTest::newRow("nmea port") << "autoConnectSettings"
                               << "autoConnectNmeaPort" << QVariant("Disabled");
    QTest::newRow("auto udp") << "autoConnectSettings"
                              << "autoConnectUDP" << QVariant(true);
    QTest::newRow("map provider") << "flightMapSettings"
                                  << "mapProvider" << QVariant("Bing");
    QTest::newRow("map type") << "flightMapSettings"
                              << "mapType" << QVariant("Hybrid");
    QTest::newRow("elevation") << "flightMapSettings"
                               << "elevationMapProvider" << QVariant("Copernicus");
    QTest::newRow("guided max") << "flyViewSettings"
                                << "guidedMaximumAltitude" << QVariant(121.92);
    QTest::newRow("instrument") << "flyViewSettings"
                                << "instrumentQmlFile" << QVariant("qrc:/qml/VerticalCompassAttitude.qml");
    QTest::newRow("disk cache") << "mapsSettings"
                                << "maxCacheDiskSize" << QVariant(1024u);
    QTest::newRow("memory cache") << "mapsSettings"
                                  << "maxCacheMemorySize" << QVariant(128u);
    QTest::newRow("video source") << "videoSettings"
                                  << "videoSource" << QVariant("Video Stream Disabled");
    QTest::newRow("video port") << "videoSettings"
                                << "udpPort" << QVariant(5600u);
    QTest::newRow("send operator id") << "remoteIDSettings"
                                      << "sendOperatorID" << QVariant(false);
    QTest::newRow("send self id") << "remoteIDSettings"
                                  << "sendSelfID" << QVariant(false);
    QTest::newRow("send basic id") << "remoteIDSettings"
                                   << "sendBasicID" << QVariant(false);
    QTest::newRow("region faa") << "remoteIDSettings"
                                << "region" << QVariant(0u);
    QTest::newRow("location live") << "remoteIDSettings"
                                   << "locationType" << QVariant(1u);
    QTest::newRow("emergency text") << "remoteIDSettings"
                                    << "selfIDEmergency" << QVariant("Pilot Emergency Status");
    QTest::newRow("battery display") << "batteryIndicatorSettings"
                                     << "valueDisplay" << QVariant(0u);
    QTest::newRow("threshold1") << "batteryIndicatorSettings"
                                << "threshold1" << QVariant(80u);
    QTest::newRow("threshold2") << "batteryIndicatorSettings"
                                << "threshold2" << QVariant(60u);
    // The stream rates are signed, so the numbers here and in the next row carry no suffix.
    QTest::newRow("raw sensors rate") << "apmMavlinkStreamRateSettings"
                                      << "streamRateRawSensors" << QVariant(2);
    QTest::newRow("extra1 rate") << "apmMavlinkStreamRateSettings"
                                 << "streamRateExtra1" << QVariant(10);
    QTest::newRow("firmware type") << "firmwareUpgradeSettings"
                                   << "defaultFirmwareType" << QVariant(12u);
    QTest::newRow("px4 fixed wing") << "flightModeSettings"
                                    << "px4HiddenFlightModesFixedWing" << QVariant("Offboard,Acro,Rattitude");
    QTest::newRow("sbs off") << "adsbVehicleManagerSettings"
                             << "adsbServerConnectEnabled" << QVariant(false);
    QTest::newRow("sbs host") << "adsbVehicleManagerSettings"
                              << "adsbServerHostAddress" << QVariant("127.0.0.1");
    // This port is a text setting, unlike the UDP ports above, hence the quotes.
    QTest::newRow("sbs port") << "adsbVehicleManagerSettings"
                              << "adsbServerPort" << QVariant("30003");
    QTest::newRow("min zoom") << "offlineMapsSettings"
                              << "minZoomLevelDownload" << QVariant(13u);
    QTest::newRow("3d off") << "viewer3DSettings"
                            << "enabled" << QVariant(false);
    QTest::newRow("osm path") << "viewer3DSettings"
                              << "osmFilePath" << QVariant("Please select an OSM file");
    // Written with a decimal point to make it a double; a plain 2 would be an integer variant and
    // fail the type check.
    QTest::newRow("rtk accuracy") << "rtkSettings"
                                  << "surveyInAccuracyLimit" << QVariant(2.0);
    QTest::newRow("gimbal speed") << "gimbalControllerSettings"
                                  << "joystickButtonsSpeed" << QVariant(20u);
    QTest::newRow("vtol distance") << "planViewSettings"
                                   << "vtolTransitionDistance" << QVariant(300.0);
    QTest::newRow("firmware class") << "appSettings"
                                    << "offlineEditingFirmwareClass" << QVariant(12u);
    QTest::newRow("vehicle class") << "appSettings"
                                   << "offlineEditingVehicleClass" << QVariant(2u);
    QTest::newRow("font size") << "appSettings"
                               << "appFontPointSize" << QVariant(0u);
    QTest::newRow("forward host") << "appSettings"
                                  << "forwardMavlinkHostName" << QVariant("localhost:14445");
}

void tst_SettingsManager::defaults()
{
    QFETCH(QString, group);
    QFETCH(QString, setting);
    QFETCH(QVariant, expected);
    SettingsFixture fixture;
    SettingsManager manager;
    manager.init();
    auto* settingsGroup = qvariant_cast<QObject*>(manager.property(qPrintable(group)));
    // A misspelt name in a row gives an invalid variant and so a null pointer, which stops the row
    // here instead of crashing below.
    QVERIFY(settingsGroup);
    auto* fact = qvariant_cast<Fact*>(settingsGroup->property(qPrintable(setting)));
    QVERIFY(fact);
    QCOMPARE(fact->rawValue(), expected);
    // Comparing variants converts between numeric types, so 2 and 2u count as equal above. The
    // types are therefore compared on their own.
    QCOMPARE(fact->rawValue().metaType(), expected.metaType());
}

void tst_SettingsManager::fileLayout()
{
    SettingsFixture fixture;
    {
        // The manager lives only in this block, so the checks after it see what is left in the
        // settings once all groups are gone.
        SettingsManager manager;
        manager.init();
        // Reading settings writes nothing; changing one writes its key.
        manager.autoConnectSettings()->udpListenPort();
        manager.brandImageSettings()->userBrandImageIndoor()->setRawValue(QStringLiteral("/brand.png"));
        manager.unitsSettings()->areaUnits()->setRawValue(3u);
        manager.appSettings()->telemetrySave()->setRawValue(false);
    }
    QSettings settings;
    // The port was read but not changed, and its default must not turn up in the file.
    QVERIFY(!settings.contains(QStringLiteral("AutoConnect/udpListenPort")));
    QCOMPARE(settings.value(QStringLiteral("Branding/userBrandImageIndoor")).toString(), QStringLiteral("/brand.png"));
    // The group's name must not appear as a section of its own next to "Branding".
    QVERIFY(!settings.childGroups().contains(QStringLiteral("BrandImage")));
    QCOMPARE(settings.value(QStringLiteral("Units/areaUnits")).toUInt(), 3u);
    // An absent key would read as false too; the list of root keys below proves that this one was
    // written.
    QCOMPARE(settings.value(QStringLiteral("telemetrySave")).toBool(), false);
    // The application group's own construction stores the data directory; nothing else of it.
    QStringList rootKeys = settings.childKeys();
    // The list is sorted because the test should not depend on the order in which the keys are
    // returned. It holds root keys only, since those inside sections are not child keys of the
    // root.
    rootKeys.sort();
    QCOMPARE(rootKeys, QStringList({ "savePath", "telemetrySave" }));
}

void tst_SettingsManager::unitsProviderFollowsUnitSettings()
{
    SettingsFixture fixture;
    {
        SettingsManager manager;
        // The manager registers itself as provider in its constructor, so it is already in place
        // when init() creates the groups.
        QCOMPARE(FactUnitsProvider::provider(), &manager);
        manager.init();
        manager.unitsSettings()->horizontalDistanceUnits()->setRawValue(0u);
        manager.unitsSettings()->temperatureUnits()->setRawValue(1u);
        // The provider passes on the raw number of the setting. Here 0 is the value that
        // readFromQml finds for HorizontalDistanceUnitsFeet, so lengths in metres are shown in
        // feet below.
        QCOMPARE(FactUnitsProvider::currentSetting(FactMetaData::UnitHorizontalDistance), 0u);
        QCOMPARE(FactUnitsProvider::currentSetting(FactMetaData::UnitTemperature), 1u);

        // Metadata built from now on shows metres in feet.
        FactMetaData metaData(FactMetaData::valueTypeDouble);
        metaData.setRawUnits(QStringLiteral("m"));
        QCOMPARE(metaData.cookedUnits(), QStringLiteral("ft"));
    }
    // Destroying the manager withdraws it as provider; otherwise metadata built later would ask an
    // object that no longer exists.
    QCOMPARE(FactUnitsProvider::provider(), nullptr);
}

void tst_SettingsManager::readFromQml()
{
    SettingsFixture fixture;
    // Has to run before the QML text below is compiled, because its import and the enum names of
    // UnitsSettings are resolved at that point.
    SettingsManager::registerQmlTypes();
    SettingsManager manager;
    manager.init();
    // Differs from the default "Hybrid", so finding it in QML shows that the current value is read
    // and not the default.
    manager.flightMapSettings()->mapType()->setRawValue(QStringLiteral("Satellite"));

    // Declared after the manager and so destroyed before it, which keeps bindings from reaching
    // groups that are already deleted.
    QQmlEngine engine;
    // Set before the component is created, since the bindings look the name up as soon as they are
    // evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("settingsManager"), &manager);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport Korvane.SettingsManager 1.0\n"
                      "QtObject {\n"
                      "  property string mapType: settingsManager.flightMapSettings.mapType.value\n"
                      "  property bool appVisible: settingsManager.appSettings.visible\n"
                      "  property string planExtension: settingsManager.appSettings.planFileExtension\n"
                      "  property int feet: UnitsSettings.HorizontalDistanceUnitsFeet\n"
                      "  property int knots: UnitsSettings.SpeedUnitsKnots\n"
                      "  property bool configured: settingsManager.videoSettings.streamConfigured\n"
                      "}",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    // Creation returns null when the text has an error; the message then names the cause.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("mapType").toString(), QStringLiteral("Satellite"));
    QCOMPARE(object->property("appVisible").toBool(), true);
    QCOMPARE(object->property("planExtension").toString(), QStringLiteral("plan"));
    // Unit settings store these numbers, so the values of the enum must stay as they are: with
    // another numbering a stored 0 would no longer mean feet.
    QCOMPARE(object->property("feet").toInt(), 0);
    QCOMPARE(object->property("knots").toInt(), 4);
    // The video source is "Video Stream Disabled" by default, so no stream counts as configured.
    QCOMPARE(object->property("configured").toBool(), false);
    // QML never takes the groups over.
    QCOMPARE(QQmlEngine::objectOwnership(manager.appSettings()), QQmlEngine::CppOwnership);

    // QML may use the group types by name, for their enums for instance, but must not create one,
    // because groups come from the manager alone.
    QQmlComponent create(&engine);
    create.setData("import Korvane.SettingsManager 1.0\nAppSettings {}", QUrl());
    // The text is compiled as soon as it is set, so the error shows without any attempt to create
    // the object.
    QVERIFY(create.isError());
    QVERIFY2(create.errorString().contains(QStringLiteral("Reference only")), qPrintable(create.errorString()));
}

QTEST_MAIN(tst_SettingsManager)
#include "tst_SettingsManager.moc"
