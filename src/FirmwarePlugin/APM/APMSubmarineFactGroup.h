#pragma once

// A submarine's own telemetry values ("apmSubInfo"): camera tilt, tether turns, lights, pilot gain,
// input hold and the roll/pitch toggle from NAMED_VALUE_FLOAT, and the rangefinder. It decodes
// nothing itself: the submarine plugin's incoming hook sets its facts. Every value starts NaN
// except the roll/pitch toggle, which reads "Unavailable" (2) until the vehicle says otherwise.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class APMSubmarineFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* camTilt READ cameraTilt CONSTANT)
    Q_PROPERTY(Fact* tetherTurns READ tetherTurns CONSTANT)
    Q_PROPERTY(Fact* lightsLevel1 READ lights1 CONSTANT)
    Q_PROPERTY(Fact* lightsLevel2 READ lights2 CONSTANT)
    Q_PROPERTY(Fact* pilotGain READ pilotGain CONSTANT)
    Q_PROPERTY(Fact* inputHold READ inputHold CONSTANT)
    Q_PROPERTY(Fact* rangefinderDistance READ rangefinderDistance CONSTANT)
    Q_PROPERTY(Fact* rangefinderTarget READ rangefinderTarget CONSTANT)

public:
    explicit APMSubmarineFactGroup(QObject* parent = nullptr);

    Fact* cameraTilt() const { return _cameraTilt; }
    Fact* tetherTurns() const { return _tetherTurns; }
    Fact* lights1() const { return _lights1; }
    Fact* lights2() const { return _lights2; }
    Fact* pilotGain() const { return _pilotGain; }
    Fact* inputHold() const { return _inputHold; }
    Fact* rollPitchToggle() const { return _rollPitchToggle; }
    Fact* rangefinderDistance() const { return _rangefinderDistance; }
    Fact* rangefinderTarget() const { return _rangefinderTarget; }

    // The plugin feeds the facts.
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _addSubFact(const QString& name);

    Fact* _cameraTilt = nullptr; // child, as every fact below
    Fact* _tetherTurns = nullptr;
    Fact* _lights1 = nullptr;
    Fact* _lights2 = nullptr;
    Fact* _pilotGain = nullptr;
    Fact* _inputHold = nullptr;
    Fact* _rollPitchToggle = nullptr;
    Fact* _rangefinderDistance = nullptr;
    Fact* _rangefinderTarget = nullptr;
};
