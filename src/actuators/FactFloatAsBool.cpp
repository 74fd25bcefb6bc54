#include "FactFloatAsBool.h"

#include "FactMetaData.h"

#include <cmath>

FactFloatAsBool::FactFloatAsBool(QObject* parent, Fact* floatFact)
    : Fact(QString(), new FactMetaData(FactMetaData::valueTypeBool, QString(), parent), parent)
    , _floatFact(floatFact)
{
    onFloatFactChanged();
    connect(this, &Fact::rawValueChanged, this, &FactFloatAsBool::onThisFactChanged);
    connect(_floatFact, &Fact::rawValueChanged, this, &FactFloatAsBool::onFloatFactChanged);
}

void FactFloatAsBool::onFloatFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    forceSetRawValue(_floatFact->rawValue().toFloat() > 0.0f);
    _ignoreChanges = false;
}

void FactFloatAsBool::onThisFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const float magnitude = std::fabs(_floatFact->rawValue().toFloat());
    const bool on = rawValue().toBool();
    _floatFact->forceSetRawValue(on ? _magnitudeForOn(magnitude) : -magnitude);
    if (on != (_floatFact->rawValue().toFloat() > 0.0f)) {
        // The parameter cannot carry the state (no magnitude to give it): show what it holds.
        forceSetRawValue(_floatFact->rawValue().toFloat() > 0.0f);
    }
    _ignoreChanges = false;
}

// A parameter of 0 has no sign to flip; switching it on must give it a positive value, or the box
// would show on over a parameter that still reads off.
float FactFloatAsBool::_magnitudeForOn(float magnitude) const
{
    if (magnitude > 0.0f) {
        return magnitude;
    }
    if (_floatFact->defaultValueAvailable()) {
        const float defaultValue = _floatFact->rawDefaultValue().toFloat();
        if (defaultValue > 0.0f) {
            return defaultValue;
        }
    }
    return 1.0f;
}
