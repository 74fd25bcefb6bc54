#pragma once

// The WiFi bridge setup component, offered by both firmwares' plug-ins when component 240 (the
// ESP8266 bridge) reports SW_VER. It needs no setup; its page is driven by ESP8266ComponentController.
//
// Threading: GUI thread only.

#include "ConfigOnlyComponent.h"

class ESP8266Component : public ConfigOnlyComponent
{
    Q_OBJECT

public:
    ESP8266Component(Vehicle* vehicle, AutoPilotPlugin* autopilot, QObject* parent = nullptr);
};
