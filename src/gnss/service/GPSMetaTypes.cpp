/*
 * Registers the driver records by name so that queued signals can carry them.
 */
#include "GPSMetaTypes.h"

void registerGPSMetaTypes()
{
    qRegisterMetaType<satellite_info_s>("satellite_info_s");
    qRegisterMetaType<sensor_gnss_relative_s>("sensor_gnss_relative_s");
    qRegisterMetaType<sensor_gps_s>("sensor_gps_s");
}
