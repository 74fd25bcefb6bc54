#pragma once

// Fixtures of the plan controller tests: the process set-up (the plan managers attached to every
// vehicle, short protocol timers), the offline-editing firmware and class a master's own vehicle
// follows, and a test vehicle over UDP that becomes the active vehicle with the plan capabilities
// of the test's choosing.

#include "AppSettings.h"
#include "MultiVehicleManager.h"
#include "PlanItemTestFixture.h"
#include "PlanManager.h"
#include "PlanMasterController.h"
#include "PlanVehicleServices.h"
#include "SettingsManager.h"
#include "TestVehicle.h"
#include "TestVehicleMission.h"
#include "TestVehicleVersion.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"

#include <QtTest/QtTest>

#include <memory>

namespace PlanMasterTest {

constexpr uint64_t capabilityMissionInt = 4; // MAV_PROTOCOL_CAPABILITY_MISSION_INT
constexpr uint64_t capabilityMavlink2 = 8192; // MAV_PROTOCOL_CAPABILITY_MAVLINK2
constexpr uint64_t capabilityFence = 16384; // MAV_PROTOCOL_CAPABILITY_MISSION_FENCE
constexpr uint64_t capabilityRally = 32768; // MAV_PROTOCOL_CAPABILITY_MISSION_RALLY
constexpr uint64_t capabilitiesAll = capabilityMissionInt | capabilityMavlink2 | capabilityFence | capabilityRally;

// Once per test process.
inline void initProcess(const QString& name)
{
    PlanItemTest::initProcess(name);
    KVXAppServices::setTestMode(true);
    registerPlanVehicleServices(*MultiVehicleManager::instance());
    PlanManager::setDefaultTiming(200, 100);
}

// What a master's own vehicle is edited as (firmware class 0, 3 or 12; vehicle class 1, 2, ...).
inline void setOfflineVehicle(int firmwareClass, int vehicleClass)
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    settings->offlineEditingFirmwareClass()->setRawValue(firmwareClass);
    settings->offlineEditingVehicleClass()->setRawValue(vehicleClass);
}

// A master as the plan view makes it (not the fly view's), started.
inline std::unique_ptr<PlanMasterController> planViewMaster()
{
    auto master = std::make_unique<PlanMasterController>();
    master->setFlyView(false);
    master->start();
    return master;
}

// A test vehicle linked over UDP, the active vehicle once connected; gone with the object. Its
// capabilities (fence and rally among them) and its MAVLink 2 protocol version reach the vehicle as a
// real one reports them, in AUTOPILOT_VERSION and PROTOCOL_VERSION during the bring-up; the fixture
// waits until the vehicle knows what it was told.
class OnlineVehicle
{
public:
    explicit OnlineVehicle(
        uint8_t autopilot = 12, uint8_t mavType = 2, uint64_t capabilities = capabilitiesAll, bool highLatency = false)
        : _version(testVehicle)
    {
        testVehicle.setVehicleType(mavType);
        testVehicle.setAutopilot(autopilot);
        testVehicle.mission().setArduPilot(autopilot == 3);
        _version.setCapabilities(capabilities);
        _version.setMaxProtocolVersion(200);
        _version.refuseComponentMetadata();
        if (!testVehicle.start()) {
            return;
        }
        links.connect(testVehicle, QStringLiteral("Plan vehicle"), highLatency);
        QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
        // This vehicle goes through the bring-up, where it reports its version and capabilities.
        InitialConnectStateMachine::setAutoStart(true);
        testVehicle.sendHeartbeat();
        const bool arrived = added.wait(3000);
        InitialConnectStateMachine::setAutoStart(false);
        if (!arrived) {
            return;
        }
        vehicle = added.first().first().value<Vehicle*>();
        // A high-latency link asks for neither; ArduPilot is not asked its protocol version.
        (void)QTest::qWaitFor(
            [this, highLatency, autopilot] {
                const bool reported = highLatency
                    || (vehicle->capabilitiesKnown() && (autopilot == 3 || vehicle->maxProtocolVersionKnown()));
                return reported && MultiVehicleManager::instance()->activeVehicle() == vehicle;
            },
            5000);
    }

    TestVehicle testVehicle;
    VehicleTest::Links links;
    Vehicle* vehicle = nullptr;

private:
    TestVehicleVersion _version;
};

} // namespace PlanMasterTest
