// The setup plug-in's state against a scripted vehicle over UDP: the parameter download makes the
// vehicle's plug-in (the generic one, or one a test firmware plugin makes with scripted components)
// work out whether the vehicle is set up, tell the operator when it is not and ask for the setup
// view; a trigger parameter the vehicle reports anew recomputes the state without any other call.

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "GenericAutoPilotPlugin.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SetupTestFixture.h"
#include "VehicleComponent.h"

#include <QtTest/QtTest>

namespace {

constexpr int scriptedAutopilot = 4; // an autopilot no real factory serves
// Compared with whole recorded messages and notices, so it must match the operator's text word for
// word; a reworded text would make the "not told" checks pass without proving anything.
const QString setupText = QStringLiteral("One or more vehicle components require setup prior to flight.");

// Filled from brace lists in the tests, so the field order matters: name, kind, requiresSetup,
// trigger.
struct ComponentScript {
    QString name;
    AutoPilotPlugin::KnownVehicleComponent known = AutoPilotPlugin::UnknownVehicleComponent;
    bool requiresSetup = true;
    QString trigger; // complete while this parameter is not 0; always complete without one
};

// Complete while its trigger parameter is not 0.
class ScriptedComponent : public VehicleComponent
{
public:
    // The script is copied into a const member, so clearing the factory's scripts later cannot
    // change a component that already exists.
    ScriptedComponent(const ComponentScript& script, Vehicle* vehicle, AutoPilotPlugin* autopilot)
        : VehicleComponent(vehicle, autopilot, script.known, autopilot)
        , _script(script)
    {
    }

    QString name() const override { return _script.name; }
    QString description() const override { return QString(); }
    QString iconResource() const override { return QString(); }
    bool requiresSetup() const override { return _script.requiresSetup; }
    // Reads the parameter anew on every call and caches nothing. With trigger TEST_RADIO, a value
    // of 0 gives false and 1 gives true; a parameter that is not found gives false as well.
    bool setupComplete() const override
    {
        if (_script.trigger.isEmpty()) {
            return true;
        }
        Fact* const fact = autopilotPlugin()->defaultComponentParameter(_script.trigger);
        return fact && fact->rawValue().toInt() != 0;
    }
    QUrl setupSource() const override { return QUrl(QStringLiteral("qrc:/none.qml")); }
    QUrl summaryQmlSource() const override { return QUrl(); }
    // Names the same parameter that setupComplete() reads, so a change of the one input of the
    // rule can lead to a recomputation. Without a trigger the state is constant and there is
    // nothing to watch.
    QStringList setupCompleteTriggerParameters() const override
    {
        return _script.trigger.isEmpty() ? QStringList() : QStringList { _script.trigger };
    }

private:
    const ComponentScript _script;
};

class ScriptedAutoPilotPlugin : public AutoPilotPlugin
{
public:
    // Takes copies of both settings: a living plug-in keeps its script even after init() has
    // cleared the factory's for the next test.
    ScriptedAutoPilotPlugin(const QList<ComponentScript>& scripts, bool strayElement, Vehicle* vehicle)
        : AutoPilotPlugin(vehicle, nullptr)
        , _scripts(scripts)
        , _strayElement(strayElement)
    {
    }

    // Builds the list on the first call and hands out a reference to the member afterwards, so
    // callers see the same components each time. With no script and no stray element the list
    // stays empty, and a later call merely finds nothing to add again.
    const QVariantList& vehicleComponents() override
    {
        if (_components.isEmpty()) {
            if (_strayElement) {
                // A plain QObject, which a cast to VehicleComponent turns into null. It goes in
                // first, so whoever walks the list meets it before a real component. The variant
                // holds just the pointer; the object is a member of the plug-in.
                _components.append(QVariant::fromValue<QObject*>(&_stray));
            }
            for (const ComponentScript& script : _scripts) {
                auto* const component = new ScriptedComponent(script, vehicle(), this);
                // A step of its own after construction, because virtual calls made from a base
                // constructor would not reach the overrides of ScriptedComponent.
                component->connectSetupTriggers();
                _components.append(QVariant::fromValue<QObject*>(component));
            }
        }
        return _components;
    }
    QString prerequisiteSetup(VehicleComponent*) const override { return QString(); }

private:
    const QList<ComponentScript> _scripts;
    const bool _strayElement;
    QObject _stray;
    QVariantList _components;
};

// Both settings are read at the moment a vehicle's plug-in is made, so a test has to fill them in
// before it connects.
class ScriptedSetupFirmwarePlugin : public FirmwarePlugin
{
public:
    AutoPilotPlugin* createAutoPilotPlugin(Vehicle* vehicle) override
    {
        return new ScriptedAutoPilotPlugin(scripts, strayElement, vehicle);
    }

