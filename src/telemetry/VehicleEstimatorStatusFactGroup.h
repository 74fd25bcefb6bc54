/*
 * Offers twenty facts to QML through constant properties: twelve bools and eight floats. The fact
 * pointers are fixed in the constructor, and handleMessage() changes the values behind them, all
 * from one message at a time. The flags don't share one meaning of true, so a summary of the
 * estimator's health can't simply require all of them to be set.
 */
#pragma once

// The health of the vehicle's state estimator ("estimatorStatus"): one flag per ESTIMATOR_STATUS
// bit and the innovation test ratios and accuracies. The first flag's fact is named
// "goodAttitudeEsimate", as the value grid's saved layouts know it; its property is spelt right.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

// The moc output needs the complete Fact type for the pointer properties; the forward declaration
// above is enough for the header itself.
Q_MOC_INCLUDE("Fact.h")

class VehicleEstimatorStatusFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* goodAttitudeEstimate READ goodAttitudeEstimate CONSTANT)
    Q_PROPERTY(Fact* goodHorizVelEstimate READ goodHorizVelEstimate CONSTANT)
    Q_PROPERTY(Fact* goodVertVelEstimate READ goodVertVelEstimate CONSTANT)
    Q_PROPERTY(Fact* goodHorizPosRelEstimate READ goodHorizPosRelEstimate CONSTANT)
    Q_PROPERTY(Fact* goodHorizPosAbsEstimate READ goodHorizPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact* goodVertPosAbsEstimate READ goodVertPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact* goodVertPosAGLEstimate READ goodVertPosAGLEstimate CONSTANT)
    Q_PROPERTY(Fact* goodConstPosModeEstimate READ goodConstPosModeEstimate CONSTANT)
    Q_PROPERTY(Fact* goodPredHorizPosRelEstimate READ goodPredHorizPosRelEstimate CONSTANT)
    Q_PROPERTY(Fact* goodPredHorizPosAbsEstimate READ goodPredHorizPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact* gpsGlitch READ gpsGlitch CONSTANT)
    Q_PROPERTY(Fact* accelError READ accelError CONSTANT)
    Q_PROPERTY(Fact* velRatio READ velRatio CONSTANT)
    Q_PROPERTY(Fact* horizPosRatio READ horizPosRatio CONSTANT)
    Q_PROPERTY(Fact* vertPosRatio READ vertPosRatio CONSTANT)
    Q_PROPERTY(Fact* magRatio READ magRatio CONSTANT)
    Q_PROPERTY(Fact* haglRatio READ haglRatio CONSTANT)
    Q_PROPERTY(Fact* tasRatio READ tasRatio CONSTANT)
    Q_PROPERTY(Fact* horizPosAccuracy READ horizPosAccuracy CONSTANT)
    Q_PROPERTY(Fact* vertPosAccuracy READ vertPosAccuracy CONSTANT)

public:
    explicit VehicleEstimatorStatusFactGroup(QObject* parent = nullptr);

    // QML reads this as goodAttitudeEstimate, but a lookup by fact name needs
    // "goodAttitudeEsimate". Correcting that string would leave saved layouts pointing at a fact
    // that doesn't exist.
    Fact* goodAttitudeEstimate() const { return _goodAttitudeEsimateFact; }
    Fact* goodHorizVelEstimate() const { return _goodHorizVelEstimateFact; }
    Fact* goodVertVelEstimate() const { return _goodVertVelEstimateFact; }
    Fact* goodHorizPosRelEstimate() const { return _goodHorizPosRelEstimateFact; }
    Fact* goodHorizPosAbsEstimate() const { return _goodHorizPosAbsEstimateFact; }
    Fact* goodVertPosAbsEstimate() const { return _goodVertPosAbsEstimateFact; }
    Fact* goodVertPosAGLEstimate() const { return _goodVertPosAGLEstimateFact; }
    // True means that the estimator assumes a constant position for want of outside measurements
    // such as GPS. Despite its name it is no sign of good health.
    Fact* goodConstPosModeEstimate() const { return _goodConstPosModeEstimateFact; }
    Fact* goodPredHorizPosRelEstimate() const { return _goodPredHorizPosRelEstimateFact; }
    Fact* goodPredHorizPosAbsEstimate() const { return _goodPredHorizPosAbsEstimateFact; }
    // For this flag and accelError() true reports a problem, the reverse of flags such as
    // goodHorizVelEstimate().
    Fact* gpsGlitch() const { return _gpsGlitchFact; }
    Fact* accelError() const { return _accelErrorFact; }
    // This and the next five are innovation test ratios: how far a measurement strays from the
    // estimate, relative to the limit allowed. Lower is better: 0.3 passes with room to spare,
    // while 1.2 is over the limit and the measurement counts as rejected.
    Fact* velRatio() const { return _velRatioFact; }
    Fact* horizPosRatio() const { return _horizPosRatioFact; }
    Fact* vertPosRatio() const { return _vertPosRatioFact; }
    Fact* magRatio() const { return _magRatioFact; }
    Fact* haglRatio() const { return _haglRatioFact; }
    Fact* tasRatio() const { return _tasRatioFact; }
    // An expected error in metres and not a ratio, so the limit of 1 doesn't apply here or to
    // vertPosAccuracy(). A larger number means a less certain position.
    Fact* horizPosAccuracy() const { return _horizPosAccuracyFact; }
    Fact* vertPosAccuracy() const { return _vertPosAccuracyFact; }

    // Returns early for ids other than ESTIMATOR_STATUS and leaves the vehicle argument unused.
    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    // The twelve flag facts are declared in the bit order of the message, as in the constructor
    // and in the table of handleMessage(). Only that table decides which bit a fact gets, but
    // keeping all three alike makes a slip easier to spot.
    Fact* _goodAttitudeEsimateFact = nullptr; // child, as every fact below
    Fact* _goodHorizVelEstimateFact = nullptr;
    Fact* _goodVertVelEstimateFact = nullptr;
    Fact* _goodHorizPosRelEstimateFact = nullptr;
    Fact* _goodHorizPosAbsEstimateFact = nullptr;
    Fact* _goodVertPosAbsEstimateFact = nullptr;
    Fact* _goodVertPosAGLEstimateFact = nullptr;
    Fact* _goodConstPosModeEstimateFact = nullptr;
    Fact* _goodPredHorizPosRelEstimateFact = nullptr;
    Fact* _goodPredHorizPosAbsEstimateFact = nullptr;
    Fact* _gpsGlitchFact = nullptr;
    Fact* _accelErrorFact = nullptr;
    // The floats start here. A new one also belongs in the constructor's NaN loop, or it would
    // show its start value as if it had been measured.
    Fact* _velRatioFact = nullptr;
    Fact* _horizPosRatioFact = nullptr;
    Fact* _vertPosRatioFact = nullptr;
    Fact* _magRatioFact = nullptr;
    Fact* _haglRatioFact = nullptr;
    Fact* _tasRatioFact = nullptr;
    Fact* _horizPosAccuracyFact = nullptr;
    Fact* _vertPosAccuracyFact = nullptr;
};
