/*
 * Defines the logging category that receives the warnings of the map geometry.
 */
#include "KVXGeometryLogging.h"

KVX_LOGGING_CATEGORY(KVXMapGeometryLog, "kvx.qmlcontrols.mapgeometry")
