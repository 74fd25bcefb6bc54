#include "ESP8266Component.h"

ESP8266Component::ESP8266Component(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::UnknownVehicleComponent, parent)
    , _name(tr("WiFi Bridge"))
{
}

QString ESP8266Component::description() const
{
    return tr("The ESP8266 WiFi Bridge Component is used to setup the WiFi link.");
}

QString ESP8266Component::iconResource() const
{
    return QStringLiteral("/qmlimages/wifi.svg");
}

QUrl ESP8266Component::setupSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/ESP8266Component.qml"));
}

QUrl ESP8266Component::summaryQmlSource() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/ESP8266ComponentSummary.qml"));
}
