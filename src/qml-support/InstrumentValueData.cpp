/*
 * Ties one grid cell to a fact of the current vehicle and turns the fact's value into a colour, an
 * opacity or an icon. The cell remembers its group and fact by name, so the fact can be looked up
 * again when the vehicle changes or its groups do. A new value or a change to the range settings
 * leads to _updateRanges(), which finds the range the value is in and takes the entry with that
 * index. This needs one more entry than there are thresholds, which adding and removing ranges
 * keeps up.
 */
#include "InstrumentValueData.h"

#include "Fact.h"
#include "FactGroup.h"
#include "FactValueGrid.h"
#include "KVXNumericHelpers.h"
#include "QmlVehicleSource.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

const QStringList rangeTypeNameList = {
    QCoreApplication::translate("InstrumentValueData", "None"),
    QCoreApplication::translate("InstrumentValueData", "Color"),
    QCoreApplication::translate("InstrumentValueData", "Opacity"),
    QCoreApplication::translate("InstrumentValueData", "Icon"),
};

// Names are offered with a capital first letter; the group lookups lower it again.
QString capitalised(QString name)
{
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

} // namespace

QStringList InstrumentValueData::rangeTypeNames()
{
    return rangeTypeNameList;
}

InstrumentValueData::InstrumentValueData(FactValueGrid* factValueGrid, QObject* parent)
    : QObject(parent)
    , _factValueGrid(factValueGrid)
{
    if (QmlVehicleSource* source = QmlVehicleSource::installed()) {
        connect(source, &QmlVehicleSource::activeVehicleChanged, this, &InstrumentValueData::_activeVehicleChanged);
        // The signal reports only later changes, so the present vehicle is taken over by a direct
        // call.
        _activeVehicleChanged(source->activeVehicle());
    }
    // Slots run in the order they were connected. The lists are therefore refilled for the new
    // type before _updateRanges() picks an entry from them.
    connect(this, &InstrumentValueData::rangeTypeChanged, this, &InstrumentValueData::_resetRangeInfo);
    connect(this, &InstrumentValueData::rangeTypeChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeValuesChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeColorsChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeOpacitiesChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeIconsChanged, this, &InstrumentValueData::_updateRanges);
}

void InstrumentValueData::_activeVehicleChanged(FactGroup* activeVehicle)
{
    if (_vehicle) {
        disconnect(_vehicle, &FactGroup::factGroupNamesChanged, this, &InstrumentValueData::_lookForMissingFact);
    }
    // Without an active vehicle the cell falls back to the offline-editing one, so there are still
    // groups and facts to choose from.
    if (!activeVehicle) {
        QmlVehicleSource* source = QmlVehicleSource::installed();
        activeVehicle = source ? source->offlineEditingVehicle() : nullptr;
    }
    _vehicle = activeVehicle;
    if (_vehicle) {
        connect(_vehicle, &FactGroup::factGroupNamesChanged, this, &InstrumentValueData::_lookForMissingFact);
    }
    emit factGroupNamesChanged();
    // Without this test a cell whose fact was cleared would be given the first fact of its group
    // on a vehicle change, as _setFactWorker() does for an empty name.
    if (!_factGroupName.isEmpty() && !_factName.isEmpty()) {
        _setFactWorker();
    }
}

void InstrumentValueData::_lookForMissingFact()
{
    // A vehicle may gain groups after it became active. A cell that already has its fact is left
    // alone, which avoids needless signals and saves.
    if (!_fact) {
        _setFactWorker();
    }
}

QStringList InstrumentValueData::factGroupNames() const
{
    QStringList names { QLatin1String(vehicleFactGroupName) };
    if (_vehicle) {
        for (const QString& name : _vehicle->factGroupNames()) {
            names.append(capitalised(name));
        }
    }
    return names;
}

FactGroup* InstrumentValueData::_factGroup() const
{
    if (!_vehicle) {
        return nullptr;
    }
    // The vehicle is itself a fact group, and this name addresses its own facts; other names are
    // looked up among its subgroups.
    if (_factGroupName == QLatin1String(vehicleFactGroupName)) {
        return _vehicle;
    }
    return _vehicle->getFactGroup(_factGroupName);
}

QStringList InstrumentValueData::factValueNames() const
{
    QStringList names;
    if (FactGroup* group = _factGroup()) {
        for (const QString& name : group->factNames()) {
            names.append(capitalised(name));
        }
    }
    return names;
}

Fact* InstrumentValueData::fact() const
{
    return _fact;
}

