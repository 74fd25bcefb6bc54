#pragma once

// Registers the mission planning types with QML. Placeholder: the planning classes do not exist yet,
// so nothing is registered; the boot calls it at its place in the order of registrations.
void registerPlanQmlTypes();
