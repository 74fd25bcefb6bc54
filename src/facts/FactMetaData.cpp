/*
 * Converts, range-checks, clamps and describes the values of one fact according to its type.
 * Incoming values pass through _convertToType, which brings them to the type that holds them, and
 * are then compared with the limits: raw limits directly, cooked limits after _rawTranslator has
 * turned them into display units. The anonymous helpers compare mixed numeric types without
 * wrapping. The constructor fills the limits from the type; narrower limits should be set before
 * the default, since setRawDefaultValue checks against them. Refused settings are logged and leave
 * the previous state in place.
 */
#include "FactMetaData.h"

#include <QtCore/QDebug>

#include <cmath>
#include <limits>

namespace {

QVariant identityTranslator(const QVariant& from)
{
    return from;
}

// Indexed by ValueType: stringToType casts the position found here to the enum, so the order must
// match the declaration and a new type needs its name at the same place.
const char* const typeNames[] = {
    "Uint8",
    "Int8",
    "Uint16",
    "Int16",
    "Uint32",
    "Int32",
    "Uint64",
    "Int64",
    "Float",
    "Double",
    "String",
    "Bool",
    "ElapsedSeconds",
    "Custom",
};

// Relies on the integer types standing first in the enum, up to valueTypeInt64; a type inserted
// among them would count as an integer.
bool isIntegerType(FactMetaData::ValueType type)
{
    return type <= FactMetaData::valueTypeInt64;
}

// Integer values of every width fit a long double exactly, so limits and values of different
// widths and signedness compare without wrapping.
bool wideNumber(const QVariant& value, long double& number)
{
    bool ok = false;
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
        number = static_cast<long double>(value.toULongLong(&ok));
        return ok;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::Bool:
        number = static_cast<long double>(value.toLongLong(&ok));
        return ok;
    case QMetaType::Double:
    case QMetaType::Float:
        number = static_cast<long double>(value.toDouble(&ok));
        return ok;
    default:
        break;
    }
    // Strings and other types land here. Signed comes first for negative numbers, unsigned then
    // takes whole numbers past the signed 64-bit maximum such as "18446744073709551615", and
    // double takes text such as "1.5".
    const qlonglong asSigned = value.toLongLong(&ok);
    if (ok) {
        number = static_cast<long double>(asSigned);
        return true;
    }
    const qulonglong asUnsigned = value.toULongLong(&ok);
    if (ok) {
        number = static_cast<long double>(asUnsigned);
        return true;
    }
    number = static_cast<long double>(value.toDouble(&ok));
    return ok;
}

// The range of the type a value is stored in, not of the fact's type: the 8- and 16-bit types are
// held in 32 bits. A 300 for a Uint8 therefore counts as convertible here and is left to the raw
// limits. False means the type has no integer range.
bool holdingRange(FactMetaData::ValueType type, long double& low, long double& high)
{
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeUint32:
        low = 0;
        high = std::numeric_limits<quint32>::max();
        return true;
    case FactMetaData::valueTypeInt8:
    case FactMetaData::valueTypeInt16:
    case FactMetaData::valueTypeInt32:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        return true;
    case FactMetaData::valueTypeUint64:
        low = 0;
        high = static_cast<long double>(std::numeric_limits<quint64>::max());
        return true;
    case FactMetaData::valueTypeInt64:
        low = static_cast<long double>(std::numeric_limits<qint64>::min());
        high = static_cast<long double>(std::numeric_limits<qint64>::max());
        return true;
    default:
        return false;
    }
}

enum class Order { Below, Within, Above, Unordered };

