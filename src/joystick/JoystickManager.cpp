#include "JoystickManager.h"

#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

#include <QtQml/QQmlEngine>

KVX_LOGGING_CATEGORY(JoystickManagerLog, "kvx.joystick.joystickmanager")

JoystickManager::JoystickManager()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

JoystickManager* JoystickManager::instance()
{
    return KVXProcessWide<JoystickManager>::instance();
}

void JoystickManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<JoystickManager>(
        "Korvane.JoystickManager", 1, 0, "JoystickManager", QStringLiteral("Reference only"));
}

void JoystickManager::init()
{
    _initialized = true;
    qCDebug(JoystickManagerLog) << "started without joystick support";
}
