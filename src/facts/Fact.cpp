/*
 * Keeps one typed raw value and derives what the UI shows from it through FactMetaData: cooked
 * value, texts, limits, enumerations and bitmasks. A user write runs from setCookedValue through
 * the cooked translator to _setRawValue, which converts, stores and then signals; an owner write
 * enters at containerSetRawValue and skips the conversion. Reads go the other way, from _rawValue
 * through the raw translator to _variantToString. Both write paths share the switch that can hold
 * valueChanged back until sendDeferredValueChangedSignal. The metadata pointer may be null, so
 * accessors test it first and answer with a neutral value.
 */
#include "Fact.h"

#include "FactSettingMetaDataFilter.h"
#include "FactValueSliderListModel.h"
#include "KVXAppServices.h"

#include <QtCore/QDebug>
#include <QtCore/QTime>
#include <QtQml/QQmlEngine>

#include <cmath>
#include <limits>

Fact::Fact(QObject* parent)
    : QObject(parent)
{
    _metaData = new FactMetaData(_type, this);
    _init();
}

Fact::Fact(int componentId, const QString& name, FactMetaData::ValueType type, QObject* parent)
    : QObject(parent)
    , _name(name)
    , _componentId(componentId)
    , _type(type)
{
    _metaData = new FactMetaData(_type, this);
    _init();
}

// metaData must not be null: the initializer list already reads its name and type.
Fact::Fact(const QString& settingsGroup, FactMetaData* metaData, QObject* parent)
    : QObject(parent)
    , _name(metaData->name())
    , _componentId(0)
    , _type(metaData->type())
{
    // Only a settings fact keeps the visibility; here the filter may only adjust the metadata.
    FactSettingMetaDataFilter::filterSetting(settingsGroup, metaData);
    // Runs before _init connects the reboot check, so taking the default during construction does
    // not raise a restart message.
    setMetaData(metaData, true /* setDefaultFromMetaData */);
    _init();
}

Fact::Fact(const Fact& other, QObject* parent)
    : QObject(parent)
{
    // Has to exist before the assignment, which copies contents into it. Without an object on this
    // side the operator would leave the copy with no metadata at all.
    _metaData = other._metaData ? new FactMetaData(*other._metaData, this) : nullptr;
    *this = other;
    _init();
}

void Fact::_init()
{
    // Keeps the QML engine from claiming a fact that has no parent and deleting it while C++ still
    // uses it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    emit valueChanged(cookedValue());
    connect(this, &Fact::_containerRawValueChanged, this, &Fact::_checkForRebootMessaging);
}

// Copies the state silently: no change signal goes out, and the QObject parent, the connections
// and the slider model stay those of this fact.
const Fact& Fact::operator=(const Fact& other)
{
    _name = other._name;
    _componentId = other._componentId;
    _rawValue = other._rawValue;
    _type = other._type;
    _sendValueChangedSignals = other._sendValueChangedSignals;
    _deferredValueChangeSignal = other._deferredValueChangeSignal;
    _ignoreKvxRebootRequired = other._ignoreKvxRebootRequired;
    _unknownEnumStrings = other._unknownEnumStrings;
    _unknownEnumValues = other._unknownEnumValues;
    // The contents are copied, not the pointer, so other facts that share this side's metadata
    // object see the new attributes too. If either side has none, this fact ends up without
    // metadata.
    if (_metaData && other._metaData) {
        *_metaData = *other._metaData;
    } else {
        _metaData = nullptr;
    }
    return *this;
}

bool Fact::_hasMetaData() const
{
    if (!_metaData) {
        qWarning() << "Meta data pointer missing" << _name;
        return false;
    }
    return true;
}

// The pointer is kept as it is, without a copy or a change of parent, so the object must live as
// long as the fact uses it. It is assigned first because setRawValue converts the default with it.
// The unknown enum entries go, since they were judged against the previous enumeration.
void Fact::setMetaData(FactMetaData* metaData, bool setDefaultFromMetaData)
{
    _metaData = metaData;
    _unknownEnumStrings.clear();
    _unknownEnumValues.clear();
    if (setDefaultFromMetaData && metaData && metaData->defaultValueAvailable()) {
        setRawValue(metaData->rawDefaultValue());
    }
    emit valueChanged(cookedValue());
}

