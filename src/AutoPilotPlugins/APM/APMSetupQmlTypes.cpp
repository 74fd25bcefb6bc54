/*
 * Makes five controller classes known to the QML type system under one module name and version.
 * This has to run before a page that imports the module is loaded, or its types are not found.
 */
#include "APMSetupQmlTypes.h"

#include "APMAirframeComponentController.h"
#include "APMFlightModesComponentController.h"
#include "APMFollowComponentController.h"
#include "APMSensorsComponentController.h"
#include "APMSubMotorComponentController.h"

#include <QtQml/QQmlEngine>

void registerAPMSetupQmlTypes()
{
    // The template needs the complete class and a default constructor, hence the full headers
    // above.
    qmlRegisterType<APMFlightModesComponentController>(
        "Korvane.Controllers", 1, 0, "APMFlightModesComponentController");
    qmlRegisterType<APMAirframeComponentController>("Korvane.Controllers", 1, 0, "APMAirframeComponentController");
    qmlRegisterType<APMSensorsComponentController>("Korvane.Controllers", 1, 0, "APMSensorsComponentController");
    qmlRegisterType<APMFollowComponentController>("Korvane.Controllers", 1, 0, "APMFollowComponentController");
    qmlRegisterType<APMSubMotorComponentController>("Korvane.Controllers", 1, 0, "APMSubMotorComponentController");
}