    QList<ComponentScript> scripts;
    bool strayElement = false;
};

class ScriptedSetupFactory : public FirmwarePluginFactory
{
public:
    // Gives every vehicle the same plug-in object, whatever the arguments. It is a member, so the
    // factory has to outlive the vehicles that use it.
    FirmwarePlugin* firmwarePluginForAutopilot(int, int) override { return &plugin; }
    // Claims the scripted autopilot alone, which leaves a vehicle with autopilot 0 to the generic
    // plug-in.
    QList<int> supportedFirmwareClasses() const override { return { scriptedAutopilot }; }

    ScriptedSetupFirmwarePlugin plugin;
};

} // namespace

// Each test follows one path: script the components, give the test vehicle its parameters,
// connect, then read the plug-in's state and what the backend recorded of messages, notices and
// requests for the setup view.
class tst_AutoPilotPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void genericPluginIsSetUp();
    void incompleteVehicleAsksForSetup_data();
    void incompleteVehicleAsksForSetup();
    void armedVehicleIsToldWithoutADialog();
    void returningVehicleIsToldInANotice();
    void triggerParameterRecomputes();
    void findKnownVehicleComponent();
    void strayElementIsSkipped();

private:
    // Under a system id no earlier connection of the process used, unless one is given: the vehicles
    // seen since the start are remembered.
    Vehicle* _connect(TestVehicle& testVehicle, int autopilot, int systemId = 0);

    // Starts at 1 because 0 is the value with which _connect() is asked to pick an id.
    int _nextSystemId = 1;

    // Members are destroyed in reverse order, so the links go before the backend here too, as in
    // cleanup().
    std::unique_ptr<SetupTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
    ScriptedSetupFactory* _factory = nullptr; // lives for the process, as the real factories do
};

void tst_AutoPilotPlugin::initTestCase()
{
    SetupTest::initProcess(QStringLiteral("TalvenkoAutoPilotPluginTest"));
    _factory = new ScriptedSetupFactory();
}

// Runs before every test and every data row, so the counts of messages, notices and setup requests
// start from zero each time.
void tst_AutoPilotPlugin::init()
{
    _backend = std::make_unique<SetupTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
    // The factory lives on between tests, so the components of the previous test would otherwise
    // turn up in the next vehicle.
    _factory->plugin.scripts.clear();
    _factory->plugin.strayElement = false;
}

// Undoes init() in reverse: the backend is still there while the links close.
void tst_AutoPilotPlugin::cleanup()
{
    _links.reset();
    _backend.reset();
}

Vehicle* tst_AutoPilotPlugin::_connect(TestVehicle& testVehicle, int autopilot, int systemId)
{
    // An id is used up only when none is given. The field has 8 bits, so the counter must stay
    // below 256 for all tests and rows of one run together.
    testVehicle.setSystemId(uint8_t(systemId > 0 ? systemId : _nextSystemId++));
    // Has to be set before connecting, since the autopilot number decides which factory serves the
    // vehicle.
    testVehicle.setAutopilot(uint8_t(autopilot));
    return SetupTest::connectWithParameters(testVehicle, *_links);
}

void tst_AutoPilotPlugin::genericPluginIsSetUp()
{
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("ANY_PARAM"), 1);
    Vehicle* const vehicle = _connect(testVehicle, 0); // MAV_AUTOPILOT_GENERIC
    QVERIFY(vehicle);
    auto* const plugin = qobject_cast<GenericAutoPilotPlugin*>(vehicle->autopilotPlugin());
    // The cast gives null for a ScriptedAutoPilotPlugin, so this also shows that the test factory
    // was not asked.
    QVERIFY(plugin);
    // With no components there is nothing left incomplete, so an empty list counts as set up.
    QVERIFY(plugin->setupComplete());
    QVERIFY(plugin->vehicleComponents().isEmpty());
    QVERIFY(!_backend->messages.contains(setupText));
    QCOMPARE(_backend->vehicleConfigRequests, 0);
}

void tst_AutoPilotPlugin::incompleteVehicleAsksForSetup_data()
{
    QTest::addColumn<bool>("requiresSetup");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("complete");

    QTest::newRow("incomplete, takes part") << true << 0 << false;
    // requiresSetup plays no part in the vehicle's state.
    QTest::newRow("incomplete, needs no setup") << false << 0 << false;
    QTest::newRow("complete") << true << 1 << true;
}

