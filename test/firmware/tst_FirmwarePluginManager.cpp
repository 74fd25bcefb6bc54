// Which plugin serves which vehicle: factories asked in register order, the one generic plugin for
// everything they leave, the known firmware classes and the vehicle classes of each.

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "FirmwarePluginManager.h"

#include <QtTest/QtTest>

#include <map>
#include <memory>

namespace {

// Shaped like the ArduPilot factory: one plugin per airframe family, made on first demand.
class FamilyFactory : public FirmwarePluginFactory
{
public:
    // A null return leaves the pair to the manager, which falls back to its generic plugin.
    // Autopilot 3 with type 20 lands in the 19 to 25 range and shares a plugin with type 1, while
    // type 5 matches no range and gets null.
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int vehicleType) override
    {
        if (autopilotType != 3) {
            return nullptr;
        }
        // Minus one stands for no family; the keys used below are the lowest vehicle type of each
        // family, 1, 2, 10 and 12.
        int family = -1;
        if (vehicleType == 1 || (vehicleType >= 19 && vehicleType <= 25)) {
            family = 1; // plane
        } else if ((vehicleType >= 2 && vehicleType <= 4) || (vehicleType >= 13 && vehicleType <= 15)) {
            family = 2; // copter
        } else if (vehicleType == 10 || vehicleType == 11) {
            family = 10; // rover
        } else if (vehicleType == 12) {
            family = 12; // sub
        }
        if (family < 0) {
            return nullptr;
        }
        // The reference matters: operator[] inserts an empty pointer for a family not seen before,
        // and the assignment below fills that slot in the map, so the next call for the family
        // returns the same object.
        std::unique_ptr<FirmwarePlugin>& plugin = plugins[family];
        if (!plugin) {
            plugin = std::make_unique<FirmwarePlugin>();
        }
        return plugin.get();
    }
    QList<int> supportedFirmwareClasses() const override
    {
        // Counted so that knownFirmwareClasses() can tell a repeated query of the factory from an
        // answer the manager kept; mutable because this method is const.
        classesAsked++;
        return { 3 };
    }

    std::map<int, std::unique_ptr<FirmwarePlugin>> plugins;
    mutable int classesAsked = 0;
};

// Shaped like the PX4 factory: one plugin for every vehicle type.
class SingleFactory : public FirmwarePluginFactory
{
public:
    // The vehicle type is ignored, so even 12 with type 0 gets the one plugin, where the family
    // factory refuses type 0.
    FirmwarePlugin* firmwarePluginForAutopilot(int autopilotType, int) override
    {
        return autopilotType == 12 ? &plugin : nullptr;
    }
    QList<int> supportedFirmwareClasses() const override { return { 12 }; }

    FirmwarePlugin plugin;
};

} // namespace

class tst_FirmwarePluginManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pluginChoice_data();
    void pluginChoice();
    void samePluginForSamePair();
    void knownFirmwareClasses();
    void vehicleClassesForFirmwareClass_data();
    void vehicleClassesForFirmwareClass();

private:
    FirmwarePlugin* _plugin(const QString& name);

    // Registered in this order, as the firmware libraries register theirs.
    FamilyFactory _family;
    // Members are built in declaration order, and knownFirmwareClasses() expects 3 ahead of 12, so
    // this one stays after _family.
    SingleFactory _single;
};