void Fact::setRawValue(const QVariant& value)
{
    _setRawValue(value, false);
}

void Fact::forceSetRawValue(const QVariant& value)
{
    _setRawValue(value, true);
}

// A value that does not convert is dropped without a signal or a message, and the old value stays.
// With convertOnly set, the limits are not enforced here; a caller that wants them checked uses
// validate first.
void Fact::_setRawValue(const QVariant& value, bool force)
{
    if (!_hasMetaData()) {
        return;
    }
    QVariant typedValue;
    QString errorString;
    if (!_metaData->convertAndValidateRaw(value, true /* convertOnly */, typedValue, errorString)) {
        return;
    }
    // The comparison uses the converted value: the text "5" written to an integer fact that holds
    // 5 counts as no change. With force the signals go out regardless, so the owner is asked to
    // send or store the same value again.
    if (!force && typedValue == _rawValue) {
        return;
    }
    // Stored before the signals, because directly connected slots may read the fact back and must
    // find the new value.
    _rawValue = typedValue;
    _sendValueChangedSignal(cookedValue());
    emit _containerRawValueChanged(_rawValue);
    emit rawValueChanged(_rawValue);
}

void Fact::setCookedValue(const QVariant& value)
{
    // Checked here as well as in _setRawValue, because the translator is fetched through the
    // pointer before that check is reached.
    if (!_hasMetaData()) {
        return;
    }
    setRawValue(_metaData->cookedTranslator()(value));
}

// Takes the owner's value without conversion, so it has to come in the fact's type already. It
// works without metadata too, as cookedValue then returns the raw value.
void Fact::containerSetRawValue(const QVariant& value)
{
    if (value != _rawValue) {
        _rawValue = value;
        _sendValueChangedSignal(cookedValue());
        emit rawValueChanged(_rawValue);
    }
    // Sent even if the value is unchanged, so a listener can tell that the owner reported it
    // again.
    emit vehicleUpdated(_rawValue);
}

// Only valueChanged is held back; rawValueChanged and the owner's signals still go out at once.
// Several changes while sending is off leave one flag, so three writes end in a single deferred
// signal.
void Fact::_sendValueChangedSignal(const QVariant& value)
{
    if (_sendValueChangedSignals) {
        emit valueChanged(value);
        _deferredValueChangeSignal = false;
    } else {
        _deferredValueChangeSignal = true;
    }
}

// Switching the signals back on does not send a pending one; that takes a call to
// sendDeferredValueChangedSignal.
void Fact::setSendValueChangedSignals(bool sendValueChangedSignals)
{
    if (sendValueChangedSignals != _sendValueChangedSignals) {
        _sendValueChangedSignals = sendValueChangedSignals;
        emit sendValueChangedSignalsChanged(_sendValueChangedSignals);
    }
}

void Fact::sendDeferredValueChangedSignal()
{
    if (_deferredValueChangeSignal) {
        // Cleared before the emit, so a slot that calls this method again does not send the signal
        // twice. The signal carries the value of now, not the one that set the flag.
        _deferredValueChangeSignal = false;
        emit valueChanged(cookedValue());
    }
}

void Fact::_setIgnoreKVXRebootRequired(bool ignore)
{
    _ignoreKvxRebootRequired = ignore;
}

FactValueSliderListModel* Fact::valueSliderModel()
{
    if (!_valueSliderModel) {
        _valueSliderModel = new FactValueSliderListModel(*this, this);
    }
    return _valueSliderModel;
}

void Fact::setEnumIndex(int index)
{
    const QVariantList values = enumValues();
    if (index < 0 || index >= values.count()) {
        qWarning() << "Enum index out of range" << _name << index;
        return;
    }
    setCookedValue(values[index]);
}

