/*
 * Keeps a plain pointer to the options object passed in and logs its own address.
 */
#include "KVXFlyViewOptions.h"

#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(KVXFlyViewOptionsLog, "kvx.api.kvxflyviewoptions")

KVXFlyViewOptions::KVXFlyViewOptions(KVXOptions* options, QObject* parent)
    : QObject(parent)
    , _options(options)
{
    qCDebug(KVXFlyViewOptionsLog) << this;
}
