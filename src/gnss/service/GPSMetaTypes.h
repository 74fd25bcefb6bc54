#pragma once

// The receiver drivers' records that travel from the provider's thread in queued signals.

#include "GPSDriverTypes.h"

#include <QtCore/QMetaType>

Q_DECLARE_METATYPE(satellite_info_s)
Q_DECLARE_METATYPE(sensor_gnss_relative_s)
Q_DECLARE_METATYPE(sensor_gps_s)

// Once at set-up: the three records under their own names.
void registerGPSMetaTypes();