// A text that is not in the list is ignored silently. If a text occurs twice, the first entry
// wins.
void Fact::setEnumStringValue(const QString& value)
{
    const qsizetype index = enumStrings().indexOf(value);
    if (index >= 0) {
        setCookedValue(enumValues()[index]);
    }
}

void Fact::setEnumInfo(const QStringList& strings, const QVariantList& values)
{
    if (!_hasMetaData()) {
        return;
    }
    // Writes into the metadata itself, so facts sharing that object get the new entries as well,
    // but only this fact emits enumsChanged.
    _metaData->setEnumInfo(strings, values);
    _unknownEnumStrings.clear();
    _unknownEnumValues.clear();
    emit enumsChanged();
}

QStringList Fact::enumStrings() const
{
    if (!_hasMetaData()) {
        return QStringList();
    }
    return _metaData->enumStrings() + _unknownEnumStrings;
}

QVariantList Fact::enumValues() const
{
    if (!_hasMetaData()) {
        return QVariantList();
    }
    return _metaData->enumValues() + _unknownEnumValues;
}

// Finds the entry for the raw value and, when there is none, adds an unknown entry, so this read
// can change the lists and emit enumsChanged. A fact whose metadata has no enumeration gives -1
// and never gains entries.
int Fact::enumIndex()
{
    if (!_hasMetaData()) {
        return -1;
    }
    const QVariantList values = enumValues();
    if (_metaData->enumValues().isEmpty()) {
        return -1;
    }
    const bool floating = _type == FactMetaData::valueTypeFloat || _type == FactMetaData::valueTypeDouble;
    const double rawDouble = _rawValue.toDouble();
    for (qsizetype i = 0; i < values.count(); i++) {
        if (values[i] == _rawValue) {
            return int(i);
        }
        // A float holding 0.1 widens to about 0.1000000015 as a double, so the tolerance lets it
        // still match an entry of 0.1.
        if (floating && std::fabs(values[i].toDouble() - rawDouble) < 0.000001) {
            return int(i);
        }
    }
    // Text and value are appended together, before the signal, to keep both lists parallel for
    // whoever reads them in response.
    _unknownEnumStrings.append(tr("Unknown: %1").arg(_rawValue.toString()));
    _unknownEnumValues.append(_rawValue);
    emit enumsChanged();
    // values was taken before the append, so its count is the index of the new entry: with three
    // known entries and a raw value outside them this returns 3, and the next call finds it there
    // in the loop.
    return int(values.count());
}

QString Fact::enumStringValue()
{
    // Must come before enumStrings is read, since it may append the very text that is looked up.
    const int index = enumIndex();
    const QStringList strings = enumStrings();
    if (index >= 0 && index < strings.count()) {
        return strings[index];
    }
    return QString();
}

QString Fact::enumOrValueString()
{
    if (_hasMetaData() && !_metaData->enumStrings().isEmpty()) {
        return enumStringValue();
    }
    return cookedValueString();
}

QStringList Fact::bitmaskStrings() const
{
    return _hasMetaData() ? _metaData->bitmaskStrings() : QStringList();
}

QVariantList Fact::bitmaskValues() const
{
    return _hasMetaData() ? _metaData->bitmaskValues() : QVariantList();
}

QStringList Fact::selectedBitmaskStrings() const
{
    if (!_hasMetaData()) {
        return QStringList();
    }
    const QStringList strings = _metaData->bitmaskStrings();
    const QVariantList values = _metaData->bitmaskValues();
    if (strings.count() != values.count()) {
        qWarning() << "Size of bitmask value and string is different." << _name;
        return QStringList();
    }
    QStringList selected;
    const qlonglong raw = _rawValue.toLongLong();
    for (qsizetype i = 0; i < values.count(); i++) {
        // One shared bit is enough: raw 5 selects the entries 1 and 4 but not 2, and would also
        // select an entry of 3. An entry of 0 is never selected.
        if (values[i].toLongLong() & raw) {
            selected.append(strings[i]);
        }
    }
    if (selected.isEmpty()) {
        selected.append(tr("Not value selected"));
    }
    return selected;
}

