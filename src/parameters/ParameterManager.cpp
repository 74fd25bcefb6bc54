#include "ParameterManager.h"

#include "Fact.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

ParameterManager::ParameterManager(Vehicle* vehicle, int defaultComponentId, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _defaultComponentId(defaultComponentId)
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

int ParameterManager::_resolvedComponentId(int componentId) const
{
    return componentId == -1 ? _defaultComponentId : componentId;
}

bool ParameterManager::parameterExists(int componentId, const QString& name) const
{
    return getParameter(componentId, name) != nullptr;
}

Fact* ParameterManager::getParameter(int componentId, const QString& name) const
{
    return _parameters.value(_resolvedComponentId(componentId)).value(name, nullptr);
}

void ParameterManager::refreshParameter(int componentId, const QString& name)
{
    _refreshRequests.append({ _resolvedComponentId(componentId), name });
}

void ParameterManager::addParameter(int componentId, Fact* fact)
{
    fact->setParent(this);
    Fact*& slot = _parameters[_resolvedComponentId(componentId)][fact->name()];
    if (slot && slot != fact) {
        delete slot;
    }
    slot = fact;
}