void InstrumentValueData::setFact(const QString& factGroupName, const QString& factName)
{
    _factGroupName = factGroupName;
    _factName = factName;
    _setFactWorker();
}

// Looks the fact up from the stored names and announces the result, found or not. The grid saves
// on two of these signals, so calling it writes the settings even when nothing changed.
void InstrumentValueData::_setFactWorker()
{
    if (_fact) {
        // Without this, a replaced fact would go on triggering _updateRanges() for a cell that no
        // longer shows it.
        disconnect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
    }
    _fact = nullptr;

    if (FactGroup* group = _factGroup()) {
        QString name = _factName;
        // With a group but no fact name, the first fact of the group is taken.
        if (name.isEmpty()) {
            const QStringList names = factValueNames();
            name = names.isEmpty() ? QString() : names.first();
        }
        Fact* fact = name.isEmpty() ? nullptr : group->getFact(name);
        if (fact) {
            // The name is replaced only on success. A fact the present vehicle lacks keeps its
            // name here and can be found on a later lookup.
            _factName = name;
            _fact = fact;
            connect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
        }
    }

    emit factValueNamesChanged();
    emit factChanged(_fact);
    emit factNameChanged(_factName);
    emit factGroupNameChanged(_factGroupName);
    _updateRanges();
}

// Puts text, icon and units back to their plain state but keeps the group name and the range
// settings.
void InstrumentValueData::clearFact()
{
    if (_fact) {
        disconnect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
    }
    _fact = nullptr;
    _factName.clear();
    _text.clear();
    _icon.clear();
    _showUnits = true;
    emit factValueNamesChanged();
    emit factChanged(_fact);
    emit factNameChanged(_factName);
    emit factGroupNameChanged(_factGroupName);
    emit textChanged(_text);
    emit iconChanged(_icon);
    emit showUnitsChanged(_showUnits);
}

void InstrumentValueData::setText(const QString& text)
{
    if (text != _text) {
        _text = text;
        emit textChanged(_text);
    }
}

void InstrumentValueData::setIcon(const QString& icon)
{
    if (icon != _icon) {
        _icon = icon;
        emit iconChanged(_icon);
    }
}

void InstrumentValueData::setShowUnits(bool showUnits)
{
    if (showUnits != _showUnits) {
        _showUnits = showUnits;
        emit showUnitsChanged(_showUnits);
    }
}

void InstrumentValueData::setRangeType(RangeType rangeType)
{
    if (rangeType != _rangeType) {
        _rangeType = rangeType;
        emit rangeTypeChanged(_rangeType);
    }
}

// Here and in the three list setters below, the list is replaced whole and announced without
// comparing, so each call also recomputes the current entry.
void InstrumentValueData::setRangeValues(const QVariantList& rangeValues)
{
    _rangeValues = rangeValues;
    emit rangeValuesChanged(_rangeValues);
}

void InstrumentValueData::setRangeColors(const QVariantList& rangeColors)
{
    _rangeColors = rangeColors;
    emit rangeColorsChanged(_rangeColors);
}

void InstrumentValueData::setRangeIcons(const QVariantList& rangeIcons)
{
    _rangeIcons = rangeIcons;
    emit rangeIconsChanged(_rangeIcons);
}

void InstrumentValueData::setRangeOpacities(const QVariantList& rangeOpacities)
{
    _rangeOpacities = rangeOpacities;
    emit rangeOpacitiesChanged(_rangeOpacities);
}

void InstrumentValueData::setCurrentColor(const QColor& currentColor)
{
    if (currentColor != _currentColor) {
        _currentColor = currentColor;
        emit currentColorChanged(_currentColor);
    }
}

void InstrumentValueData::setCurrentOpacity(double currentOpacity)
{
    if (currentOpacity != _currentOpacity) {
        _currentOpacity = currentOpacity;
        emit currentOpacityChanged(_currentOpacity);
    }
}

void InstrumentValueData::setCurrentIcon(const QString& currentIcon)
{
    if (currentIcon != _currentIcon) {
        _currentIcon = currentIcon;
        emit currentIconChanged(_currentIcon);
    }
}

// The entry a new range starts with: green, fully opaque, or the first icon by name, which is an
// empty text when there are no icons.
QVariant InstrumentValueData::_defaultRangeEntry() const
{
    switch (_rangeType) {
    case ColorRange:
        return QColor(QStringLiteral("green"));
    case OpacityRange:
        return 1.0;
    case IconSelectRange: {
        const QStringList icons = _factValueGrid ? _factValueGrid->iconNames() : QStringList();
        return icons.isEmpty() ? QString() : icons.first();
    }
    case NoRangeInfo:
        break;
    }
    return QVariant();
}