QVariant Fact::cookedValue() const
{
    if (!_hasMetaData()) {
        return _rawValue;
    }
    return _metaData->rawTranslator()(_rawValue);
}

// The format follows the fact's type, not the type held by the variant, so raw, cooked, default
// and limit texts look alike.
QString Fact::_variantToString(const QVariant& variant, int decimalPlaces) const
{
    switch (_type) {
    case FactMetaData::valueTypeFloat: {
        const float value = variant.toFloat();
        if (std::isnan(value)) {
            return QStringLiteral("--.--");
        }
        return QStringLiteral("%1").arg(double(value), 0, 'f', decimalPlaces);
    }
    case FactMetaData::valueTypeDouble: {
        const double value = variant.toDouble();
        if (std::isnan(value)) {
            return QStringLiteral("--.--");
        }
        return QStringLiteral("%1").arg(value, 0, 'f', decimalPlaces);
    }
    case FactMetaData::valueTypeBool:
        return variant.toBool() ? tr("true") : tr("false");
    case FactMetaData::valueTypeElapsedSeconds: {
        const double value = variant.toDouble();
        // Infinity and NaN must be caught here, as they have no meaningful remainder or integer
        // value.
        if (!std::isfinite(value)) {
            return QStringLiteral("--:--:--");
        }
        // Wrapped at a day before the integer conversion: a vehicle's counter can exceed an int.
        constexpr double secondsPerDay = 24 * 60 * 60;
        // 90061 seconds leave 3661 and read 01:01:01. The remainder keeps the sign of its input,
        // so -1 is moved up by a day and reads 23:59:59.
        double seconds = std::fmod(std::trunc(value), secondsPerDay);
        if (seconds < 0) {
            seconds += secondsPerDay;
        }
        return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
    }
    default:
        return variant.toString();
    }
}

QString Fact::rawValueString() const
{
    return _variantToString(_rawValue, decimalPlaces());
}

QString Fact::rawValueStringFullPrecision() const
{
    // The 18 decimals matter for float and double only: a double 0.1 shows as
    // 0.100000000000000006.
    return _variantToString(_rawValue, 18);
}

QString Fact::cookedValueString() const
{
    return _variantToString(cookedValue(), decimalPlaces());
}

bool Fact::valueEqualsDefault() const
{
    if (!_hasMetaData() || !_metaData->defaultValueAvailable()) {
        return false;
    }
    return _metaData->rawDefaultValue() == _rawValue;
}

QVariant Fact::rawDefaultValue() const
{
    return _hasMetaData() ? _metaData->rawDefaultValue() : QVariant(0);
}

QVariant Fact::rawMin() const
{
    return _hasMetaData() ? _metaData->rawMin() : QVariant(0);
}

QVariant Fact::rawMax() const
{
    return _hasMetaData() ? _metaData->rawMax() : QVariant(0);
}

double Fact::rawIncrement() const
{
    return _hasMetaData() ? _metaData->rawIncrement() : std::numeric_limits<double>::quiet_NaN();
}

// A fact without a default reads as the cooked int 0 here; QML reads this for every fact, so the
// metadata's warning about an unavailable default is not provoked.
QVariant Fact::cookedDefaultValue() const
{
    if (!_hasMetaData()) {
        return QVariant(0);
    }
    const QVariant raw = _metaData->defaultValueAvailable() ? _metaData->rawDefaultValue() : QVariant(0);
    return _metaData->rawTranslator()(raw);
}

QString Fact::cookedDefaultValueString() const
{
    return _hasMetaData() ? _variantToString(cookedDefaultValue(), decimalPlaces()) : QString();
}

bool Fact::defaultValueAvailable() const
{
    return _hasMetaData() && _metaData->defaultValueAvailable();
}

QVariant Fact::cookedMin() const
{
    return _hasMetaData() ? _metaData->cookedMin() : QVariant(0);
}

QString Fact::cookedMinString() const
{
    return _hasMetaData() ? _variantToString(cookedMin(), decimalPlaces()) : QString();
}

