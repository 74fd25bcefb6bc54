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

constexpr uint32_t systemTimeId = 2; // SYSTEM_TIME

// The vehicle made from the test vehicle's first HEARTBEAT; null when none came.
inline Vehicle* connectVehicle(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    if (!testVehicle.start()) {
        return nullptr;
    }
    links.connect(testVehicle, QStringLiteral("Link %1").arg(testVehicle.systemId()));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    if (!added.wait(2000)) {
        return nullptr;
    }
    testVehicle.clearReceived();
    return added.first().first().value<Vehicle*>();
}

// Sends the message, then a SYSTEM_TIME of the vehicle's own, and waits until that arrives: the
// vehicle handles its messages in order, so the first has been handled by then.
inline bool sendAndSettle(TestVehicle& testVehicle, Vehicle* vehicle, const mavlink_message_t& message)
{
    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    testVehicle.sendMessage(message);
    testVehicle.send(mavlink_pack_system_time, uint64_t(1), uint32_t(2));
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& arguments : received) {
                if (arguments.first().value<mavlink_message_t>().msgid == systemTimeId) {
                    return true;
                }
            }
            return false;
        },
        2000);
}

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
