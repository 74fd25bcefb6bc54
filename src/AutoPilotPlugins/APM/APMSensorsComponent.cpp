/*
 * Decides from parameter values whether the compasses and the accelerometer still need
 * calibration, and supplies the texts and pages of the sensors component. Two name tables drive
 * both the tests and the trigger list, so a parameter added to a table is tested and watched
 * together. Values are read afresh through _value on each query, so the answers follow the current
 * parameters with no cached result to invalidate.
 */
#include "APMSensorsComponent.h"

#include "Fact.h"

#include <array>

namespace {

struct CompassParams {
    const char* devId;
    const char* use;
    std::array<const char*, 3> offsets;
};

const std::array<CompassParams, 3> compassParams = { {
    { "COMPASS_DEV_ID", "COMPASS_USE", { "COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z" } },
    { "COMPASS_DEV_ID2", "COMPASS_USE2", { "COMPASS_OFS2_X", "COMPASS_OFS2_Y", "COMPASS_OFS2_Z" } },
    { "COMPASS_DEV_ID3", "COMPASS_USE3", { "COMPASS_OFS3_X", "COMPASS_OFS3_Y", "COMPASS_OFS3_Z" } },
} };

const std::array<const char*, 3> accelOffsets = { "INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z" };

} // namespace

APMSensorsComponent::APMSensorsComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSensorsVehicleComponent, parent)
    , _name(tr("Sensors"))
{
}

QString APMSensorsComponent::description() const
{
    return tr("Sensors Setup is used to calibrate the sensors within your vehicle.");
}

QString APMSensorsComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/SensorsComponentIcon.png");
}

QUrl APMSensorsComponent::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMSensorsComponent.qml"));
}

QUrl APMSensorsComponent::summaryQmlSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/APMSensorsComponentSummary.qml"));
}

double APMSensorsComponent::_value(const QString& name) const
{
    // The list is built once the parameters are ready, so the names exist; a vehicle lacking one
    // counts it as 0.
    Fact* const fact = _autopilot ? _autopilot->defaultComponentParameter(name) : nullptr;
    return fact ? fact->rawValue().toDouble() : 0.0;
}

bool APMSensorsComponent::compassSetupNeeded() const
{
    for (const CompassParams& compass : compassParams) {
        // An absent or disabled compass is passed over, so with no enabled compass the method
        // reports that nothing is needed.
        if (_value(QLatin1String(compass.devId)) == 0 || _value(QLatin1String(compass.use)) == 0) {
            continue;
        }
        for (const char* offset : compass.offsets) {
            // One zero axis is enough: offsets of 12, 0 and -5 still ask for calibration.
            if (_value(QLatin1String(offset)) == 0.0) {
                return true;
            }
        }
    }
    return false;
}

bool APMSensorsComponent::accelSetupNeeded() const
{
    for (const char* offset : accelOffsets) {
        // Looser than the compass test: 0, 0 and 0.02 count as calibrated, since one nonzero axis
        // settles it. If the three parameters are missing they read as 0 and setup is asked for.
        if (_value(QLatin1String(offset)) != 0.0) {
            return false;
        }
    }
    return true;
}

bool APMSensorsComponent::setupComplete() const
{
    return !compassSetupNeeded() && !accelSetupNeeded();
}

QStringList APMSensorsComponent::setupCompleteTriggerParameters() const
{
    // Three ids, three use flags, nine compass offsets and three accelerometer offsets make 18
    // names, which cover what setupComplete reads.
    QStringList names;
    for (const CompassParams& compass : compassParams) {
        names << QLatin1String(compass.devId);
    }
    for (const CompassParams& compass : compassParams) {
        names << QLatin1String(compass.use);
    }
    for (const CompassParams& compass : compassParams) {
        for (const char* offset : compass.offsets) {
            names << QLatin1String(offset);
        }
    }
    for (const char* offset : accelOffsets) {
        names << QLatin1String(offset);
    }
    return names;
}
