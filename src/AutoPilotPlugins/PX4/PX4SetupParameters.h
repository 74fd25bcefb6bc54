#pragma once

// How the PX4 setup components read the vehicle's default-component parameters. Parameters the
// rules read without asking whether they exist are reported as missing when the vehicle lacks them
// and then read as 0, the parameter manager's placeholder value; a NaN float counts as not 0.
//
// Threading: GUI thread only.

#include <QtCore/QString>

class AutoPilotPlugin;
class Fact;

namespace PX4SetupParameters {

// Null when the vehicle lacks the parameter (not reported).
Fact* find(const AutoPilotPlugin* autopilot, const QString& name);
bool exists(const AutoPilotPlugin* autopilot, const QString& name);
// The value converted to int; a missing parameter is reported and reads 0.
int intValue(const AutoPilotPlugin* autopilot, const QString& name);
// The value converted to float; a missing parameter is reported and reads 0.
float floatValue(const AutoPilotPlugin* autopilot, const QString& name);
// Equal to 0.0: NaN is not 0.
bool floatIsZero(const AutoPilotPlugin* autopilot, const QString& name);

} // namespace PX4SetupParameters
