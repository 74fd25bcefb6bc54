#pragma once

// The vehicle setup's QML registrations, made by the application's set-up: the setup plug-in and
// component as uncreatable "Korvane.AutoPilotPlugin" 1.0 types (so QML names the kinds, as in
// AutoPilotPlugin.KnownPowerVehicleComponent) and the shared page controllers (RadioComponentController,
// ESP8266ComponentController, SyslinkComponentController) as creatable "Korvane.Controllers" 1.0
// types. The PX4 page controllers are registered by the PX4 firmware plugin.
void registerVehicleSetupQmlTypes();
