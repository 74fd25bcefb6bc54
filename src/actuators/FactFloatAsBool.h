#pragma once

// A float parameter as a boolean Fact: positive is on. Only the sign carries the state, so the
// magnitude (a motor's slew rate, a servo's range) survives switching off and on again.
//
// Threading: GUI thread only; the ignore flag stops the synchronous echo of our own writes.

#include "Fact.h"

class FactFloatAsBool : public Fact
{
    Q_OBJECT

public:
    // floatFact must not be null and must outlive this object.
    FactFloatAsBool(QObject* parent, Fact* floatFact);

public slots:
    void onFloatFactChanged();
    void onThisFactChanged();

private:
    float _magnitudeForOn(float magnitude) const;

    Fact* _floatFact = nullptr;
    bool _ignoreChanges = false;
};
