#include "KVXFlyViewOptions.h"

KVXFlyViewOptions::KVXFlyViewOptions(KVXOptions* options, QObject* parent)
    : QObject(parent)
    , _options(options)
{
}