// Orders a value against a limit for the range checks of the type: floats as float, doubles and
// elapsed seconds as double, integers at full width. NaN is unordered and passes every check.
Order compareForType(FactMetaData::ValueType type, const QVariant& value, const QVariant& limit)
{
    // Both sides are narrowed to float first. A stored float 0.1 is about 0.1000000015 as a double
    // and would be above a double limit of 0.1; as floats the two are equal.
    if (type == FactMetaData::valueTypeFloat) {
        const float v = value.toFloat();
        const float l = limit.toFloat();
        if (std::isnan(v) || std::isnan(l)) {
            return Order::Unordered;
        }
        return v < l ? Order::Below : (v > l ? Order::Above : Order::Within);
    }
    if (type == FactMetaData::valueTypeDouble || type == FactMetaData::valueTypeElapsedSeconds) {
        const double v = value.toDouble();
        const double l = limit.toDouble();
        if (std::isnan(v) || std::isnan(l)) {
            return Order::Unordered;
        }
        return v < l ? Order::Below : (v > l ? Order::Above : Order::Within);
    }
    long double v = 0;
    long double l = 0;
    if (!wideNumber(value, v) || !wideNumber(limit, l) || std::isnan(v) || std::isnan(l)) {
        return Order::Unordered;
    }
    return v < l ? Order::Below : (v > l ? Order::Above : Order::Within);
}

QString variantText(const QVariant& value)
{
    return value.toString();
}

} // namespace

FactMetaData::FactMetaData(QObject* parent)
    : FactMetaData(valueTypeInt32, parent)
{
}

// Starts with the widest limits the type allows, translators that return their input, and a NaN
// increment meaning that none is set.
FactMetaData::FactMetaData(ValueType type, QObject* parent)
    : QObject(parent)
    , _type(type)
    , _rawMax(maxForType(type))
    , _rawMin(minForType(type))
    , _rawTranslator(identityTranslator)
    , _cookedTranslator(identityTranslator)
    , _rawIncrement(std::numeric_limits<double>::quiet_NaN())
{
}

FactMetaData::FactMetaData(ValueType type, const QString& name, QObject* parent)
    : FactMetaData(type, parent)
{
    _name = name;
}

// Delegates first so the copy gets its own parent, then copies the description; the source's
// parent is not taken over.
FactMetaData::FactMetaData(const FactMetaData& other, QObject* parent)
    : FactMetaData(other._type, parent)
{
    *this = other;
}

// Copies field by field, since QObject cannot be assigned. A new member has to be added here too,
// or copies keep their old value for it. Parent and object identity stay those of the target.
const FactMetaData& FactMetaData::operator=(const FactMetaData& other)
{
    _type = other._type;
    _decimalPlaces = other._decimalPlaces;
    _rawDefaultValue = other._rawDefaultValue;
    _defaultValueAvailable = other._defaultValueAvailable;
    _bitmaskStrings = other._bitmaskStrings;
    _bitmaskValues = other._bitmaskValues;
    _enumStrings = other._enumStrings;
    _enumValues = other._enumValues;
    _category = other._category;
    _group = other._group;
    _longDescription = other._longDescription;
    _rawMax = other._rawMax;
    _rawMin = other._rawMin;
    _name = other._name;
    _shortDescription = other._shortDescription;
    _rawUnits = other._rawUnits;
    _cookedUnits = other._cookedUnits;
    _rawTranslator = other._rawTranslator;
    _cookedTranslator = other._cookedTranslator;
    _vehicleRebootRequired = other._vehicleRebootRequired;
    _kvxRebootRequired = other._kvxRebootRequired;
    _rawIncrement = other._rawIncrement;
    _hasControl = other._hasControl;
    _readOnly = other._readOnly;
    _writeOnly = other._writeOnly;
    _volatile = other._volatile;
    return *this;
}

