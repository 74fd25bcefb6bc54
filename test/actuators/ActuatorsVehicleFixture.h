#pragma once

// Shared by the tests of the actuator configuration on a vehicle: the vehicle tests' process with
// the actuators hook installed, and a scripted PX4 vehicle over UDP that publishes the actuator
// metadata through component information and its parameters over the link. Connecting downloads
// both and initialises the vehicle's Actuators, as the PX4 setup does once the parameters are ready.

#include "Actuators.h"
#include "ComponentInformationManager.h"
#include "Fact.h"
#include "KvxTestPath.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "TestVehicleActuators.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleCommandQueue.h"
#include "VehicleTestFixture.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <memory>

namespace ActuatorsTest {

// Once per test process, in initTestCase.
inline void initProcess(const QString& name)
{
    VehicleTest::initProcess(name);
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
    ParameterManager::Timing timing;
    timing.initialRequestMsecs = 400;
    timing.waitMsecs = 200;
    ParameterManager::setDefaultTiming(timing);
    Actuators::registerVehicleHook(*MultiVehicleManager::instance());
}

inline QByteArray fixtureBytes(const QString& fileName)
{
    QFile file(kvxTestPath(KVX_ACTUATORS_FIXTURES_DIR "/") + fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Integer parameters as PX4 sends them (bytewise); floats where the name says so.
using Parameters = QList<QPair<QString, double>>;

// A quadrotor on "px4_outputs.json": motors 1 to 4 on the first four main outputs.
inline Parameters quadParameters()
{
    Parameters parameters { { "SYS_CTRL_ALLOC", 1 }, { "PWM_MAIN_EN", 1 }, { "DSHOT_3D_EN", 0 }, { "CA_AIRFRAME", 0 },
        { "CA_ROTOR_COUNT", 4 }, { "UAVCAN_EC_FUNC1", 0 }, { "UAVCAN_EC_FUNC2", 0 } };
    for (int i = 1; i <= 8; ++i) {
        parameters.append({ QStringLiteral("PWM_MAIN_FUNC%1").arg(i), i <= 4 ? 100 + i : 0 });
    }
    const double positions[4][2] = { { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 } };
    for (int i = 0; i < 4; ++i) {
        parameters.append({ QStringLiteral("CA_ROTOR%1_PX").arg(i), positions[i][0] });
        parameters.append({ QStringLiteral("CA_ROTOR%1_PY").arg(i), positions[i][1] });
        parameters.append({ QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0.0 });
        parameters.append({ QStringLiteral("CA_ROTOR%1_KM").arg(i), i < 2 ? 0.05 : -0.05 });
    }
    return parameters;
}

inline void setParameter(Parameters& parameters, const QString& name, double value)
{
    for (auto& parameter : parameters) {
        if (parameter.first == name) {
            parameter.second = value;
            return;
        }
    }
    parameters.append({ name, value });
}

// One scripted vehicle with its ground-station Vehicle and Actuators.
struct Connection {
    TestVehicle testVehicle;
    TestVehicleActuators responder { testVehicle };
    VehicleTest::Links links;
    Vehicle* vehicle = nullptr;
    Actuators* actuators = nullptr;

    // False on any failure; the metadata arrives, then init runs (unless init is false).
    bool connect(const Parameters& parameters, const QByteArray& metadata, bool init = true, uint8_t systemId = 1)
    {
        testVehicle.setSystemId(systemId);
        for (const auto& [name, value] : parameters) {
            if (name.startsWith(QLatin1String("CA_ROTOR")) && name != QLatin1String("CA_ROTOR_COUNT")) {
                testVehicle.parameters().set(name, float(value));
            } else {
                testVehicle.parameters().setInt(name, int32_t(value));
            }
        }
        responder.setMetadata(metadata);
        vehicle = VehicleTest::linkVehicle(testVehicle, links);
        if (!vehicle) {
            return false;
        }
        // Short command timeouts: an unanswered command ends within a test's patience.
        vehicle->commandQueue()->setTiming({ 50, 300, 300 });
        ParameterManager* const parameterManager = vehicle->parameterManager();
        QSignalSpy ready(parameterManager, &ParameterManager::parametersReadyChanged);
        parameterManager->refreshallParameters(0);
        if (!parameterManager->parametersReady() && !ready.wait(5000)) {
            return false;
        }
        bool done = false;
        vehicle->componentInformationManager()->requestAllComponentInformation(
            [](void* data) { *static_cast<bool*>(data) = true; }, &done);
        if (!QTest::qWaitFor([&] { return done; }, 10000)) {
            return false;
        }
        actuators = qobject_cast<Actuators*>(vehicle->actuators());
        if (!actuators) {
            return false;
        }
        if (init) {
            actuators->init();
        }
        responder.clear();
        return true;
    }

    Fact* parameter(const QString& name) const { return vehicle->parameterManager()->getParameter(-1, name); }
};

// Parameter 5 of the actuator commands: the output function + 1000.
inline int functionOf(const TestVehicleActuators::Received& received)
{
    return int(std::lround(received.command.params[4])) - 1000;
}

} // namespace ActuatorsTest