void tst_FirmwarePluginManager::init()
{
    // The pattern matches any warning with text, so an unexpected one fails the running test.
    // QtTest drops such patterns after each test function, so they are set again here, before each
    // one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

// Turns the name in a data row into the plugin object expected for it. The single plugin is taken
// straight from its factory, the others by asking the manager for a representative pair, such as 3
// and 2 for copter.
FirmwarePlugin* tst_FirmwarePluginManager::_plugin(const QString& name)
{
    FirmwarePluginManager* const manager = FirmwarePluginManager::instance();
    if (name == QLatin1String("generic")) {
        return manager->pluginForVehicle(0, 0);
    }
    if (name == QLatin1String("single")) {
        return &_single.plugin;
    }
    static const std::map<QString, std::pair<int, int>> families = {
        { QStringLiteral("plane"), { 3, 1 } },
        { QStringLiteral("copter"), { 3, 2 } },
        { QStringLiteral("rover"), { 3, 10 } },
        { QStringLiteral("sub"), { 3, 12 } },
    };
    // at() throws on a name missing from the table, so a new family name in the data rows needs an
    // entry there.
    const auto pair = families.at(name);
    return manager->pluginForVehicle(pair.first, pair.second);
}

void tst_FirmwarePluginManager::pluginChoice_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("plugin");
    QTest::newRow("ArduPilot fixed wing") << 3 << 1 << "plane";
    QTest::newRow("ArduPilot VTOL") << 3 << 20 << "plane";
    QTest::newRow("ArduPilot quadrotor") << 3 << 2 << "copter";
    QTest::newRow("ArduPilot helicopter") << 3 << 4 << "copter";
    QTest::newRow("ArduPilot tricopter") << 3 << 15 << "copter";
    QTest::newRow("ArduPilot boat") << 3 << 11 << "rover";
    QTest::newRow("ArduPilot submarine") << 3 << 12 << "sub";
    QTest::newRow("ArduPilot antenna tracker") << 3 << 5 << "generic";
    QTest::newRow("ArduPilot generic type") << 3 << 0 << "generic";
    QTest::newRow("PX4 quadrotor") << 12 << 2 << "single";
    QTest::newRow("PX4 generic type") << 12 << 0 << "single";
    QTest::newRow("generic autopilot") << 0 << 2 << "generic";
    QTest::newRow("invalid autopilot") << 8 << 2 << "generic";
    QTest::newRow("unknown autopilot") << 77 << 1 << "generic";
}

void tst_FirmwarePluginManager::pluginChoice()
{
    QFETCH(int, autopilot);
    QFETCH(int, vehicleType);
    QFETCH(QString, plugin);
    FirmwarePlugin* const chosen = FirmwarePluginManager::instance()->pluginForVehicle(autopilot, vehicleType);
    QVERIFY(chosen);
    QCOMPARE(chosen, _plugin(plugin));
}

void tst_FirmwarePluginManager::samePluginForSamePair()
{
    FirmwarePluginManager* const manager = FirmwarePluginManager::instance();
    QCOMPARE(manager->pluginForVehicle(3, 20), manager->pluginForVehicle(3, 1));
    QVERIFY(manager->pluginForVehicle(3, 1) != manager->pluginForVehicle(3, 2));
    QCOMPARE(manager->pluginForVehicle(0, 0), manager->pluginForVehicle(8, 6));
    QCOMPARE(manager->factoryForFirmwareClass(12), &_single);
    QCOMPARE(manager->factoryForFirmwareClass(7), nullptr);
}

void tst_FirmwarePluginManager::knownFirmwareClasses()
{
    FirmwarePluginManager* const manager = FirmwarePluginManager::instance();
    const QList<int> known = manager->knownFirmwareClasses();
    QCOMPARE(known, QList<int>({ 3, 12, 0 }));
    // The manager is one instance shared by the test functions and may have asked the factory
    // earlier, so the count is compared with a snapshot rather than a fixed number.
    const int asked = _family.classesAsked;
    QCOMPARE(manager->knownFirmwareClasses(), known);
    QCOMPARE(_family.classesAsked, asked);
}

void tst_FirmwarePluginManager::vehicleClassesForFirmwareClass_data()
{
    QTest::addColumn<int>("firmwareClass");
    QTest::addColumn<QList<int>>("classes");
    const QList<int> all = { 1, 10, 12, 2, 20, 0 };
    QTest::newRow("generic: all but generic") << 0 << QList<int>({ 1, 10, 12, 2, 20 });
    QTest::newRow("ArduPilot") << 3 << all;
    QTest::newRow("PX4") << 12 << all;
    QTest::newRow("unknown") << 7 << QList<int>();
}

void tst_FirmwarePluginManager::vehicleClassesForFirmwareClass()
{
    QFETCH(int, firmwareClass);
    QFETCH(QList<int>, classes);
    if (firmwareClass == 7) {
        // Has to come before the call: it announces the one warning that init() would otherwise
        // turn into a failure, and the test also fails if the warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, "Request for unknown firmware plugin factory 7");
    }
    QCOMPARE(FirmwarePluginManager::instance()->vehicleClassesForFirmwareClass(firmwareClass), classes);
}

QTEST_GUILESS_MAIN(tst_FirmwarePluginManager)
#include "tst_FirmwarePluginManager.moc"
