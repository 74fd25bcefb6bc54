#pragma once

// The per-vehicle setup plug-in behind the setup pages. A placeholder: the vehicle owns the one its
// firmware plugin makes; setup components come with the vehicle setup issue.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Vehicle;

class AutoPilotPlugin : public QObject
{
    Q_OBJECT

public:
    AutoPilotPlugin(Vehicle* vehicle, QObject* parent);
    ~AutoPilotPlugin() override;

    Vehicle* vehicle() const { return _vehicle; }

    // Called by the parameter manager once the first full parameter load is done.
    virtual void onParametersReady() { }

private:
    Vehicle* _vehicle = nullptr; // the owner
};
