/*
 * Supplies the fixed texts and pages of the WiFi bridge component; the fields left out keep their
 * defaults, so setup while armed or flying stays disallowed.
 */
#include "ESP8266Component.h"

ESP8266Component::ESP8266Component(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : ConfigOnlyComponent(vehicle, autopilot,
        { tr("WiFi Bridge"), tr("The ESP8266 WiFi Bridge Component is used to setup the WiFi link."),
            QStringLiteral("/qmlimages/wifi.svg"), QStringLiteral("qrc:/qml/ESP8266Component.qml"),
            QStringLiteral("qrc:/qml/ESP8266ComponentSummary.qml") },
        parent)
{
}
