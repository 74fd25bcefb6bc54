#pragma once

// Registers the mission planning types with QML: the plan master and its controllers, the read-only
// plan of the fly view's map, the plan view's terrain profile ("TerrainProfile" in Korvane.Controls)
// and toolbar statistics texts ("PlanToolBarStatistics" in Korvane.Controllers). The boot calls it
// at its place in the order of registrations.
void registerPlanQmlTypes();
