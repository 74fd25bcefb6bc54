#pragma once

// Shared by the ArduPilot setup tests: a scripted ArduPilot vehicle of a chosen type and firmware
// version with the parameters its setup pages read (a calibrated copter unless a test changes them),
// brought up with its parameters downloaded so its setup plug-in has built its component list.

#include "SetupTestFixture.h"
#include "VehicleComponent.h"

#include <QtCore/QHash>
#include <QtCore/QVersionNumber>

namespace APMSetupTest {

constexpr uint8_t typeInt32 = 6; // MAV_PARAM_TYPE_INT32
constexpr uint8_t typeReal32 = 9;

// A calibrated vehicle: frame chosen, radio calibrated, compass 1 and the accelerometers offset.
inline QHash<QString, float> calibratedParameters()
{
    QHash<QString, float> values = {
        { "FRAME_CLASS", 1 },
        { "FRAME_TYPE", 1 },
        { "RCMAP_ROLL", 1 },
        { "RCMAP_PITCH", 2 },
        { "RCMAP_THROTTLE", 3 },
        { "RCMAP_YAW", 4 },
        { "COMPASS_DEV_ID", 97539 },
        { "COMPASS_DEV_ID2", 0 },
        { "COMPASS_DEV_ID3", 0 },
        { "COMPASS_USE", 1 },
        { "COMPASS_USE2", 1 },
        { "COMPASS_USE3", 1 },
        { "COMPASS_OFS_X", 12.5f },
        { "COMPASS_OFS_Y", -3.25f },
        { "COMPASS_OFS_Z", 40 },
        { "COMPASS_OFS2_X", 0 },
        { "COMPASS_OFS2_Y", 0 },
        { "COMPASS_OFS2_Z", 0 },
        { "COMPASS_OFS3_X", 0 },
        { "COMPASS_OFS3_Y", 0 },
        { "COMPASS_OFS3_Z", 0 },
        { "COMPASS_CAL_FIT", 16 },
        { "COMPASS_LEARN", 1 },
        { "INS_ACCOFFS_X", 0.05f },
        { "INS_ACCOFFS_Y", -0.1f },
        { "INS_ACCOFFS_Z", 0.2f },
    };
    for (int channel = 1; channel <= 8; channel++) {
        values.insert(QStringLiteral("RC%1_MIN").arg(channel), channel == 1 ? 1012 : 1100);
        values.insert(QStringLiteral("RC%1_MAX").arg(channel), channel == 1 ? 1990 : 1900);
        values.insert(QStringLiteral("RC%1_TRIM").arg(channel), 1500);
    }
    return values;
}

inline bool isFloatParameter(const QString& name)
{
    return name.contains(QLatin1String("_OFS")) || name.startsWith(QLatin1String("INS_ACCOFFS"))
        || name == QLatin1String("COMPASS_CAL_FIT") || name == QLatin1String("PILOT_TKOFF_ALT")
        || name.startsWith(QLatin1String("MOT_SPIN")) || name.startsWith(QLatin1String("JS_GAIN"))
        || name == QLatin1String("BATT_VOLT_MULT") || name == QLatin1String("BATT_AMP_PERVLT");
}

inline void setParameters(TestVehicle& testVehicle, const QHash<QString, float>& values)
{
    QStringList names = values.keys();
    names.sort();
    for (const QString& name : std::as_const(names)) {
        testVehicle.parameters().set(name, values.value(name), isFloatParameter(name) ? typeReal32 : typeInt32);
    }
}

// An ArduPilot vehicle of the MAV_TYPE at the firmware version, with the given parameters.
inline Vehicle* connect(TestVehicle& testVehicle, VehicleTest::Links& links, int mavType, const QString& version,
    const QHash<QString, float>& values)
{
    testVehicle.setArduPilot(uint8_t(mavType));
    setParameters(testVehicle, values);
    const QVersionNumber number = QVersionNumber::fromString(version);
    return SetupTest::connectWithParameters(testVehicle, links, [number](Vehicle* vehicle) {
        vehicle->setFirmwareVersion(number.majorVersion(), number.minorVersion(), number.microVersion(), 255);
    });
}

// Writes the marker parameter (one the calibrated vehicle has) through the ground station and waits
// until the vehicle has the value: every write the ground station sent before it has arrived too.
constexpr const char* markerParameter = "COMPASS_LEARN";
inline bool writeMarker(Vehicle* vehicle, TestVehicle& testVehicle, float value = 3)
{
    Fact* const fact = vehicle->parameterManager()->getParameter(-1, QLatin1String(markerParameter));
    if (!fact) {
        return false;
    }
    fact->setRawValue(value);
    return QTest::qWaitFor(
        [&] { return testVehicle.parameters().value(QLatin1String(markerParameter)) == value; }, 3000);
}

// The component of that class in the vehicle's setup list, or null.
inline VehicleComponent* component(Vehicle* vehicle, const char* className)
{
    for (const QVariant& element : vehicle->autopilotPlugin()->vehicleComponents()) {
        auto* const c = qobject_cast<VehicleComponent*>(element.value<QObject*>());
        if (c && QLatin1String(c->metaObject()->className()) == QLatin1String(className)) {
            return c;
        }
    }
    return nullptr;
}

} // namespace APMSetupTest
