/*
 * Describes the radio setup page and derives its state from the RC input mode and the four stick
 * channel parameters. These are read afresh on each call, and the same names serve as triggers for
 * rechecking completeness.
 */
#include "PX4RadioComponent.h"

#include "PX4SetupParameters.h"

namespace {

const QString rcInModeParameter = QStringLiteral("COM_RC_IN_MODE");
const QStringList stickParameters = { QStringLiteral("RC_MAP_ROLL"), QStringLiteral("RC_MAP_PITCH"),
    QStringLiteral("RC_MAP_YAW"), QStringLiteral("RC_MAP_THROTTLE") };

} // namespace

PX4RadioComponent::PX4RadioComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownRadioVehicleComponent, parent)
{
}

QString PX4RadioComponent::name() const
{
    return tr("Radio");
}

QString PX4RadioComponent::description() const
{
    return tr("Radio Setup is used to calibrate your transmitter. It also assign channels for Roll, Pitch, Yaw and "
              "Throttle vehicle control as well as determining whether they are reversed.");
}

QString PX4RadioComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/RadioComponentIcon.png");
}

bool PX4RadioComponent::requiresSetup() const
{
    return PX4SetupParameters::intValue(_autopilot, rcInModeParameter) != 1;
}

bool PX4RadioComponent::setupComplete() const
{
    // Without transmitter input there are no sticks to map, so the channel values are not looked
    // at.
    if (PX4SetupParameters::intValue(_autopilot, rcInModeParameter) == 1) {
        return true;
    }
    for (const QString& name : stickParameters) {
        // One unmapped stick is enough: channels 1, 2, 0 and 4 give false at yaw. A missing
        // parameter also reads as 0 and keeps the setup incomplete.
        if (PX4SetupParameters::intValue(_autopilot, name) == 0) {
            return false;
        }
    }
    return true;
}

QUrl PX4RadioComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/RadioComponent.qml"));
}

QUrl PX4RadioComponent::summaryQmlSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/PX4RadioComponentSummary.qml"));
}

QStringList PX4RadioComponent::setupCompleteTriggerParameters() const
{
    // The input mode belongs here because setting it to 1 completes the setup without any channel
    // changing.
    return QStringList { rcInModeParameter } + stickParameters;
}
