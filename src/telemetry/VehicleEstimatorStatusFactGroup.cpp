/*
 * Unpacks ESTIMATOR_STATUS into twelve yes/no facts and eight numbers. The constructor creates
 * them all and blanks the numbers to NaN; handleMessage() then maps the bits of the flags field to
 * the bool facts by position, copies the ratios and accuracies unchanged and finally marks the
 * group available. The flags and numbers shown thus come from the same message.
 */
#include "VehicleEstimatorStatusFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"
#include "mavlink_wire.h"
#include "msgs/estimator_status.h"

#include <cmath>

namespace {

// Half the 1000 ms that the clock, distance sensor, EFI and ESC groups pass to the base class.
constexpr int updateRateMsecs = 500;

} // namespace

VehicleEstimatorStatusFactGroup::VehicleEstimatorStatusFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/EstimatorStatusFactGroup.json"), parent)
    , _goodAttitudeEsimateFact(_createFact(QStringLiteral("goodAttitudeEsimate"), FactMetaData::valueTypeBool))
    , _goodHorizVelEstimateFact(_createFact(QStringLiteral("goodHorizVelEstimate"), FactMetaData::valueTypeBool))
    , _goodVertVelEstimateFact(_createFact(QStringLiteral("goodVertVelEstimate"), FactMetaData::valueTypeBool))
    , _goodHorizPosRelEstimateFact(_createFact(QStringLiteral("goodHorizPosRelEstimate"), FactMetaData::valueTypeBool))
    , _goodHorizPosAbsEstimateFact(_createFact(QStringLiteral("goodHorizPosAbsEstimate"), FactMetaData::valueTypeBool))
    , _goodVertPosAbsEstimateFact(_createFact(QStringLiteral("goodVertPosAbsEstimate"), FactMetaData::valueTypeBool))
    , _goodVertPosAGLEstimateFact(_createFact(QStringLiteral("goodVertPosAGLEstimate"), FactMetaData::valueTypeBool))
    , _goodConstPosModeEstimateFact(
          _createFact(QStringLiteral("goodConstPosModeEstimate"), FactMetaData::valueTypeBool))
    , _goodPredHorizPosRelEstimateFact(
          _createFact(QStringLiteral("goodPredHorizPosRelEstimate"), FactMetaData::valueTypeBool))
    , _goodPredHorizPosAbsEstimateFact(
          _createFact(QStringLiteral("goodPredHorizPosAbsEstimate"), FactMetaData::valueTypeBool))
    , _gpsGlitchFact(_createFact(QStringLiteral("gpsGlitch"), FactMetaData::valueTypeBool))
    , _accelErrorFact(_createFact(QStringLiteral("accelError"), FactMetaData::valueTypeBool))
    , _velRatioFact(_createFact(QStringLiteral("velRatio"), FactMetaData::valueTypeFloat))
    , _horizPosRatioFact(_createFact(QStringLiteral("horizPosRatio"), FactMetaData::valueTypeFloat))
    , _vertPosRatioFact(_createFact(QStringLiteral("vertPosRatio"), FactMetaData::valueTypeFloat))
    , _magRatioFact(_createFact(QStringLiteral("magRatio"), FactMetaData::valueTypeFloat))
    , _haglRatioFact(_createFact(QStringLiteral("haglRatio"), FactMetaData::valueTypeFloat))
    , _tasRatioFact(_createFact(QStringLiteral("tasRatio"), FactMetaData::valueTypeFloat))
    , _horizPosAccuracyFact(_createFact(QStringLiteral("horizPosAccuracy"), FactMetaData::valueTypeFloat))
    , _vertPosAccuracyFact(_createFact(QStringLiteral("vertPosAccuracy"), FactMetaData::valueTypeFloat))
{
    // Only the float facts are blanked, because a bool has no NaN to stand for unknown. Before the
    // first message a flag therefore can't be told from one that was reported as false.
    for (Fact* const fact : { _velRatioFact, _horizPosRatioFact, _vertPosRatioFact, _magRatioFact, _haglRatioFact,
             _tasRatioFact, _horizPosAccuracyFact, _vertPosAccuracyFact }) {
        TelemetryValues::setValueOrNaN(fact, QVariant(), true);
    }
}

void VehicleEstimatorStatusFactGroup::handleMessage(Vehicle*, const mavlink_message_t& message)
{
    if (message.msgid != MAVLINK_MSG_ID_ESTIMATOR_STATUS) {
        return;
    }
    mavlink_estimator_status_t status {};
    mavlink_decode_estimator_status(&message, &status);
    // In bit order: ESTIMATOR_ATTITUDE (1) … ESTIMATOR_ACCEL_ERROR (2048).
    Fact* const flagFacts[] = { _goodAttitudeEsimateFact, _goodHorizVelEstimateFact, _goodVertVelEstimateFact,
        _goodHorizPosRelEstimateFact, _goodHorizPosAbsEstimateFact, _goodVertPosAbsEstimateFact,
        _goodVertPosAGLEstimateFact, _goodConstPosModeEstimateFact, _goodPredHorizPosRelEstimateFact,
        _goodPredHorizPosAbsEstimateFact, _gpsGlitchFact, _accelErrorFact };
    // The position in the array is the bit number, so inserting or reordering an entry shifts the
    // meaning of those after it. Flags of 1027 (1024 + 2 + 1) set goodAttitudeEsimate,
    // goodHorizVelEstimate and gpsGlitch and clear the other nine. Bits from 12 up are ignored.
    for (int bit = 0; bit < int(std::size(flagFacts)); ++bit) {
        // The comparison makes a real bool; without it the masked value itself, such as 1024,
        // would go into a bool fact. Clear bits are written too, so a flag drops back to false as
        // soon as a message lacks it.
        flagFacts[bit]->setRawValue((status.flags & (1u << bit)) != 0);
    }
    // From here on the values are copied without scaling or checks, so a NaN sent by the estimator
    // reaches the fact as NaN.
    _velRatioFact->setRawValue(status.vel_ratio);
    _horizPosRatioFact->setRawValue(status.pos_horiz_ratio);
    _vertPosRatioFact->setRawValue(status.pos_vert_ratio);
    _magRatioFact->setRawValue(status.mag_ratio);
    _haglRatioFact->setRawValue(status.hagl_ratio);
    _tasRatioFact->setRawValue(status.tas_ratio);
    _horizPosAccuracyFact->setRawValue(status.pos_horiz_accuracy);
    _vertPosAccuracyFact->setRawValue(status.pos_vert_accuracy);
    // Set last, so whoever reacts to the group becoming available finds the values of this message
    // already in place.
    _setTelemetryAvailable(true);
}