bool Fact::minIsDefaultForType() const
{
    return _hasMetaData() && _metaData->rawMin() == FactMetaData::minForType(_type);
}

QVariant Fact::cookedMax() const
{
    return _hasMetaData() ? _metaData->cookedMax() : QVariant(0);
}

QString Fact::cookedMaxString() const
{
    return _hasMetaData() ? _variantToString(cookedMax(), decimalPlaces()) : QString();
}

bool Fact::maxIsDefaultForType() const
{
    return _hasMetaData() && _metaData->rawMax() == FactMetaData::maxForType(_type);
}

double Fact::cookedIncrement() const
{
    return _hasMetaData() ? _metaData->cookedIncrement() : std::numeric_limits<double>::quiet_NaN();
}

int Fact::decimalPlaces() const
{
    return _hasMetaData() ? _metaData->decimalPlaces() : 3;
}

QString Fact::cookedUnits() const
{
    return _hasMetaData() ? _metaData->cookedUnits() : QString();
}

QString Fact::category() const
{
    return _hasMetaData() ? _metaData->category() : QString();
}

QString Fact::group() const
{
    return _hasMetaData() ? _metaData->group() : QString();
}

QString Fact::shortDescription() const
{
    return _hasMetaData() ? _metaData->shortDescription() : QString();
}

QString Fact::longDescription() const
{
    return _hasMetaData() ? _metaData->longDescription() : QString();
}

bool Fact::vehicleRebootRequired() const
{
    return _hasMetaData() && _metaData->vehicleRebootRequired();
}

bool Fact::kvxRebootRequired() const
{
    return !_ignoreKvxRebootRequired && _hasMetaData() && _metaData->kvxRebootRequired();
}

bool Fact::hasControl() const
{
    return _hasMetaData() && _metaData->hasControl();
}

bool Fact::readOnly() const
{
    return _hasMetaData() && _metaData->readOnly();
}

bool Fact::writeOnly() const
{
    return _hasMetaData() && _metaData->writeOnly();
}

bool Fact::volatileValue() const
{
    return _hasMetaData() && _metaData->volatileValue();
}

// Returns the error text, which is empty when the input is accepted; nothing is written to the
// fact. With convertOnly the check for NaN is skipped too.
QString Fact::validate(const QString& cookedValue, bool convertOnly)
{
    if (!_metaData) {
        return tr("Internal error: Meta data pointer missing");
    }
    QVariant typedValue;
    QString errorString;
    if (_metaData->convertAndValidateCooked(cookedValue, convertOnly, typedValue, errorString) && !convertOnly
        && (type() == FactMetaData::valueTypeFloat || type() == FactMetaData::valueTypeDouble)
        && std::isnan(typedValue.toDouble())) {
        // "nan" reads as a number and passes every limit, but no operator types it for a value:
        // written, it would reach the vehicle as a parameter or a command argument.
        errorString = tr("Invalid number");
    }
    return errorString;
}

// Falls back to the current raw value when the metadata cannot clamp the input, and to an invalid
// QVariant without metadata.
QVariant Fact::clamp(const QString& cookedValue)
{
    if (!_hasMetaData()) {
        return QVariant();
    }
    QVariant typedValue;
    if (_metaData->clampValue(cookedValue, typedValue)) {
        return typedValue;
    }
    return _rawValue;
}

// Runs on _containerRawValueChanged, so values reported by the owner raise no message. The vehicle
// message takes precedence: metadata that asks for both restarts shows only that one.
void Fact::_checkForRebootMessaging()
{
    if (!KVXAppServices::backend() || KVXAppServices::testMode() || !_metaData) {
        return;
    }
    if (_metaData->vehicleRebootRequired()) {
        KVXAppServices::showRebootAppMessage(tr("Reboot vehicle for changes to take effect."));
        return;
    }
    if (!_ignoreKvxRebootRequired && _metaData->kvxRebootRequired()) {
        KVXAppServices::showRebootAppMessage(tr("Restart application for changes to take effect."));
    }
}
