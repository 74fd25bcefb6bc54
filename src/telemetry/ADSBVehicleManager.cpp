#include "ADSBVehicleManager.h"

#include "KVXProcessWide.h"

#include <QtQml/QQmlEngine>

ADSBVehicleManager::ADSBVehicleManager()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ADSBVehicleManager* ADSBVehicleManager::instance()
{
    return KVXProcessWide<ADSBVehicleManager>::instance();
}
