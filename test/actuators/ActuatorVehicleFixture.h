#pragma once

// Shared by the actuator tests that run against the scripted test vehicle over UDP: a PX4 quadrotor
// with the outputs of "identification.json" (PWM MAIN and PWM AUX with 8 channels each, UAVCAN with
// 2), its output functions as each test gives them, and the output groups read from the metadata
// against the ground-station vehicle's parameters.

#include "ActuatorMetadata.h"
#include "ActuatorTestSupport.h"
#include "QmlObjectListModel.h"
#include "SetupTestFixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMap>

#include <memory>

namespace ActuatorVehicle {

// Output function per parameter name ("PWM_MAIN_FUNC1" → 101); every other function is 0.
using Functions = QMap<QString, int>;

inline QStringList functionParameterNames()
{
    QStringList names;
    for (int i = 1; i <= 8; ++i) {
        names << QStringLiteral("PWM_MAIN_FUNC%1").arg(i);
    }
    for (int i = 1; i <= 8; ++i) {
        names << QStringLiteral("PWM_AUX_FUNC%1").arg(i);
    }
    names << QStringLiteral("UAVCAN_EC_FUNC1") << QStringLiteral("UAVCAN_EC_FUNC2");
    return names;
}

// A quadrotor in an X: front right and rear left turn counter-clockwise.
inline void addQuadParameters(TestVehicleParameters& parameters, const Functions& functions)
{
    for (const QString& name : functionParameterNames()) {
        parameters.setInt(name, functions.value(name, 0));
    }
    for (const char* prefix : { "PWM_MAIN", "PWM_AUX" }) {
        for (int i = 1; i <= 8; ++i) {
            parameters.setInt(QStringLiteral("%1_DIS%2").arg(QLatin1String(prefix)).arg(i), 900);
            parameters.setInt(QStringLiteral("%1_MIN%2").arg(QLatin1String(prefix)).arg(i), 1000);
            parameters.setInt(QStringLiteral("%1_MAX%2").arg(QLatin1String(prefix)).arg(i), 2000);
            parameters.setInt(QStringLiteral("%1_FAIL%2").arg(QLatin1String(prefix)).arg(i), 0);
        }
    }
    parameters.setInt(QStringLiteral("CA_AIRFRAME"), 0);
    parameters.setInt(QStringLiteral("CA_ROTOR_COUNT"), 4);
    const float positions[4][2] = { { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 } };
    const float moments[4] = { 0.05f, 0.05f, -0.05f, -0.05f };
    for (int i = 0; i < 4; ++i) {
        parameters.set(QStringLiteral("CA_ROTOR%1_PX").arg(i), positions[i][0]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PY").arg(i), positions[i][1]);
        parameters.set(QStringLiteral("CA_ROTOR%1_PZ").arg(i), 0);
        parameters.set(QStringLiteral("CA_ROTOR%1_KM").arg(i), moments[i]);
    }
}

// The output groups of the metadata over the vehicle's parameters (children of owner).
inline bool readOutputs(Vehicle* vehicle, QObject* owner, QmlObjectListModel& outputs)
{
    ActuatorMetadata metadata(vehicle->parameterManager(), owner, [](Fact*) {});
    return metadata.parse(ActuatorTest::fixture(QStringLiteral("identification.json")), outputs);
}

// The integer last written to the parameter, or nothing when none was.
inline std::optional<int> lastWrittenInt(const TestVehicle& vehicle, const QString& name)
{
    std::optional<int> value;
    for (const SetupTest::ParamSet& set : SetupTest::paramSets(vehicle)) {
        if (set.name == name) {
            value = int(set.bits);
        }
    }
    return value;
}

} // namespace ActuatorVehicle
