/*
 * Builds a window of evenly spaced slider values around a fact's current value. resetInitialValue
 * takes a snapshot of the value, the increment and the room on either side, and data then computes
 * each row from that snapshot instead of storing it. The model is empty until the first reset, and
 * a later change of the fact shows only after another one.
 */
#include "FactValueSliderListModel.h"

#include "Fact.h"

#include <QtQml/QQmlEngine>

#include <cmath>
#include <limits>

namespace {

// Rows on one side of the current value: (distance / increment) limited to the maximum, truncated.
// A quotient that is not a number counts as the maximum; a negative one (value outside the range,
// negative increment) as none.
int stepsWithin(double distance, double increment)
{
    const double steps = distance / increment;
    if (std::isnan(steps)) {
        return FactValueSliderListModel::maxValuesEachSide;
    }
    if (steps <= 0) {
        return 0;
    }
    return int(std::min(steps, double(FactValueSliderListModel::maxValuesEachSide)));
}

} // namespace

FactValueSliderListModel::FactValueSliderListModel(Fact& fact, QObject* parent)
    : QAbstractListModel(parent)
    , _fact(fact)
{
    // Keeps the QML engine from taking ownership and garbage collecting a model that C++ code
    // still holds.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

int FactValueSliderListModel::resetInitialValue()
{
    // An empty model must skip this, because the removed range would end at row -1.
    if (_cValues > 0) {
        beginRemoveRows(QModelIndex(), 0, _cValues - 1);
        _cValues = 0;
        endRemoveRows();
    }

    _initialValue = _fact.cookedValue().toDouble();
    _initialValueAtPrecision = _valueAtPrecision(_initialValue);

    const double rawIncrement = _fact.rawIncrement();
    // A whole raw increment gets a whole cooked one: raw 1 with cooked 3.28 steps by 3, while raw
    // 0.5 leaves the cooked increment as it is.
    const double cookedIncrement = _fact.cookedIncrement();
    // std::round rounds halves away from zero.
    _increment = (std::round(rawIncrement) == rawIncrement) ? std::round(cookedIncrement) : cookedIncrement;

    _cPrevValues = stepsWithin(_initialValue - _fact.cookedMin().toDouble(), _increment);
    _cNextValues = stepsWithin(_fact.cookedMax().toDouble() - _initialValue, _increment);
    _initialValueIndex = _cPrevValues;

    // The last row is inclusive, so 4 rows before and 6 after announce rows 0 to 10, which is 11
    // with the current value.
    beginInsertRows(QModelIndex(), 0, _cPrevValues + _cNextValues);
    _cValues = _cPrevValues + _cNextValues + 1;
    endInsertRows();

    emit initialValueAtPrecisionChanged();
    return _initialValueIndex;
}

int FactValueSliderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _cValues;
}

QVariant FactValueSliderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= _cValues) {
        return QVariant();
    }
    switch (role) {
    case valueRole:
        // With the current value 10 at row 5 and an increment of 0.5, row 3 gives 10 + (3 - 5) *
        // 0.5 = 9.
        return _valueAtPrecision(_initialValueAtPrecision + (index.row() - _initialValueIndex) * _increment);
    case valueIndexRole:
        return index.row();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FactValueSliderListModel::roleNames() const
{
    return {
        { valueRole, "value" },
        { valueIndexRole, "valueIndex" },
    };
}

double FactValueSliderListModel::valueAtModelIndex(int index)
{
    // An index outside the rows yields an invalid variant from data, and so 0 here.
    return data(createIndex(index, 0), valueRole).toDouble();
}

int FactValueSliderListModel::valueIndexAtModelIndex(int index)
{
    return data(createIndex(index, 0), valueIndexRole).toInt();
}

double FactValueSliderListModel::_valueAtPrecision(double value) const
{
    const double scale = std::pow(10.0, _fact.decimalPlaces());
    // The product must fit a signed 32-bit integer, as the slider's values do.
    const double scaled = std::round(value * scale);
    // Written as a negated range test so that NaN fails it too; such values are returned
    // unrounded. With two decimal places 1.234 becomes 123 and then 1.23.
    if (!(scaled >= double(std::numeric_limits<qint32>::min())
            && scaled <= double(std::numeric_limits<qint32>::max()))) {
        return value;
    }
    return double(qint32(scaled)) / scale;
}
