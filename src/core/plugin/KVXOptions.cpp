#include "KVXOptions.h"

#include "KVXFlyViewOptions.h"

KVXOptions::KVXOptions(QObject* parent)
    : QObject(parent)
    // Without parent and never deleted: QML may hold it for as long as the process runs.
    , _flyViewOptions(new KVXFlyViewOptions(this))
{
}
