#pragma once

// What the telemetry tests share: a vehicle brought up from a scripted test vehicle over UDP, and
// sending a message so that whatever it does has been done when the call returns.

#include "Fact.h"
#include "FactGroup.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "msgs/system_time.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace TelemetryTest {


// The vehicle made from the test vehicle's first HEARTBEAT, as the autopilot the test vehicle
// is; null when none came. What the test vehicle received during the bring-up is forgotten.
inline Vehicle* connectVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = VehicleTest::linkVehicle(testVehicle, links, testVehicle.autopilot());
    if (vehicle) {
        testVehicle.clearReceived();
    }
    return vehicle;
}

using VehicleTest::sendAndSettle;

// A message of the test vehicle's own ids, packed by the given pack function.
template <typename... Fields, typename... Args>
mavlink_message_t pack(const TestVehicle& testVehicle,
    uint16_t (*packFunction)(uint8_t, uint8_t, uint8_t, mavlink_message_t*, Fields...), Args&&... args)
{
    mavlink_message_t message {};
    packFunction(testVehicle.systemId(), testVehicle.componentId(), TestVehicle::packChannel, &message,
        std::forward<Args>(args)...);
    return message;
}

inline double rawDouble(FactGroup* group, const QString& factName)
{
    return group->getFact(factName)->rawValue().toDouble();
}

} // namespace TelemetryTest
