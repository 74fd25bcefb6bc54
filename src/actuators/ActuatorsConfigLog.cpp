/*
 * Defines the logging category that the header declares for its includers.
 */
#include "ActuatorsConfigLog.h"

KVX_LOGGING_CATEGORY(ActuatorsConfigLog, "ActuatorsConfigLog")
