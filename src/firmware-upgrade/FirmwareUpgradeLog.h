#pragma once

// The firmware upgrade's logging categories, defined in FirmwareUpgradeController.cpp.

#include "KVXLoggingCategory.h"

KVX_DECLARE_LOGGING_CATEGORY(FirmwareUpgradeLog)
KVX_DECLARE_LOGGING_CATEGORY(FirmwareUpgradeVerboseLog)
