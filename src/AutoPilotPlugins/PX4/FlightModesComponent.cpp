/*
 * Describes the flight-mode setup page and works out its state from vehicle parameters, read
 * through PX4SetupParameters. Nothing is cached here, so requiresSetup and setupComplete answer
 * from the parameter values at the moment of the call.
 */
#include "FlightModesComponent.h"

#include "PX4SetupParameters.h"

namespace {

const QString rcInModeParameter = QStringLiteral("COM_RC_IN_MODE");
const QString modeChannelParameter = QStringLiteral("RC_MAP_FLTMODE");

} // namespace

FlightModesComponent::FlightModesComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownFlightModesVehicleComponent, parent)
{
}

QString FlightModesComponent::name() const
{
    return tr("Flight Modes");
}

QString FlightModesComponent::description() const
{
    return tr("Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes.");
}

QString FlightModesComponent::iconResource() const
{
    return QStringLiteral("/qmlimages/FlightModesComponentIcon.png");
}

bool FlightModesComponent::requiresSetup() const
{
    // A missing COM_RC_IN_MODE reads as 0, so setup is required in that case too.
    return PX4SetupParameters::intValue(_autopilot, rcInModeParameter) != 1;
}

bool FlightModesComponent::setupComplete() const
{
    if (PX4SetupParameters::intValue(_autopilot, rcInModeParameter) == 1) {
        return true;
    }
    // With RC_MAP_FLTMODE = 5 the setup is complete, with 0 it is not. Asking exists() first
    // avoids the missing-parameter report that intValue() would make.
    return PX4SetupParameters::exists(_autopilot, modeChannelParameter)
        && PX4SetupParameters::intValue(_autopilot, modeChannelParameter) != 0;
}

QUrl FlightModesComponent::setupSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/PX4FlightModes.qml"));
}

QUrl FlightModesComponent::summaryQmlSource() const
{
    return QUrl(QStringLiteral("qrc:/qml/FlightModesComponentSummary.qml"));
}

QStringList FlightModesComponent::setupCompleteTriggerParameters() const
{
    return { QStringLiteral("RC_MAP_MODE_SW"), modeChannelParameter };
}