// Matches without regard to case, so "uint8" gives valueTypeUint8. An unknown name yields double
// with unknownType set, and callers have to look at the flag, because "Double" returns the same
// type.
FactMetaData::ValueType FactMetaData::stringToType(const QString& typeString, bool& unknownType)
{
    unknownType = false;
    for (int i = 0; i < int(std::size(typeNames)); i++) {
        if (typeString.compare(QLatin1String(typeNames[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<ValueType>(i);
        }
    }
    unknownType = true;
    return valueTypeDouble;
}

int FactMetaData::typeToSize(ValueType type)
{
    switch (type) {
    case valueTypeUint8:
    case valueTypeInt8:
        return 1;
    case valueTypeUint16:
    case valueTypeInt16:
        return 2;
    case valueTypeUint32:
    case valueTypeInt32:
    case valueTypeFloat:
        return 4;
    case valueTypeUint64:
    case valueTypeInt64:
    case valueTypeDouble:
        return 8;
    case valueTypeCustom:
        return 128;
    default:
        qWarning() << "Unsupported fact value type" << int(type);
        return 0;
    }
}

// The limits of the 8- and 16-bit types are held as int, which fits them whole. String and custom
// types have no limits and give an invalid QVariant.
QVariant FactMetaData::minForType(ValueType type)
{
    switch (type) {
    case valueTypeUint8:
    case valueTypeUint16:
        return QVariant(int(0));
    case valueTypeInt8:
        return QVariant(int(std::numeric_limits<qint8>::min()));
    case valueTypeInt16:
        return QVariant(int(std::numeric_limits<qint16>::min()));
    case valueTypeUint32:
        return QVariant(uint(0));
    case valueTypeInt32:
        return QVariant(std::numeric_limits<qint32>::min());
    case valueTypeUint64:
        return QVariant(qulonglong(0));
    case valueTypeInt64:
        return QVariant(qlonglong(std::numeric_limits<qint64>::min()));
    case valueTypeFloat:
        // The lowest float is the negated maximum; numeric_limits min() is the smallest positive
        // normal value.
        return QVariant(-std::numeric_limits<float>::max());
    case valueTypeDouble:
        return QVariant(-std::numeric_limits<double>::max());
    case valueTypeBool:
        return QVariant(int(0));
    case valueTypeElapsedSeconds:
        return QVariant(0.0);
    case valueTypeString:
    case valueTypeCustom:
        break;
    }
    return QVariant();
}

QVariant FactMetaData::maxForType(ValueType type)
{
    switch (type) {
    case valueTypeUint8:
        return QVariant(int(std::numeric_limits<quint8>::max()));
    case valueTypeInt8:
        return QVariant(int(std::numeric_limits<qint8>::max()));
    case valueTypeUint16:
        return QVariant(int(std::numeric_limits<quint16>::max()));
    case valueTypeInt16:
        return QVariant(int(std::numeric_limits<qint16>::max()));
    case valueTypeUint32:
        return QVariant(std::numeric_limits<quint32>::max());
    case valueTypeInt32:
        return QVariant(std::numeric_limits<qint32>::max());
    case valueTypeUint64:
        return QVariant(qulonglong(std::numeric_limits<quint64>::max()));
    case valueTypeInt64:
        return QVariant(qlonglong(std::numeric_limits<qint64>::max()));
    case valueTypeFloat:
        return QVariant(std::numeric_limits<float>::max());
    case valueTypeDouble:
    case valueTypeElapsedSeconds:
        return QVariant(std::numeric_limits<double>::max());
    case valueTypeBool:
        return QVariant(int(1));
    case valueTypeString:
    case valueTypeCustom:
        break;
    }
    return QVariant();
}

QVariant FactMetaData::rawDefaultValue() const
{
    if (_defaultValueAvailable) {
        return _rawDefaultValue;
    }
    qWarning() << "Attempt to access unavailable default value";
    return QVariant(int(0));
}

// Checked against the limits in force, so set the limits first: with a maximum of 10 a default of
// 20 is logged and dropped, and an earlier default stays.
void FactMetaData::setRawDefaultValue(const QVariant& rawDefaultValue)
{
    if (_type == valueTypeString || (isInRawMinLimit(rawDefaultValue) && isInRawMaxLimit(rawDefaultValue))) {
        _rawDefaultValue = rawDefaultValue;
        _defaultValueAvailable = true;
    } else {
        qWarning() << "Attempt to set default value which is outside min/max range";
    }
}

// The check uses the limit in force, which begins as the type's minimum: -1 on a new Uint8 is
// below 0 and refused.
void FactMetaData::setRawMin(const QVariant& rawMin)
{
    if (isInRawMinLimit(rawMin)) {
        _rawMin = rawMin;
        return;
    }
    qWarning().noquote() << QStringLiteral("Attempt to set min below allowable value for fact: ") + _name
            + QStringLiteral(", value attempted: ") + variantText(rawMin) + QStringLiteral(", type: ")
            + QString::number(_type) + QStringLiteral(", min for type: ") + variantText(minForType(_type));
}

void FactMetaData::setRawMax(const QVariant& rawMax)
{
    if (isInRawMaxLimit(rawMax)) {
        _rawMax = rawMax;
        return;
    }
    qWarning().noquote() << QStringLiteral("Attempt to set max above allowable value for fact: ") + _name
            + QStringLiteral(", value attempted: ") + variantText(rawMax) + QStringLiteral(", type: ")
            + QString::number(_type) + QStringLiteral(", max for type: ") + variantText(maxForType(_type));
}

void FactMetaData::setRawUnits(const QString& rawUnits)
{
    _rawUnits = rawUnits;
    // Reset to the raw unit first, so a cooked unit from an earlier call does not linger when the
    // translators are chosen again.
    _cookedUnits = rawUnits;
    _setBuiltInTranslator();
}

// Setting the flag also makes the value read-only; clearing it leaves _readOnly as it is.
void FactMetaData::setVolatileValue(bool volatileValue)
{
    _volatile = volatileValue;
    if (_volatile) {
        _readOnly = true;
    }
}

// Names and values are matched by index, so lists of different length are refused whole and the
// old ones stay.
void FactMetaData::setEnumInfo(const QStringList& strings, const QVariantList& values)
{
    if (strings.count() != values.count()) {
        qWarning() << "Count mismatch strings:values" << strings.count() << values.count();
        return;
    }
    _enumStrings = strings;
    _enumValues = values;
    _setBuiltInTranslator();
}

void FactMetaData::setBitmaskInfo(const QStringList& strings, const QVariantList& values)
{
    if (strings.count() != values.count()) {
        qWarning() << "Count mismatch strings:values" << strings.count() << values.count();
        return;
    }
    _bitmaskStrings = strings;
    _bitmaskValues = values;
    _setBuiltInTranslator();
}

// Appends to both lists together to keep the indexes paired; unlike setEnumInfo, this does not
// choose the translators again.
void FactMetaData::addEnumInfo(const QString& name, const QVariant& value)
{
    _enumStrings.append(name);
    _enumValues.append(value);
}

void FactMetaData::addBitmaskInfo(const QString& name, const QVariant& value)
{
    _bitmaskStrings.append(name);
    _bitmaskValues.append(value);
}

// Removes the first entry with this value, at the same index in both lists so the remaining pairs
// still match.
void FactMetaData::removeEnumInfo(const QVariant& value)
{
    const qsizetype index = _enumValues.indexOf(value);
    if (index < 0) {
        qWarning() << "Value does not exist in fact:" << value;
        return;
    }
    _enumValues.removeAt(index);
    _enumStrings.removeAt(index);
}

// Types without a checked range pass outright. The comparison uses _rawMin as it stands, and a
// value equal to the limit is inside.
bool FactMetaData::isInRawMinLimit(const QVariant& variantValue) const
{
    if (_type == valueTypeString || _type == valueTypeBool || _type == valueTypeElapsedSeconds
        || _type == valueTypeCustom) {
        return true;
    }
    const Order order = compareForType(_type, variantValue, _rawMin);
    if (order == Order::Unordered) {
        // NaN is within the limits of a floating-point fact; an integer value that is no number is not.
        return _type == valueTypeFloat || _type == valueTypeDouble;
    }
    return order != Order::Below;
}

bool FactMetaData::isInRawMaxLimit(const QVariant& variantValue) const
{
    if (_type == valueTypeString || _type == valueTypeBool || _type == valueTypeElapsedSeconds
        || _type == valueTypeCustom) {
        return true;
    }
    const Order order = compareForType(_type, variantValue, _rawMax);
    if (order == Order::Unordered) {
        return _type == valueTypeFloat || _type == valueTypeDouble;
    }
    return order != Order::Above;
}

// A translator may turn the order around: one that negates maps 0 to 10 onto 0 to -10, and the
// cooked minimum then comes from the raw maximum. Taking the smaller of both covers either case.
QVariant FactMetaData::cookedMin() const
{
    const double min = _rawTranslator(_rawMin).toDouble();
    const double max = _rawTranslator(_rawMax).toDouble();
    return QVariant(std::min(min, max));
}

QVariant FactMetaData::cookedMax() const
{
    const double min = _rawTranslator(_rawMin).toDouble();
    const double max = _rawTranslator(_rawMax).toDouble();
    return QVariant(std::max(min, max));
}

double FactMetaData::cookedIncrement() const
{
    return _rawTranslator(QVariant(_rawIncrement)).toDouble();
}

// An explicit setting wins, then the count derived from the cooked increment, then 3. An increment
// of 5 gives 0 places; 0.01 has a log10 of -2 and gives 2.
int FactMetaData::decimalPlaces() const
{
    int incrementDecimalPlaces = -1;
    const double increment = cookedIncrement();
    if (!std::isnan(increment)) {
        double integral = 0;
        const double fraction = std::fabs(std::modf(increment, &integral));
        if (fraction == 0.0) {
            incrementDecimalPlaces = 0;
        } else {
            // The small bias keeps 0.1 at one decimal when log10 lands a hair above -1.
            incrementDecimalPlaces = int(-std::ceil(std::log10(fraction) - 1e-9));
        }
    }
    if (_decimalPlaces != -1) {
        return _decimalPlaces;
    }
    if (incrementDecimalPlaces != -1) {
        return incrementDecimalPlaces;
    }
    return 3;
}

// Numeric sources that would wrap in the holding type are refused: the platform's conversion
// reports success for them (-1 becomes 4294967295 as an unsigned number).
bool FactMetaData::_convertToType(const QVariant& value, QVariant& typedValue) const
{
    bool ok = true;
    switch (_type) {
    case valueTypeUint8:
    case valueTypeUint16:
    case valueTypeUint32:
        typedValue = QVariant(value.toUInt(&ok));
        break;
    case valueTypeInt8:
    case valueTypeInt16:
    case valueTypeInt32:
        typedValue = QVariant(value.toInt(&ok));
        break;
    case valueTypeUint64:
        typedValue = QVariant(value.toULongLong(&ok));
        break;
    case valueTypeInt64:
        typedValue = QVariant(value.toLongLong(&ok));
        break;
    case valueTypeFloat:
        typedValue = QVariant(value.toFloat(&ok));
        break;
    case valueTypeDouble:
    case valueTypeElapsedSeconds:
        typedValue = QVariant(value.toDouble(&ok));
        break;
    case valueTypeString:
        typedValue = QVariant(value.toString());
        return true;
    case valueTypeBool:
        typedValue = QVariant(value.toBool());
        return true;
    case valueTypeCustom:
        typedValue = QVariant(value.toByteArray());
        return true;
    }
    // Text needs no second check, as parsing "-1" as unsigned already fails. Floating-point types
    // are done as well, since the check below concerns integer storage.
    if (!ok || !isIntegerType(_type) || value.metaType().id() == QMetaType::QString) {
        return ok;
    }
    long double source = 0;
    long double low = 0;
    long double high = 0;
    // The check reads the source, since typedValue may already have wrapped. A Uint32 given the
    // number 5000000000 is above 4294967295 and refused; NaN has no integer form and is refused
    // too.
    if (!wideNumber(value, source) || std::isnan(source) || !holdingRange(_type, low, high)) {
        return false;
    }
    // Fractions round (1.5 gives 2); only values beyond the holding type are refused.
    return std::round(source) >= low && std::round(source) <= high;
}

// Integers print through their own type: as a double, "%1" keeps six digits and 4294967295 would
// read 4.29497e+09.
QString FactMetaData::_formatLimit(const QVariant& limit) const
{
    switch (_type) {
    case valueTypeUint8:
    case valueTypeUint16:
    case valueTypeUint32:
        return QString::number(limit.toUInt());
    case valueTypeInt8:
    case valueTypeInt16:
    case valueTypeInt32:
        return QString::number(limit.toInt());
    case valueTypeUint64:
        return QString::number(limit.toULongLong());
    case valueTypeInt64:
        return QString::number(limit.toLongLong());
    default:
        return QStringLiteral("%1").arg(limit.toDouble());
    }
}

// Converts to the holding type, then compares with the raw limits. For a Uint8, 300 converts but
// lies above 255, giving the range message, while "abc" gives "Invalid number". On a range failure
// typedValue already holds the converted value, so callers must go by the return value.
bool FactMetaData::convertAndValidateRaw(
    const QVariant& rawValue, bool convertOnly, QVariant& typedValue, QString& errorString) const
{
    errorString.clear();
    if (!_convertToType(rawValue, typedValue)) {
        errorString = tr("Invalid number");
        return false;
    }
    if (convertOnly || _type == valueTypeString || _type == valueTypeBool || _type == valueTypeCustom) {
        return true;
    }
    // Testing for Below and Above lets Unordered through, so NaN is accepted for floating-point
    // facts.
    if (compareForType(_type, typedValue, _rawMin) == Order::Below
        || compareForType(_type, typedValue, _rawMax) == Order::Above) {
        errorString = tr("Value must be within %1 and %2").arg(_formatLimit(_rawMin), _formatLimit(_rawMax));
        return false;
    }
    return true;
}

// The value stays in cooked units: it takes the fact's type but is not translated back, and is
// compared with the cooked limits.
bool FactMetaData::convertAndValidateCooked(
    const QVariant& cookedValue, bool convertOnly, QVariant& typedValue, QString& errorString) const
{
    errorString.clear();
    if (!_convertToType(cookedValue, typedValue)) {
        errorString = tr("Invalid number");
        return false;
    }
    if (convertOnly || _type == valueTypeString || _type == valueTypeBool || _type == valueTypeCustom) {
        return true;
    }
    const double value = typedValue.toDouble();
    const double min = cookedMin().toDouble();
    const double max = cookedMax().toDouble();
    // Both comparisons are false for NaN, so it passes here as in the raw check.
    if (value < min || value > max) {
        // Cooked limits are doubles; whole numbers print without an exponent for integer facts.
        const auto format = [this](double limit) {
            if (isIntegerType(_type) && std::floor(limit) == limit) {
                return QString::number(limit, 'f', 0);
            }
            return QStringLiteral("%1").arg(limit);
        };
        errorString = tr("Value must be within %1 and %2").arg(format(min), format(max));
        return false;
    }
    return true;
}

// Returns false just when the value cannot be converted; a value out of range is moved to the
// cooked limit it crossed and counts as success. For an untranslated Uint8, 300 becomes 255. NaN
// in a float fact stays NaN.
bool FactMetaData::clampValue(const QVariant& cookedValue, QVariant& typedValue) const
{
    if (!_convertToType(cookedValue, typedValue)) {
        return false;
    }
    if (_type == valueTypeString || _type == valueTypeBool || _type == valueTypeCustom) {
        return true;
    }
    const QVariant min = cookedMin();
    const QVariant max = cookedMax();
    // Cooked limits are doubles, so integers are compared as double too; a float fact compares as
    // float so that rounding does not put a value equal to the limit outside.
    const ValueType compareType = _type == valueTypeFloat ? valueTypeFloat : valueTypeDouble;
    QVariant clamped;
    if (compareForType(compareType, typedValue, min) == Order::Below) {
        clamped = min;
    } else if (compareForType(compareType, typedValue, max) == Order::Above) {
        clamped = max;
    } else {
        return true;
    }
    _convertToType(clamped, typedValue);
    return true;
}
