/*
 * Creates the nine facts through one helper, called from the member initialisers; this works
 * because the FactGroup base is constructed before them. The object owns the facts, and the
 * message handler is deliberately empty.
 */
#include "APMSubmarineFactGroup.h"

#include "Fact.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 300;
constexpr int rollPitchUnavailable = 2;

} // namespace

APMSubmarineFactGroup::APMSubmarineFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/SubmarineFact.json"), parent)
    , _cameraTilt(_addSubFact(QStringLiteral("cameraTilt")))
    , _tetherTurns(_addSubFact(QStringLiteral("tetherTurns")))
    , _lights1(_addSubFact(QStringLiteral("lights1")))
    , _lights2(_addSubFact(QStringLiteral("lights2")))
    , _pilotGain(_addSubFact(QStringLiteral("pilotGain")))
    , _inputHold(_addSubFact(QStringLiteral("inputHold")))
    , _rollPitchToggle(_addSubFact(QStringLiteral("rollPitchToggle")))
    , _rangefinderDistance(_addSubFact(QStringLiteral("rangefinderDistance")))
    , _rangefinderTarget(_addSubFact(QStringLiteral("rangefinderTarget")))
{
    // Has to come after the initialisers, since _addSubFact has already put NaN here.
    _rollPitchToggle->setRawValue(rollPitchUnavailable);
}

Fact* APMSubmarineFactGroup::_addSubFact(const QString& name)
{
    auto* const fact = new Fact(0, name, FactMetaData::valueTypeDouble, this);
    _addFact(fact, name);
    // NaN keeps "nothing received yet" apart from a real reading of 0.
    fact->setRawValue(std::nan(""));
    return fact;
}

void APMSubmarineFactGroup::handleMessage(Vehicle*, const mavlink_message_t&) { }
