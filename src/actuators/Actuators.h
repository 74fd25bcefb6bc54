#pragma once

// The vehicle's actuator configuration as the setup view sees it: whether the actuator page is to
// be shown and whether a required output function is still unassigned. A vehicle that has one keeps
// it as a service (Vehicle::service<Actuators>()). This is the surface the setup components use; the
// metadata-driven model behind the page extends it by overriding these operations.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class Actuators : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool hasUnsetRequiredFunctions READ hasUnsetRequiredFunctions NOTIFY hasUnsetRequiredFunctionsChanged)

public:
    explicit Actuators(QObject* parent = nullptr);

    // Completes the actuator metadata once the vehicle's parameters are ready.
    virtual void init();
    // True once initialised when the metadata asks for the actuator page.
    virtual bool shouldShowUi() const;
    virtual bool hasUnsetRequiredFunctions() const { return _hasUnsetRequiredFunctions; }

    bool initialized() const { return _initialized; }

signals:
    void hasUnsetRequiredFunctionsChanged();

protected:
    void _setHasUnsetRequiredFunctions(bool unset);

private:
    bool _initialized = false;
    bool _hasUnsetRequiredFunctions = false;
};
