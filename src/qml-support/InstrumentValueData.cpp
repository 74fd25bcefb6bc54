#include "InstrumentValueData.h"

#include <QtCore/QCoreApplication>

namespace {

const QStringList rangeTypeNameList = {
    QCoreApplication::translate("InstrumentValueData", "None"),
    QCoreApplication::translate("InstrumentValueData", "Color"),
    QCoreApplication::translate("InstrumentValueData", "Opacity"),
    QCoreApplication::translate("InstrumentValueData", "Icon"),
};

} // namespace

QStringList InstrumentValueData::rangeTypeNames()
{
    return rangeTypeNameList;
}

InstrumentValueData::InstrumentValueData(QObject* parent)
    : QObject(parent)
{
}

void InstrumentValueData::setFact(const QString& factGroupName, const QString& factName)
{
    if (factGroupName != _factGroupName) {
        _factGroupName = factGroupName;
        emit factGroupNameChanged(_factGroupName);
    }
    if (factName != _factName) {
        _factName = factName;
        emit factNameChanged(_factName);
    }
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