// Points at the member list itself, so callers can edit it in place; null when the cell has no
// range type.
QVariantList* InstrumentValueData::_rangeListOfType()
{
    switch (_rangeType) {
    case ColorRange:
        return &_rangeColors;
    case OpacityRange:
        return &_rangeOpacities;
    case IconSelectRange:
        return &_rangeIcons;
    case NoRangeInfo:
        break;
    }
    return nullptr;
}

// Call this only after thresholds and entries have both been changed: each signal runs
// _updateRanges(), which would otherwise pair lists that do not match.
void InstrumentValueData::_emitRangeListsChanged()
{
    emit rangeValuesChanged(_rangeValues);
    emit rangeColorsChanged(_rangeColors);
    emit rangeOpacitiesChanged(_rangeOpacities);
    emit rangeIconsChanged(_rangeIcons);
}

void InstrumentValueData::_resetRangeInfo()
{
    _rangeValues.clear();
    _rangeColors.clear();
    _rangeOpacities.clear();
    _rangeIcons.clear();
    if (QVariantList* list = _rangeListOfType()) {
        // Two thresholds make three ranges, hence three entries: up to 0, above 0 up to 100, and
        // above 100.
        _rangeValues = { 0.0, 100.0 };
        for (int i = 0; i < 3; i++) {
            list->append(_defaultRangeEntry());
        }
    }
    _emitRangeListsChanged();
}

void InstrumentValueData::addRangeValue()
{
    if (_rangeValues.isEmpty()) {
        return;
    }
    // The new threshold lies 1 above the last: 0 and 100 become 0, 100 and 101, with a fourth
    // entry for values above 101.
    _rangeValues.append(_rangeValues.last().toDouble() + 1);
    if (QVariantList* list = _rangeListOfType()) {
        list->append(_defaultRangeEntry());
    }
    _emitRangeListsChanged();
}

void InstrumentValueData::removeRangeValue(int index)
{
    // At least one threshold remains, and an index outside the list changes nothing.
    if (_rangeValues.count() < 2 || index < 0 || index >= _rangeValues.count()) {
        return;
    }
    _rangeValues.removeAt(index);
    QVariantList* list = _rangeListOfType();
    // The entry above the removed threshold goes with it. With thresholds 0 and 100 and entries A,
    // B and C, removing index 0 leaves 100 with A and C, so A now reaches up to 100.
    if (list && index + 1 < list->count()) {
        list->removeAt(index + 1);
    }
    _emitRangeListsChanged();
}

int InstrumentValueData::_currentRangeIndex(double value) const
{
    // NaN compares false with any threshold and would end up in the top range; it is put in the
    // lowest instead.
    if (std::isnan(value)) {
        return 0;
    }
    for (int i = 0; i < _rangeValues.count(); i++) {
        // A NaN threshold never matches.
        if (value <= _rangeValues[i].toDouble()) {
            return i;
        }
    }
    // A threshold belongs to the range below it, and the first match counts, so thresholds should
    // ascend. With 0 and 100, the values 0, 50, 100 and 150 give 0, 1, 1 and 2.
    return int(_rangeValues.count());
}

void InstrumentValueData::_updateRanges()
{
    // Lists written whole may be shorter than the thresholds need: an entry past the end is none.
    const bool haveFact = !_fact.isNull();
    const int index = haveFact ? _currentRangeIndex(_fact->rawValue().toDouble()) : 0;

    // Only the output of the current range type gets an entry. The others return to neutral, an
    // invalid colour, an empty icon or opacity 1, which also clears what an earlier type had set.
    QColor color;
    if (haveFact && _rangeType == ColorRange && index < _rangeColors.count()) {
        color = _rangeColors[index].value<QColor>();
    }
    setCurrentColor(color);

    QString icon;
    if (haveFact && _rangeType == IconSelectRange && index < _rangeIcons.count()) {
        icon = _rangeIcons[index].toString();
    }
    setCurrentIcon(icon);

    double opacity = 1.0;
    if (haveFact && _rangeType == OpacityRange && index < _rangeOpacities.count()) {
        opacity = _rangeOpacities[index].toDouble();
    }
    // With the plain comparison of setCurrentOpacity(), a NaN opacity would differ from itself and
    // be announced at each update.
    if (!nanAwareFuzzyEqual(opacity, _currentOpacity)) {
        _currentOpacity = opacity;
        emit currentOpacityChanged(_currentOpacity);
    }
}
