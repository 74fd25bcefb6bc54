#include "KVXOptions.h"

#include "KVXFlyViewOptions.h"
#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(KVXOptionsLog, "kvx.api.kvxoptions")

KVXOptions::KVXOptions(QObject* parent)
    : QObject(parent)
    // Without parent and never deleted: QML may hold it for as long as the process runs.
    , _flyViewOptions(new KVXFlyViewOptions(this))
{
    qCDebug(KVXOptionsLog) << this;
}
