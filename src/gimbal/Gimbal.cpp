/*
 * Holds the state of one gimbal and announces its changes. The constructor makes the facts that
 * carry attitude and ids; they are written from outside through their accessors. Rates and flags
 * go through the setters, which store the value before they signal, so a slot that reads it back
 * sees the new one.
 */
#include "Gimbal.h"

#include "Fact.h"

namespace {

constexpr int updateRateMsecs = 100;

} // namespace

Gimbal::Gimbal(QObject* parent)
    : FactGroup(updateRateMsecs, parent, true /* ignoreCamelCase */)
    , _absoluteRollFact(_createFact(QStringLiteral("gimbalRoll"), FactMetaData::valueTypeFloat))
    , _absolutePitchFact(_createFact(QStringLiteral("gimbalPitch"), FactMetaData::valueTypeFloat))
    , _bodyYawFact(_createFact(QStringLiteral("gimbalYaw"), FactMetaData::valueTypeFloat))
    , _absoluteYawFact(_createFact(QStringLiteral("gimbalAzimuth"), FactMetaData::valueTypeFloat))
    , _deviceIdFact(_createFact(QStringLiteral("deviceId"), FactMetaData::valueTypeUint8))
    , _managerCompidFact(_createFact(QStringLiteral("managerCompid"), FactMetaData::valueTypeUint8))
{
    // The two ids rely on this zero: the controller's status handler reads 0 as "not known yet"
    // and fills the id in only then.
    for (Fact* const fact :
        { _absoluteRollFact, _absolutePitchFact, _bodyYawFact, _absoluteYawFact, _deviceIdFact, _managerCompidFact }) {
        fact->setRawValue(0);
    }
}

void Gimbal::setPitchRate(float rate)
{
    if (rate != _pitchRate) {
        _pitchRate = rate;
        emit pitchRateChanged();
    }
}

void Gimbal::setYawRate(float rate)
{
    if (rate != _yawRate) {
        _yawRate = rate;
        emit yawRateChanged();
    }
}

void Gimbal::setYawLock(bool yawLock)
{
    _yawLock = yawLock;
    emit yawLockChanged();
}

void Gimbal::setRetracted(bool retracted)
{
    _retracted = retracted;
    emit retractedChanged();
}

// Status messages repeat, so comparing first keeps listeners quiet while control stays where it
// is.
void Gimbal::setGimbalHaveControl(bool haveControl)
{
    if (haveControl != _haveControl) {
        _haveControl = haveControl;
        emit gimbalHaveControlChanged();
    }
}

void Gimbal::setGimbalOthersHaveControl(bool othersHaveControl)
{
    if (othersHaveControl != _othersHaveControl) {
        _othersHaveControl = othersHaveControl;
        emit gimbalOthersHaveControlChanged();
    }
}
