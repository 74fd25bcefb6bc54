#include "ParameterManager.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

ParameterManager::ParameterManager(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

QDir ParameterManager::parameterCacheDir()
{
    const QString settingsDir = QFileInfo(QSettings().fileName()).absolutePath();
    return QDir(settingsDir + QDir::separator() + QStringLiteral("ParamCache"));
}

void ParameterManager::setParametersReady(bool parametersReady)
{
    if (parametersReady != _parametersReady) {
        _parametersReady = parametersReady;
        emit parametersReadyChanged(_parametersReady);
    }
}

void ParameterManager::setLoadProgress(double loadProgress)
{
    if (loadProgress != _loadProgress) {
        _loadProgress = loadProgress;
        emit loadProgressChanged(float(_loadProgress));
    }
}
