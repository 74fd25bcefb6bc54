#pragma once

// The logging category of the map geometry; its warnings report calls with bad vertex indices and
// offsets that cannot be built, which come from QML and from pattern generation.

#include "KVXLoggingCategory.h"

KVX_DECLARE_LOGGING_CATEGORY(KVXMapGeometryLog)
