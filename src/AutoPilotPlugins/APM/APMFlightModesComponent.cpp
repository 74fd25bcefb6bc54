/*
 * Describes the flight-mode setup to ConfigOnlyComponent: fixed texts, icon, page and summary
 * page, plus the known component kind under which the plug-in base can identify it. It holds no
 * state itself.
 */
#include "APMFlightModesComponent.h"

APMFlightModesComponent::APMFlightModesComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Flight Modes"),
            tr("Flight Modes Setup is used to configure the transmitter switches associated with Flight Modes."),
            QStringLiteral("/qmlimages/FlightModesComponentIcon.png"),
            QStringLiteral("qrc:/qml/APMFlightModesComponent.qml"),
            QStringLiteral("qrc:/qml/APMFlightModesComponentSummary.qml"),
            AutoPilotPlugin::KnownFlightModesVehicleComponent, true },
        parent)
{
}
