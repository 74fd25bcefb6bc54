#pragma once

// Behind the "RC To Param" dialog, which binds a parameter to a tuning knob of the remote control:
// suggestions for the scale (1), the centre (the parameter's value) and the limits (its metadata's),
// and readiness once the vehicle has answered a fresh read of the parameter. The dialog itself sends
// PARAM_MAP_RC through the vehicle.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Fact;

Q_MOC_INCLUDE("Fact.h")

class RCToParamDialogController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Fact* tuningFact READ tuningFact WRITE setTuningFact NOTIFY tuningFactChanged)
    Q_PROPERTY(Fact* scale READ scale CONSTANT)
    Q_PROPERTY(Fact* center READ center CONSTANT)
    Q_PROPERTY(Fact* min READ min CONSTANT)
    Q_PROPERTY(Fact* max READ max CONSTANT)
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY readyChanged)

public:
    explicit RCToParamDialogController(QObject* parent = nullptr);

    Fact* tuningFact() const { return _tuningFact; }
    // Fills the suggestions and asks the active vehicle for the parameter again.
    void setTuningFact(Fact* tuningFact);
    Fact* scale() const { return _scaleFact; }
    Fact* center() const { return _centerFact; }
    Fact* min() const { return _minFact; }
    Fact* max() const { return _maxFact; }
    bool ready() const { return _ready; }
    void setReady(bool ready);

signals:
    void tuningFactChanged(Fact* fact);
    void readyChanged(bool ready);

private slots:
    void _parameterUpdated();

private:
    QPointer<Fact> _tuningFact; // not owned
    Fact* _scaleFact = nullptr; // children
    Fact* _centerFact = nullptr;
    Fact* _minFact = nullptr;
    Fact* _maxFact = nullptr;
    bool _ready = false;
};
