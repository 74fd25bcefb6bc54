#include "HorizontalFactValueGrid.h"

#include "AppSettings.h"
#include "InstrumentValueData.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

namespace {

// Indexed by FontSize.
const QStringList fontSizeNameList = {
    QCoreApplication::translate("FactValueGrid", "Default"),
    QCoreApplication::translate("FactValueGrid", "Small"),
    QCoreApplication::translate("FactValueGrid", "Medium"),
    QCoreApplication::translate("FactValueGrid", "Large"),
};
const QString telemetryBarDefaultGroup = QStringLiteral("TelemetryBarDefaultSettings");
const QString telemetryBarUserGroup = QStringLiteral("TelemetryBarUserSettings");

} // namespace

QStringList HorizontalFactValueGrid::fontSizeNames()
{
    return fontSizeNameList;
}

QString HorizontalFactValueGrid::telemetryBarDefaultSettingsGroup()
{
    return telemetryBarDefaultGroup;
}

QString HorizontalFactValueGrid::telemetryBarUserSettingsGroup()
{
    return telemetryBarUserGroup;
}

HorizontalFactValueGrid::HorizontalFactValueGrid(const QString& defaultSettingsGroup)
    : _defaultSettingsGroup(defaultSettingsGroup)
    , _columns(new QmlObjectListModel(this))
{
    SettingsManager* settingsManager = SettingsManager::instance();
    if (settingsManager && settingsManager->appSettings()) {
        _vehicleClass = settingsManager->appSettings()->offlineEditingVehicleClass()->rawValue().toInt();
    }
}

QString HorizontalFactValueGrid::settingsGroupName() const
{
    return QStringLiteral("%1-%2").arg(_defaultSettingsGroup).arg(_vehicleClass);
}

void HorizontalFactValueGrid::setFontSize(FontSize fontSize)
{
    if (fontSize != _fontSize) {
        _fontSize = fontSize;
        _writeSettings();
    }
}

QmlObjectListModel* HorizontalFactValueGrid::appendColumn()
{
    auto* column = new QmlObjectListModel(_columns);
    if (_columns->count() < maxColumns) {
        _columns->append(column);
        const int cells = std::max(_rowCount, 1);
        for (int i = 0; i < cells; i++) {
            column->append(_createCell(column));
        }
        _rowCount = cells;
    }
    _writeSettings();
    return column;
}

void HorizontalFactValueGrid::appendRow()
{
    if (_rowCount >= maxRows) {
        return;
    }
    for (int i = 0; i < _columns->count(); i++) {
        auto* column = _columns->objectAt<QmlObjectListModel*>(i);
        column->append(_createCell(column));
    }
    _rowCount++;
    _writeSettings();
}

InstrumentValueData* HorizontalFactValueGrid::_createCell(QmlObjectListModel* column)
{
    auto* cell = new InstrumentValueData(column);
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("AltitudeRelative"));
    connect(cell, &InstrumentValueData::factNameChanged, this, &HorizontalFactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::factGroupNameChanged, this, &HorizontalFactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::textChanged, this, &HorizontalFactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::iconChanged, this, &HorizontalFactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::showUnitsChanged, this, &HorizontalFactValueGrid::_writeSettings);
    return cell;
}

void HorizontalFactValueGrid::_writeSettings()
{
    QSettings settings;
    settings.beginGroup(settingsGroupName());
    settings.remove(QString());
    settings.setValue(QStringLiteral("version"), 1);
    settings.setValue(QStringLiteral("fontSize"), int(_fontSize));
    settings.setValue(QStringLiteral("rowCount"), _rowCount);
    settings.beginWriteArray(QStringLiteral("columns"));
    for (int columnIndex = 0; columnIndex < _columns->count(); columnIndex++) {
        settings.setArrayIndex(columnIndex);
        auto* column = _columns->objectAt<QmlObjectListModel*>(columnIndex);
        settings.beginWriteArray(QStringLiteral("rows"));
        for (int rowIndex = 0; rowIndex < column->count(); rowIndex++) {
            settings.setArrayIndex(rowIndex);
            auto* cell = column->objectAt<InstrumentValueData*>(rowIndex);
            settings.setValue(QStringLiteral("text"), cell->text());
            settings.setValue(QStringLiteral("showUnits"), cell->showUnits());
            settings.setValue(QStringLiteral("icon"), cell->icon());
            settings.setValue(QStringLiteral("rangeType"), cell->rangeType());
            settings.setValue(QStringLiteral("factGroupName"), cell->factGroupName());
            settings.setValue(QStringLiteral("factName"), cell->factName());
        }
        settings.endArray();
    }
    settings.endArray();
}
