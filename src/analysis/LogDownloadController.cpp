#include "LogDownloadController.h"

#include "KVXProcessWide.h"

#include <QtQml/QQmlEngine>

LogDownloadController::LogDownloadController()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

LogDownloadController* LogDownloadController::instance()
{
    return KVXProcessWide<LogDownloadController>::instance();
}
