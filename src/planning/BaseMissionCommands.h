#pragma once

// The names and flags of the mission commands of the base command list, for the plan managers'
// texts and the resume mission while the mission command tree holds no command lists of its own:
// the friendly name ("MAV_CMD(%1)" for a command the list lacks) and whether a command carries a
// position, a position not flown through, or takes off.

#include "PlanManagerVehicle.h"

#include <QtCore/QString>

namespace BaseMissionCommands {

QString friendlyName(int command);
PlanManagerVehicle::CommandInfo info(int command);

} // namespace BaseMissionCommands
