/*
 * Defines three logging categories under the common prefix kvx.qmlcontrols, one for each
 * controller named.
 */
#include "ParameterEditorLogging.h"

KVX_LOGGING_CATEGORY(ParameterEditorControllerLog, "kvx.qmlcontrols.parametereditorcontroller")
KVX_LOGGING_CATEGORY(RCToParamDialogControllerLog, "kvx.qmlcontrols.rctoparamdialogcontroller")
KVX_LOGGING_CATEGORY(KVXFileDialogControllerLog, "kvx.qmlcontrols.kvxfiledialogcontroller")
