#pragma once

// The ArduPilot setup page controllers as creatable "Korvane.Controllers" 1.0 types (the QML names
// are the class names). The ArduPilot firmware plugin makes them each time one is constructed.
void registerAPMSetupQmlTypes();
