#pragma once

// Registers the mission planning types with QML (so far the read-only plan of the fly view's map);
// the boot calls it at its place in the order of registrations.
void registerPlanQmlTypes();
