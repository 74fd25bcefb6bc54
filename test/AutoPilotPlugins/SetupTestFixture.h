#pragma once

// Shared by the vehicle setup tests: the vehicle tests' process (settings file, core plugin, vehicle
// manager, links to scripted vehicles over UDP), application messages and setup-view requests
// recorded, and a ground-station vehicle brought up with the test vehicle's parameters downloaded.
// Parameters of other components (the WiFi bridge is component 240) come as PARAM_VALUE messages of
// that component, as a real bridge sends them.

#include "../parameters/ParameterTestSupport.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "TestVehicle.h"
#include "TestVehicleCommands.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "mavlink_wire.h"
#include "msgs/command_long.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"
#include "msgs/rc_channels.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtTest/QSignalSpy>

#include <array>
#include <cstring>
#include <functional>

class SetupTestBackend : public VehicleTestBackend
{
public:
    void showVehicleConfig() override { vehicleConfigRequests++; }
    void showAppNotice(const QString& message) override { notices << message; }
    int vehicleConfigRequests = 0;
    QStringList notices;
};

namespace SetupTest {

constexpr int msgIdParamSet = 23;
constexpr int msgIdCommandLong = 76;

inline void useTestTiming()
{
    ParameterManager::Timing timing;
    timing.initialRequestMsecs = 400;
    timing.waitMsecs = 200;
    ParameterManager::setDefaultTiming(timing);
}

// Once per test process, in initTestCase.
inline void initProcess(const QString& name)
{
    VehicleTest::initProcess(name);
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    useTestTiming();
}

// Starts the test vehicle, links it, waits until it is the active vehicle and its parameters are
// downloaded; null on failure. beforeParameters runs on the new vehicle before the download (for
// what the setup plug-in reads when the parameters become ready, such as the firmware version).
inline Vehicle* connectWithParameters(
    TestVehicle& testVehicle, VehicleTest::Links& links, const std::function<void(Vehicle*)>& beforeParameters = {})
{
    Vehicle* const vehicle = ParameterTest::connectVehicle(testVehicle, links);
    MultiVehicleManager* const manager = MultiVehicleManager::instance();
    if (!vehicle || !QTest::qWaitFor([&] { return manager->activeVehicle() == vehicle; }, 3000)) {
        return nullptr;
    }
    if (beforeParameters) {
        beforeParameters(vehicle);
    }
    return ParameterTest::downloadParameters(testVehicle, vehicle) ? vehicle : nullptr;
}

// A PARAM_VALUE of another component of the test vehicle, integer values bytewise (as PX4 and the
// bridge send them). Returns once the ground station has the parameter.
inline bool sendComponentParameter(TestVehicle& testVehicle, Vehicle* vehicle, int componentId, const QString& name,
    quint32 value, uint8_t type = 5 /* MAV_PARAM_TYPE_UINT32 */)
{
    char id[16] = {};
    std::memcpy(id, name.toLatin1().constData(), size_t(std::min<qsizetype>(16, name.size())));
    float wire = 0;
    std::memcpy(&wire, &value, 4);
    mavlink_message_t message {};
    mavlink_pack_param_value(uint8_t(testVehicle.systemId()), uint8_t(componentId), TestVehicle::packChannel, &message,
        id, wire, type, 1, 0);
    testVehicle.sendMessage(message);
    ParameterManager* const parameters = vehicle->parameterManager();
    return QTest::qWaitFor([&] { return parameters->parameterExists(componentId, name); }, 2000);
}

// The PARAM_SETs the test vehicle received, in order: the parameter manager tests' reader.
using ParameterTest::ParamSet;
using ParameterTest::paramSets;

// The last value written to the parameter (float form), or NaN when none was.
inline float lastWritten(const TestVehicle& vehicle, const QString& name)
{
    float value = qQNaN();
    for (const ParamSet& set : paramSets(vehicle)) {
        if (set.name == name) {
            value = set.value;
        }
    }
    return value;
}

// The COMMAND_LONGs the test vehicle received (any target component), in order.
inline QList<mavlink_command_long_t> commandLongs(const TestVehicle& vehicle)
{
    QList<mavlink_command_long_t> commands;
    for (const TestVehicle::Frame& frame : vehicle.receivedOf(msgIdCommandLong)) {
        mavlink_command_long_t decoded {};
        mavlink_decode_command_long(&frame.message, &decoded);
        commands.append(decoded);
    }
    return commands;
}

using Channels = std::array<uint16_t, 18>;
constexpr uint16_t unusedChannel = 65535;

inline void sendRcChannels(TestVehicle& vehicle, uint8_t count, const Channels& c)
{
    vehicle.send(mavlink_pack_rc_channels, uint32_t(0), count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
        c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17], uint8_t(255));
}

} // namespace SetupTest
