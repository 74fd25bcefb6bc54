/*
 * Describes the tuning page to ConfigOnlyComponent and picks its QML page from the vehicle type
 * once, at construction.
 */
#include "APMTuningComponent.h"

#include "Vehicle.h"

// _page is static, so it can be called here before the base class is constructed.
APMTuningComponent::APMTuningComponent(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("Tuning"), tr("Tuning Setup is used to tune the flight characteristics of the Vehicle."),
            QStringLiteral("/qmlimages/TuningComponentIcon.png"), _page(vehicle), QString(),
            AutoPilotPlugin::UnknownVehicleComponent, false, true },
        parent)
{
}

QString APMTuningComponent::_page(const Vehicle* vehicle)
{
    // A null vehicle counts as type 0, which matches neither test below. Type 13 gets the copter
    // page and 12 the submarine's.
    const int mavType = vehicle ? vehicle->vehicleType() : 0;
    if ((mavType >= 2 && mavType <= 4) || (mavType >= 13 && mavType <= 15)) {
        return QStringLiteral("qrc:/qml/APMTuningComponentCopter.qml");
    }
    if (mavType == 12) {
        return QStringLiteral("qrc:/qml/APMTuningComponentSub.qml");
    }
    return QString();
}
