#include "FactBitset.h"

#include "FactMetaData.h"

namespace {

// A negative bit number from the metadata must not become a negative shift.
int bitInWord(int bit)
{
    return ((bit % 32) + 32) % 32;
}

} // namespace

FactBitset::FactBitset(QObject* parent, Fact* integerFact, int bit)
    : Fact(QString(), new FactMetaData(FactMetaData::valueTypeBool, QString(), parent), parent)
    , _integerFact(integerFact)
    , _bit(bitInWord(bit))
{
    forceSetRawValue(false);
    onIntegerFactChanged();
    connect(this, &Fact::rawValueChanged, this, &FactBitset::onThisFactChanged);
    connect(_integerFact, &Fact::rawValueChanged, this, &FactBitset::onIntegerFactChanged);
}

void FactBitset::onIntegerFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const quint32 v = quint32(_integerFact->rawValue().toLongLong());
    setRawValue(bool((v >> _bit) & 1u));
    _ignoreChanges = false;
}

void FactBitset::onThisFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const quint32 v = quint32(_integerFact->rawValue().toLongLong());
    const quint32 mask = 1u << _bit;
    // Written even when unchanged: the write is what sends the parameter to the vehicle.
    const quint32 written = rawValue().toBool() ? (v | mask) : (v & ~mask);
    if (_integerFact->type() == FactMetaData::valueTypeUint32) {
        _integerFact->forceSetRawValue(written);
    } else {
        // The same 32 bits: a set bit 31 is a negative Int32, not a value out of its range.
        _integerFact->forceSetRawValue(qint32(written));
    }
    _ignoreChanges = false;
}
