#include "ParameterManager.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

QDir ParameterManager::parameterCacheDir()
{
    const QString settingsDir = QFileInfo(QSettings().fileName()).absolutePath();
    return QDir(settingsDir + QDir::separator() + QStringLiteral("ParamCache"));
}
