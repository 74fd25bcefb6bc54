#include "VehicleSetupQmlTypes.h"

#include "AutoPilotPlugin.h"
#include "ESP8266ComponentController.h"
#include "RadioComponentController.h"
#include "SyslinkComponentController.h"
#include "VehicleComponent.h"

#include <QtQml/QQmlEngine>

void registerVehicleSetupQmlTypes()
{
    qmlRegisterUncreatableType<AutoPilotPlugin>(
        "Korvane.AutoPilotPlugin", 1, 0, "AutoPilotPlugin", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<VehicleComponent>(
        "Korvane.AutoPilotPlugin", 1, 0, "VehicleComponent", QStringLiteral("Reference only"));
    // The firmware plugins' common radio page; the base firmware plugin sits below the vehicle and
    // cannot name the controller, so the set-up registers it with the other shared controllers.
    RadioComponentController::registerQmlType();
    qmlRegisterType<ESP8266ComponentController>("Korvane.Controllers", 1, 0, "ESP8266ComponentController");
    qmlRegisterType<SyslinkComponentController>("Korvane.Controllers", 1, 0, "SyslinkComponentController");
}
