#pragma once

// The vehicle's parameter manager. Placeholder until the parameter protocol exists: it holds the
// parameter facts it is given (addParameter stands in for the download), records the re-reads it
// is asked for instead of sending PARAM_REQUEST_READ, and offers the readiness the multi-vehicle
// manager follows. It also names where the parameter cache lives, which the application object
// clears on a settings reset and on "--clear-cache".
//
// Threading: GUI thread only.

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class Fact;
class Vehicle;

class ParameterManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool parametersReady READ parametersReady NOTIFY parametersReadyChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)

public:
    // defaultComponentId: the component a component id of -1 stands for.
    ParameterManager(Vehicle* vehicle, int defaultComponentId, QObject* parent = nullptr);

    // The directory "ParamCache" beside the settings file; nothing is created by the call.
    static QDir parameterCacheDir();

    Vehicle* vehicle() const { return _vehicle; }
    bool parametersReady() const { return _parametersReady; }
    double loadProgress() const { return _loadProgress; }

    // Driven by the download once it exists; until then tests drive them.
    void setParametersReady(bool parametersReady);
    void setLoadProgress(double loadProgress);

    bool parameterExists(int componentId, const QString& name) const;
    // Null when the parameter does not exist; the fact belongs to the manager.
    Fact* getParameter(int componentId, const QString& name) const;
    void refreshParameter(int componentId, const QString& name);

    // Takes the fact as a parameter of the component (the manager becomes its parent), replacing one
    // of the same name.
    void addParameter(int componentId, Fact* fact);
    // The re-reads asked for, in order, with -1 resolved.
    QList<QPair<int, QString>> refreshRequests() const { return _refreshRequests; }

signals:
    void parametersReadyChanged(bool parametersReady);
    void loadProgressChanged(float value);

private:
    int _resolvedComponentId(int componentId) const;

    Vehicle* _vehicle = nullptr; // the owner
    const int _defaultComponentId;
    bool _parametersReady = false;
    double _loadProgress = 0;
    QHash<int, QHash<QString, Fact*>> _parameters;
    QList<QPair<int, QString>> _refreshRequests;
};
