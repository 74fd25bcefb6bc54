#pragma once

// The logging category of the events protocol.

#include "KVXLoggingCategory.h"

KVX_DECLARE_LOGGING_CATEGORY(EventsLog)
