/*
 * Decides from calibration parameters whether the sensors still need calibrating, and tells which
 * airspeed rules apply to the vehicle. _fixedWingLike gates everything about airspeed, and
 * _newerThan114 selects the parameters that show whether a sensor is fitted. setupComplete builds
 * on airspeedCalRequired, which builds on airspeedCalSupported. The trigger list names the
 * parameters these rules read, so a rule that reads a new one needs it listed there as well.
 */
#include "SensorsComponent.h"

#include "Fact.h"
#include "PX4SetupParameters.h"
#include "Vehicle.h"

namespace {

const QString magIdParameter = QStringLiteral("CAL_MAG0_ID");
const QString hasMagParameter = QStringLiteral("SYS_HAS_MAG");
const QString airspeedOffsetParameter = QStringLiteral("SENS_DPRES_OFF");
const QString airspeedCountParameter = QStringLiteral("SYS_HAS_NUM_ASPD");
const QString airspeedModeParameter = QStringLiteral("FW_ARSP_MODE");
const QString airspeedBreakerParameter = QStringLiteral("CBRK_AIRSPD_CHK");
// The circuit-breaker value that switches the airspeed checks off.
constexpr int airspeedBreakerDisabled = 162128;

} // namespace

SensorsComponent::SensorsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSensorsVehicleComponent, parent)
    , _deviceIds { QStringLiteral("CAL_GYRO0_ID"), QStringLiteral("CAL_ACC0_ID") }
{
    // Other vehicles get no airspeed triggers, as their airspeed rules return before reading a
    // parameter.
    if (_fixedWingLike()) {
        _airspeedTriggers << airspeedOffsetParameter;
        if (_newerThan114()) {
            _airspeedTriggers << airspeedCountParameter;
        } else {
            _airspeedTriggers << airspeedModeParameter << airspeedBreakerParameter;
        }
    }
}

QString SensorsComponent::name() const
{
    return tr("Sensors");
}

QString SensorsComponent::description() const
{
    return tr("Sensors Setup is used to calibrate the sensors within your vehicle.");
}

QString SensorsComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/SensorsComponentIcon.png");
}

bool SensorsComponent::setupComplete() const
{
    for (const QString& name : _deviceIds) {
        // An id of 0 means not calibrated yet; one such id is enough for the answer false.
        if (PX4SetupParameters::floatIsZero(_autopilot, name)) {
            return false;
        }
    }
    Fact* const hasMag = PX4SetupParameters::find(_autopilot, hasMagParameter);
    // Firmware without SYS_HAS_MAG is taken to have a magnetometer; only a present parameter that
    // reads 0 waives its calibration.
    const bool magPresent = !hasMag || hasMag->rawValue().toBool();
    if (magPresent && PX4SetupParameters::floatIsZero(_autopilot, magIdParameter)) {
        return false;
    }
    if (!_fixedWingLike()) {
        return true;
    }
    return !airspeedCalRequired();
}

QUrl SensorsComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/SensorsComponent.qml"));
}

QUrl SensorsComponent::summaryQmlSource() const
{
    return QUrl(_fixedWingLike() ? QStringLiteral("qrc:/qml/SensorsComponentSummaryFixedWing.qml")
                                 : QStringLiteral("qrc:/qml/SensorsComponentSummary.qml"));
}

QStringList SensorsComponent::setupCompleteTriggerParameters() const
{
    return _deviceIds + QStringList { magIdParameter, hasMagParameter } + _airspeedTriggers;
}

bool SensorsComponent::airspeedCalSupported() const
{
    if (!_fixedWingLike()) {
        return false;
    }
    if (_newerThan114()) {
        return PX4SetupParameters::intValue(_autopilot, airspeedCountParameter) != 0;
    }
    // Either value rules the sensor out: mode 0 with the breaker at 162128 gives false, and so
    // does mode 1 with the breaker at 0.
    return PX4SetupParameters::intValue(_autopilot, airspeedModeParameter) == 0
        && PX4SetupParameters::intValue(_autopilot, airspeedBreakerParameter) != airspeedBreakerDisabled;
}

bool SensorsComponent::airspeedCalRequired() const
{
    // The offset is read only where calibration is supported, so this line does not report it as
    // missing on a multirotor.
    return airspeedCalSupported() && PX4SetupParameters::floatIsZero(_autopilot, airspeedOffsetParameter);
}

bool SensorsComponent::_fixedWingLike() const
{
    return _vehicle && (_vehicle->fixedWing() || _vehicle->vtol() || _vehicle->airship());
}

bool SensorsComponent::_newerThan114() const
{
    if (!_vehicle) {
        return false;
    }
    // An unknown version is -1 and counts as older.
    const int major = _vehicle->firmwareMajorVersion();
    // 1.14 gives false, 1.15 and 2.0 give true.
    return major > 1 || (major == 1 && _vehicle->firmwareMinorVersion() > 14);
}