void tst_AutoPilotPlugin::incompleteVehicleAsksForSetup()
{
    QFETCH(bool, requiresSetup);
    QFETCH(int, value);
    QFETCH(bool, complete);

    // "Ready" has no trigger and is always complete, so the state hangs on "Radio" alone: one
    // incomplete component out of two is enough to make the vehicle incomplete.
    _factory->plugin.scripts = {
        { QStringLiteral("Ready"), AutoPilotPlugin::UnknownVehicleComponent, true, QString() },
        { QStringLiteral("Radio"), AutoPilotPlugin::KnownRadioVehicleComponent, requiresSetup,
            QStringLiteral("TEST_RADIO") },
    };
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("TEST_RADIO"), float(value));
    Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot);
    QVERIFY(vehicle);
    AutoPilotPlugin* const plugin = vehicle->autopilotPlugin();
    QCOMPARE(plugin->setupComplete(), complete);
    // Counts rather than looks for the text, so telling the operator twice would fail as well.
    QCOMPARE(_backend->messages.count(setupText), complete ? 0 : 1);
    QCOMPARE(_backend->vehicleConfigRequests, complete ? 0 : 1);
    // Holds for every row: an unarmed vehicle seen for the first time is told in a message, not in
    // a notice.
    QVERIFY(_backend->notices.isEmpty());
}

// A vehicle already armed when its parameters arrive is told of its setup without a dialog.
void tst_AutoPilotPlugin::armedVehicleIsToldWithoutADialog()
{
    _factory->plugin.scripts = {
        { QStringLiteral("Ready"), AutoPilotPlugin::UnknownVehicleComponent, true, QString() },
        { QStringLiteral("Radio"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QStringLiteral("TEST_RADIO") },
    };
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("TEST_RADIO"), 0.0f);
    // Set before connecting, so that the vehicle is already armed when the download ends and the
    // plug-in chooses how to tell the operator.
    testVehicle.setMode(128 /* MAV_MODE_FLAG_SAFETY_ARMED */, 0);
    Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot);
    QVERIFY(vehicle);
    // Guards the premise: for an unarmed vehicle the counts below would belong to the other case.
    QVERIFY(vehicle->armed());
    QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
    // The same text moves from the messages to the notices, while the setup view is still asked
    // for once.
    QCOMPARE(_backend->notices.count(setupText), 1);
    QCOMPARE(_backend->messages.count(setupText), 0);
    QCOMPARE(_backend->vehicleConfigRequests, 1);
}

// The same vehicle back (same system id and firmware) with the same components open is told in a
// notice and leaves the window where it is; back with other components open, it is taken to setup.
void tst_AutoPilotPlugin::returningVehicleIsToldInANotice()
{
    _factory->plugin.scripts = {
        { QStringLiteral("Radio"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QStringLiteral("TEST_RADIO") },
        { QStringLiteral("Power"), AutoPilotPlugin::KnownPowerVehicleComponent, true, QStringLiteral("TEST_POWER") },
    };
    // Drawn once and passed in every round; with 0 each round would get a new id and count as a
    // vehicle never seen before.
    const int systemId = _nextSystemId++;
    // The expected counts add up over the rounds, since one backend serves all three. Round 1
    // gives one message. Round 2 has Radio and Power open again, so one notice is added. In round
    // 3 Power is complete and only Radio is open, which differs from before, so a second message
    // comes.
    for (const auto& [power, messages, notices] :
        { std::tuple { 0.0f, 1, 0 }, std::tuple { 0.0f, 1, 1 }, std::tuple { 1.0f, 2, 1 } }) {
        _links = std::make_unique<VehicleTest::Links>();
        TestVehicle testVehicle;
        testVehicle.parameters().set(QStringLiteral("TEST_RADIO"), 0.0f);
        testVehicle.parameters().set(QStringLiteral("TEST_POWER"), power);
        Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot, systemId);
        QVERIFY(vehicle);
        QVERIFY(!vehicle->autopilotPlugin()->setupComplete());
        QCOMPARE(_backend->messages.count(setupText), messages);
        QCOMPARE(_backend->notices.count(setupText), notices);
        // The request for the setup view goes with the message, not with the notice, so it stays
        // at 1 in round 2 and reaches 2 in round 3.
        QCOMPARE(_backend->vehicleConfigRequests, messages);
        _links.reset();
        // The old vehicle must be gone before the next round, or the same system id would meet the
        // vehicle still listed instead of making a new one.
        QTRY_COMPARE(MultiVehicleManager::instance()->vehicles()->count(), 0);
    }
}

