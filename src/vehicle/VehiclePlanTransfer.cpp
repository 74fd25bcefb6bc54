/*
 * Finds a vehicle's plan services by key and casts each to the narrow interface its caller needs.
 * The result is null when the service found does not implement that interface, so callers must
 * test it.
 */
#include "VehiclePlanTransfer.h"

#include "Vehicle.h"

namespace VehiclePlanTransfer {

VehiclePlanReader* planReader(const Vehicle& vehicle, int planType)
{
    static const QByteArray* const keys[] = { &missionManagerKey, &geoFenceManagerKey, &rallyPointManagerKey };
    // Checked before the array is indexed: 2 picks rallyPointManagerKey, while -1 and 3 return
    // null.
    if (planType < 0 || planType > 2) {
        return nullptr;
    }
    return dynamic_cast<VehiclePlanReader*>(vehicle.service(*keys[planType]));
}

VehicleGuidedItemWriter* guidedItemWriter(const Vehicle& vehicle)
{
    return dynamic_cast<VehicleGuidedItemWriter*>(vehicle.service(missionManagerKey));
}

VehiclePlanFileUploader* planFileUploader(const Vehicle& vehicle)
{
    return dynamic_cast<VehiclePlanFileUploader*>(vehicle.service(planFileUploaderKey));
}

} // namespace VehiclePlanTransfer
