// Per-vehicle services of the areas above the vehicle, registered with the multi-vehicle manager:
// which vehicles get one, when, how they are found again and when they go.

#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Stands for a service of a higher area; it keeps what it saw of its vehicle.
class RecordingService : public QObject
{
    Q_OBJECT

public:
    // The parameter manager is sampled while the factory runs, so sawParameterManager tells
    // whether the vehicle was already that far when its service was made, not whether it got there
    // later.
    explicit RecordingService(Vehicle& vehicle)
        : vehicle(&vehicle)
        , sawParameterManager(vehicle.parameterManager() != nullptr)
    {
    }
    ~RecordingService() override
    {
        // The vehicle's own parts are still there while its services go.
        if (onDestroyed) {
            // Reads through the raw vehicle pointer, so the Vehicle must still answer calls when
            // its services are destroyed.
            onDestroyed(vehicle->parameterManager() != nullptr);
        }
    }

    Vehicle* vehicle = nullptr;
    bool sawParameterManager = false;
    // Empty unless a test sets it, so the services of other vehicles go without a callback.
    std::function<void(bool parametersStillThere)> onDestroyed;
};

// Takes no parent in its constructor, so a parent found later was set by whoever called the
// factory.
class LiveOnlyService : public QObject
{
    Q_OBJECT
};

class tst_VehicleServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void offlineVehicleGetsLateRegistration();
    void liveVehicleHasServicesWhenAdded();
    void secondRegistrationOfKeyKeepsFirst();
    void servicesGoBeforeTheVehicleParts();

private:
    MultiVehicleManager* _manager = nullptr;
    std::unique_ptr<VehicleTestBackend> _backend;
};

void tst_VehicleServices::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoVehicleServicesTest"));
    _manager = MultiVehicleManager::instance();
    // QSignalSpy keeps signal arguments as QVariant; the registered type is what lets
    // value<Vehicle*>() read the pointer back.
    qRegisterMetaType<Vehicle*>("Vehicle*");
    // Registered once for the whole run: the manager is shared by all tests here, so vehicles
    // connected in later tests get these services too.
    _manager->registerVehicleService<RecordingService>([](Vehicle& vehicle) { return new RecordingService(vehicle); });
    _manager->registerVehicleService<LiveOnlyService>([](Vehicle& vehicle) -> QObject* {
        return vehicle.isOfflineEditingVehicle() ? nullptr : new LiveOnlyService();
    });
}

void tst_VehicleServices::init()
{
    // The pattern matches every warning that is not empty, so an unexpected one fails the test. Qt
    // Test forgets the setting after each test function, which is why it is set in init() and not
    // once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // From the second test on, the new back end is built before the assignment destroys the
    // previous one.
    _backend = std::make_unique<VehicleTestBackend>();
}

void tst_VehicleServices::offlineVehicleGetsLateRegistration()
{
    // The offline-editing vehicle exists before the boot registers anything.
    Vehicle* const offline = _manager->offlineEditingVehicle();
    auto* const service = offline->service<RecordingService>();
    QVERIFY(service);
    QCOMPARE(service->vehicle, offline);
    QCOMPARE(service->parent(), offline);
    QVERIFY(service->sawParameterManager);
    // The key of a service is its class name, so the lookup by type and the lookup by name must
    // lead to the same object.
    QCOMPARE(offline->service(QByteArrayLiteral("RecordingService")), service);
    // A factory may decline a vehicle.
    QVERIFY(!offline->service<LiveOnlyService>());
    QVERIFY(!offline->service(QByteArrayLiteral("NoSuchService")));
}

void tst_VehicleServices::liveVehicleHasServicesWhenAdded()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    links.connect(testVehicle, QStringLiteral("UDP"));

    // Whoever hears of the vehicle finds its services already made.
    RecordingService* seenOnAdd = nullptr;
    LiveOnlyService* liveOnAdd = nullptr;
    // The lambda writes to locals by reference, so it has to be disconnected before this function
    // returns. It is connected ahead of the spy and so runs first when the signal is emitted.
    connect(_manager, &MultiVehicleManager::vehicleAdded, this, [&](Vehicle* vehicle) {
        seenOnAdd = vehicle->service<RecordingService>();
        liveOnAdd = vehicle->service<LiveOnlyService>();
    });
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    disconnect(_manager, &MultiVehicleManager::vehicleAdded, this, nullptr);

    auto* const vehicle = added.first().first().value<Vehicle*>();
    QVERIFY(seenOnAdd);
    QVERIFY(liveOnAdd);
    QCOMPARE(seenOnAdd->vehicle, vehicle);
    QCOMPARE(liveOnAdd->parent(), vehicle);
    // Each vehicle has a service object of its own; the factory's result is not shared between
    // vehicles.
    QVERIFY(seenOnAdd != _manager->offlineEditingVehicle()->service<RecordingService>());

    // No wait stands between clear() and the check, so the service must be destroyed by the time
    // clear() returns.
    QPointer<RecordingService> service(seenOnAdd);
    links.clear();
    QVERIFY(!service);
}

void tst_VehicleServices::secondRegistrationOfKeyKeepsFirst()
{
    Vehicle* const offline = _manager->offlineEditingVehicle();
    RecordingService* const first = offline->service<RecordingService>();
    bool secondCalled = false;
    // Must come before the registration. It lets this one warning through the rule set in init(),
    // and fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("registered twice.*RecordingService")));
    _manager->registerVehicleService<RecordingService>([&secondCalled](Vehicle& vehicle) {
        secondCalled = true;
        return new RecordingService(vehicle);
    });
    QVERIFY(!secondCalled);
    QCOMPARE(offline->service<RecordingService>(), first);
    // Adding under a key the vehicle has hands back the one it has.
    QCOMPARE(offline->addService(QByteArrayLiteral("RecordingService"), [](Vehicle& vehicle) {
        return new RecordingService(vehicle);
    }),
        first);
}

void tst_VehicleServices::servicesGoBeforeTheVehicleParts()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    VehicleTest::Links links;
    LinkInterface* const link = links.connect(testVehicle, QStringLiteral("UDP"));
    QSignalSpy added(_manager, &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(2000));
    auto* const vehicle = added.first().first().value<Vehicle*>();

    int destroyedCalls = 0;
    bool partsThere = false;
    // The counter and the flag are captured by reference, so the test waits for the vehicle to go
    // before it reads them and returns.
    vehicle->service<RecordingService>()->onDestroyed = [&](bool parametersStillThere) {
        ++destroyedCalls;
        partsThere = parametersStillThere;
    };
    QPointer<Vehicle> watched(vehicle);
    // Here the link itself is closed, and the vehicle may go later from the event loop, hence the
    // wait of up to three seconds on the guarded pointer.
    link->disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 3000);
    QCOMPARE(destroyedCalls, 1);
    QVERIFY(partsThere);
}

QTEST_GUILESS_MAIN(tst_VehicleServices)
#include "tst_VehicleServices.moc"