void tst_AutoPilotPlugin::triggerParameterRecomputes()
{
    _factory->plugin.scripts = {
        { QStringLiteral("Radio"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QStringLiteral("TEST_RADIO") },
        { QStringLiteral("Power"), AutoPilotPlugin::KnownPowerVehicleComponent, true, QStringLiteral("TEST_POWER") },
    };
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("TEST_RADIO"), 0);
    testVehicle.parameters().set(QStringLiteral("TEST_POWER"), 0);
    Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot);
    QVERIFY(vehicle);
    AutoPilotPlugin* const plugin = vehicle->autopilotPlugin();
    QVERIFY(!plugin->setupComplete());
    // Created after connecting, so only changes from here on are counted.
    QSignalSpy changed(plugin, &AutoPilotPlugin::setupCompleteChanged);

    // The vehicle reports the parameters anew (as after a calibration on board).
    TestVehicleParameters& parameters = testVehicle.parameters();
    // The new value is stored first and then sent, so the report carries 1 and not the old 0.
    parameters.set(QStringLiteral("TEST_RADIO"), 1);
    parameters.sendValue(parameters.indexOf(QStringLiteral("TEST_RADIO")));
    Fact* const radio = vehicle->parameterManager()->getParameter(-1, QStringLiteral("TEST_RADIO"));
    // Waits on the parameter because the plug-in's own state is not going to change; without the
    // wait, the next two checks would pass before the report had even arrived.
    QTRY_COMPARE(radio->rawValue().toInt(), 1);
    QVERIFY(!plugin->setupComplete()); // the power component is still incomplete
    // The signal stands for a changed result, not for a recomputation: incomplete before and
    // incomplete after gives no signal.
    QCOMPARE(changed.count(), 0);

    parameters.set(QStringLiteral("TEST_POWER"), 1);
    parameters.sendValue(parameters.indexOf(QStringLiteral("TEST_POWER")));
    QTRY_VERIFY(plugin->setupComplete());
    QCOMPARE(changed.count(), 1);

    // And back: an operator's write that makes a component incomplete again.
    vehicle->parameterManager()->getParameter(-1, QStringLiteral("TEST_POWER"))->setRawValue(0);
    // Checked without waiting, so the recomputation has to happen within setRawValue().
    QVERIFY(!plugin->setupComplete());
    QCOMPARE(changed.count(), 2);
    // Only the first parameters-ready asks for the setup view.
    QCOMPARE(_backend->vehicleConfigRequests, 1);
}

void tst_AutoPilotPlugin::findKnownVehicleComponent()
{
    // Two components share the Radio kind to show which one is found: the first in list order,
    // "Radio A".
    _factory->plugin.scripts = {
        { QStringLiteral("Other"), AutoPilotPlugin::UnknownVehicleComponent, false, QString() },
        { QStringLiteral("Radio A"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QString() },
        { QStringLiteral("Radio B"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QString() },
    };
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("ANY_PARAM"), 1);
    Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot);
    QVERIFY(vehicle);
    AutoPilotPlugin* const plugin = vehicle->autopilotPlugin();
    // No component here has a trigger, so all of them are complete whatever ANY_PARAM holds.
    QVERIFY(plugin->setupComplete());

    // "Other" is of this very kind and still is not returned: the unknown kind never counts as a
    // match.
    QCOMPARE(plugin->findKnownVehicleComponent(AutoPilotPlugin::UnknownVehicleComponent), nullptr);
    VehicleComponent* const radio = plugin->findKnownVehicleComponent(AutoPilotPlugin::KnownRadioVehicleComponent);
    QVERIFY(radio);
    QCOMPARE(radio->name(), QStringLiteral("Radio A"));
    QVERIFY(plugin->knownVehicleComponentAvailable(AutoPilotPlugin::KnownRadioVehicleComponent));
    QVERIFY(!plugin->knownVehicleComponentAvailable(AutoPilotPlugin::KnownPowerVehicleComponent));
    QVERIFY(!plugin->knownVehicleComponentAvailable(AutoPilotPlugin::UnknownVehicleComponent));
}

void tst_AutoPilotPlugin::strayElementIsSkipped()
{
    // The flag is copied when the plug-in is made, so it has to be set before connecting.
    _factory->plugin.strayElement = true;
    _factory->plugin.scripts = {
        { QStringLiteral("Radio"), AutoPilotPlugin::KnownRadioVehicleComponent, true, QStringLiteral("TEST_RADIO") },
    };
    TestVehicle testVehicle;
    testVehicle.parameters().set(QStringLiteral("TEST_RADIO"), 1);
    // Once while computing the state and once while connecting the components.
    const char* const warning = "AutoPilotPlugin::_recalcSetupComplete Incorrectly typed VehicleComponent";
    // Each call covers one warning and fails the test if that warning does not come, so the two
    // calls demand exactly two. They stand before the connect because the warnings appear during
    // it.
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::ignoreMessage(QtWarningMsg, warning);
    Vehicle* const vehicle = _connect(testVehicle, scriptedAutopilot);
    QVERIFY(vehicle);
    // Radio is complete, so true here means that the stray element was not counted as an
    // incomplete component.
    QVERIFY(vehicle->autopilotPlugin()->setupComplete());
}

QTEST_GUILESS_MAIN(tst_AutoPilotPlugin)
#include "tst_AutoPilotPlugin.moc"
