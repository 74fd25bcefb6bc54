#pragma once

// Helpers of the gimbal tests over the vehicle tests' fixture: a vehicle whose parameters are ready
// (the gimbal controller ignores everything before), its heading set by an ATTITUDE of the test
// vehicle, and a gimbal discovered the way a ground station finds one (the autopilot's heartbeat).

#include "Fact.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "TestVehicle.h"
#include "TestVehicleGimbal.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "msgs/attitude.h"
#include "msgs/system_time.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace GimbalTest {

// Short parameter download timings, once per process.
inline void shortenParameterTiming()
{
    ParameterManager::Timing timing;
    timing.initialRequestMsecs = 400;
    timing.waitMsecs = 200;
    ParameterManager::setDefaultTiming(timing);
}

inline bool makeParametersReady(TestVehicle& testVehicle, Vehicle* vehicle)
{
    ParameterManager* const parameters = vehicle->parameterManager();
    if (parameters->parametersReady()) {
        return true;
    }
    testVehicle.parameters().set(QStringLiteral("MNT1_TYPE"), 4.0f);
    parameters->refreshallParameters();
    return QTest::qWaitFor([parameters] { return parameters->parametersReady(); }, 5000);
}

// The vehicle's heading fact holds whole degrees, truncated: a little more than the degree is sent.
inline bool setHeading(TestVehicle& testVehicle, Vehicle* vehicle, int degrees)
{
    const double yaw = (degrees + 0.4) * M_PI / 180.0;
    testVehicle.send(
        mavlink_pack_attitude, uint32_t(0), 0.0f, 0.0f, float(yaw > M_PI ? yaw - 2 * M_PI : yaw), 0.0f, 0.0f, 0.0f);
    return QTest::qWaitFor([vehicle, degrees] { return vehicle->heading()->rawValue().toInt() == degrees; }, 3000);
}

inline Gimbal* listedGimbal(GimbalController* controller, int managerCompid, int deviceId)
{
    for (int i = 0; i < controller->gimbals()->count(); i++) {
        auto* const gimbal = controller->gimbals()->objectAt<Gimbal*>(i);
        if (gimbal->managerCompid()->rawValue().toInt() == managerCompid
            && gimbal->deviceId()->rawValue().toInt() == deviceId) {
            return gimbal;
        }
    }
    return nullptr;
}

// Until every command the vehicle sent has its answer and whatever the test vehicle answered with
// has arrived: discovery sends more requests than it needs, whose answers come after it is done.
inline bool settle(TestVehicle& testVehicle, Vehicle* vehicle)
{
    if (!QTest::qWaitFor([vehicle] { return vehicle->commandQueue()->count() == 0; }, 3000)) {
        return false;
    }
    constexpr uint32_t systemTimeId = 2;
    QSignalSpy received(vehicle, &Vehicle::mavlinkMessageReceived);
    // After the answers the test vehicle has scheduled.
    testVehicle.schedule(0, [&testVehicle] { testVehicle.send(mavlink_pack_system_time, uint64_t(1), uint32_t(2)); });
    return QTest::qWaitFor(
        [&received] {
            for (const QList<QVariant>& arguments : received) {
                if (arguments.first().value<mavlink_message_t>().msgid == systemTimeId) {
                    return true;
                }
            }
            return false;
        },
        3000);
}

// The autopilot's heartbeat starts discovery; the gimbal once it is listed and the exchange has
// settled, or null.
inline Gimbal* discover(TestVehicle& testVehicle, Vehicle* vehicle, TestVehicleGimbal& responder)
{
    GimbalController* const controller = vehicle->gimbalController();
    testVehicle.sendHeartbeat();
    Gimbal* gimbal = nullptr;
    const bool listed = QTest::qWaitFor(
        [&] {
            gimbal = listedGimbal(controller, responder.managerComponentId(), responder.deviceId());
            return gimbal != nullptr;
        },
        3000);
    return listed && settle(testVehicle, vehicle) ? gimbal : nullptr;
}

// Sends the responder's attitude as it stands and waits until the gimbal has taken it.
inline bool sendAttitude(TestVehicleGimbal& responder, Gimbal* gimbal)
{
    QSignalSpy taken(gimbal, &Gimbal::yawLockChanged);
    responder.sendAttitude();
    return taken.wait(3000);
}

} // namespace GimbalTest
