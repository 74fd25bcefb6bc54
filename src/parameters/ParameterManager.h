#pragma once

// The vehicle's parameter manager. For now it names where the parameter cache lives (which the
// application object clears on a settings reset and on "--clear-cache") and offers the readiness
// the multi-vehicle manager follows; download, storage and writes come with the parameter issue.
//
// Threading: GUI thread only.

#include <QtCore/QDir>
#include <QtCore/QObject>

class Vehicle;

class ParameterManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool parametersReady READ parametersReady NOTIFY parametersReadyChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)

public:
    explicit ParameterManager(Vehicle* vehicle, QObject* parent = nullptr);

    // The directory "ParamCache" beside the settings file; nothing is created by the call.
    static QDir parameterCacheDir();

    Vehicle* vehicle() const { return _vehicle; }
    bool parametersReady() const { return _parametersReady; }
    double loadProgress() const { return _loadProgress; }

    // Driven by the download once it exists; until then tests drive them.
    void setParametersReady(bool parametersReady);
    void setLoadProgress(double loadProgress);

signals:
    void parametersReadyChanged(bool parametersReady);
    void loadProgressChanged(float value);

private:
    Vehicle* _vehicle = nullptr; // the owner
    bool _parametersReady = false;
    double _loadProgress = 0;
};
