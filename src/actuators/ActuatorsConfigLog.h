#pragma once

#include "KVXLoggingCategory.h"

// Every warning about malformed actuator metadata goes here.
KVX_DECLARE_LOGGING_CATEGORY(ActuatorsConfigLog)
