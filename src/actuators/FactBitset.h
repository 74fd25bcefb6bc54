#pragma once

// One bit of an integer parameter as a boolean Fact, kept in step both ways: a parameter that holds
// a flag per output (reversal, for example) edited as one check box per channel.
//
// Threading: GUI thread only; the ignore flag stops the synchronous echo of our own writes.

#include "Fact.h"

class FactBitset : public Fact
{
    Q_OBJECT

public:
    // integerFact must not be null and must outlive this object; bit is taken modulo 32.
    FactBitset(QObject* parent, Fact* integerFact, int bit);

public slots:
    void onIntegerFactChanged();
    void onThisFactChanged();

private:
    Fact* _integerFact = nullptr;
    int _bit = 0;
    bool _ignoreChanges = false;
};
