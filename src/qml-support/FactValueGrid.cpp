/*
 * Builds, edits and stores a grid of value cells held as a list of columns, each itself a list of
 * cells. The editing methods change the lists, keep the row count in step and then write the whole
 * layout; a change inside a cell reaches the same write through the cell's signals. Reading starts
 * a new list, chooses the settings group, creates cells with the same append code and fills them
 * from the file. A flag holds back writing meanwhile, because the append code and the cell setters
 * would otherwise save a half-read layout.
 */
#include "FactValueGrid.h"

#include "Fact.h"
#include "FactValueGridDefaultLayout.h"
#include "InstrumentValueData.h"
#include "KVXAppServices.h"
#include "KVXMAVLink.h"
#include "QmlObjectListModel.h"
#include "QmlVehicleSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>

namespace {

// Indexed by FontSize.
const QStringList fontSizeNameList = {
    QCoreApplication::translate("FactValueGrid", "Default"),
    QCoreApplication::translate("FactValueGrid", "Small"),
    QCoreApplication::translate("FactValueGrid", "Medium"),
    QCoreApplication::translate("FactValueGrid", "Large"),
};

// Stored with each layout. A different number in the file, or none, makes _readVersion() discard
// that layout, so raising it resets the operators' grids.
constexpr int layoutVersion = 1;

// These names are the stored format. Renaming one makes the values already saved under it read as
// absent.
const QString versionKey = QStringLiteral("version");
const QString fontSizeKey = QStringLiteral("fontSize");
const QString rowCountKey = QStringLiteral("rowCount");
const QString columnsKey = QStringLiteral("columns");
const QString rowsKey = QStringLiteral("rows");
const QString textKey = QStringLiteral("text");
const QString showUnitsKey = QStringLiteral("showUnits");
const QString iconKey = QStringLiteral("icon");
const QString rangeTypeKey = QStringLiteral("rangeType");
const QString rangeValuesKey = QStringLiteral("rangeValues");
const QString rangeColorsKey = QStringLiteral("rangeColors");
const QString rangeOpacitiesKey = QStringLiteral("rangeOpacities");
const QString rangeIconsKey = QStringLiteral("rangeIcons");
const QString factGroupNameKey = QStringLiteral("factGroupName");
const QString factNameKey = QStringLiteral("factName");

// Filled by the first grid made with the QQuickItem constructor and shared by all grids; until
// then it is empty.
QStringList& iconNameList()
{
    static QStringList names;
    return names;
}

bool hasTopLevelGroup(const QString& name)
{
    // A fresh QSettings has no group open, so childGroups() lists the top level. A group exists
    // there only while it holds at least one key.
    return QSettings().childGroups().contains(name);
}

// The settings file is the operator's to edit: lists come back as numbers, texts or colour
// variants, and anything else reads as an empty list.
QVariantList doublesFrom(const QVariant& value)
{
    QVariantList doubles;
    for (const QVariant& entry : value.toList()) {
        // Text is converted too: "12.5" gives 12.5, while text that is not a number gives 0.
        doubles.append(entry.toDouble());
    }
    return doubles;
}

QVariantList colorsFrom(const QVariant& value)
{
    QVariantList colors;
    for (const QVariant& entry : value.toList()) {
        // Text goes through QColor's own parsing, so "#ff0000" gives red and an unknown name gives
        // an invalid colour.
        colors.append(entry.metaType().id() == QMetaType::QColor ? entry.value<QColor>() : QColor(entry.toString()));
    }
    return colors;
}

QVariantList stringsFrom(const QVariant& value)
{
    QVariantList strings;
    for (const QVariant& entry : value.toList()) {
        strings.append(entry.toString());
    }
    return strings;
}

} // namespace

QStringList FactValueGrid::fontSizeNames()
{
    return fontSizeNameList;
}

QStringList FactValueGrid::iconNames()
{
    return iconNameList();
}

FactValueGrid::FactValueGrid(QQuickItem* parent)
    : QQuickItem(parent)
    , _columns(new QmlObjectListModel(this))
{
    if (iconNameList().isEmpty()) {
        iconNameList()
            = QDir(QStringLiteral(":/InstrumentValueIcons/")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    _init();
}

FactValueGrid::FactValueGrid(const QString& defaultSettingsGroup)
    : QQuickItem(nullptr)
    , _defaultSettingsGroup(defaultSettingsGroup)
    , _columns(new QmlObjectListModel(this))
{
    // The user group stays empty here, and that is how _writeSettings() knows to save into the
    // default group.
    _init();
}

void FactValueGrid::_init()
{
    if (QmlVehicleSource* source = QmlVehicleSource::installed()) {
        connect(source, &QmlVehicleSource::offlineEditingVehicleTypeChanged, this,
            &FactValueGrid::_offlineVehicleTypeChanged);
    }
    // setFontSize() does not save by itself; this connection does it for the setter.
    connect(this, &FactValueGrid::fontSizeChanged, this, &FactValueGrid::_writeSettings);
    _vehicleClass = KVXMAVLink::vehicleClassForMavType(QmlVehicleSource::currentOfflineEditingVehicleType());
}

void FactValueGrid::_offlineVehicleTypeChanged()
{
    const int vehicleClass = KVXMAVLink::vehicleClassForMavType(QmlVehicleSource::currentOfflineEditingVehicleType());
    // Vehicle types of one class share a layout, so a change of type within the class needs no new
    // reading. On a change of class nothing has to be saved first, as edits are written when they
    // are made.
    if (vehicleClass != _vehicleClass) {
        _vehicleClass = vehicleClass;
        _readSettings();
    }
}

void FactValueGrid::componentComplete()
{
    QQuickItem::componentComplete();
    _readSettings();
}

QString FactValueGrid::_groupName(const QString& baseName) const
{
    // The base name "TelemetryBarUserSettings" with class 2 gives "TelemetryBarUserSettings-2".
    return QStringLiteral("%1-%2").arg(baseName).arg(_vehicleClass);
}

void FactValueGrid::setColumns(QmlObjectListModel* columns)
{
    if (columns != _columns) {
        _columns = columns;
        emit columnsChanged(_columns);
    }
}

// Only records and announces the number. Cells are added and removed by the row and column
// methods, which keep the lists and this number equal.
void FactValueGrid::setRowCount(int rowCount)
{
    if (rowCount != _rowCount) {
        _rowCount = rowCount;
        emit rowCountChanged(_rowCount);
    }
}

void FactValueGrid::setUserSettingsGroup(const QString& userSettingsGroup)
{
    if (userSettingsGroup != _userSettingsGroup) {
        _userSettingsGroup = userSettingsGroup;
        emit userSettingsGroupChanged(_userSettingsGroup);
    }
}

void FactValueGrid::setDefaultSettingsGroup(const QString& defaultSettingsGroup)
{
    if (defaultSettingsGroup != _defaultSettingsGroup) {
        _defaultSettingsGroup = defaultSettingsGroup;
        emit defaultSettingsGroupChanged(_defaultSettingsGroup);
    }
}

void FactValueGrid::setFontSize(FontSize fontSize)
{
    if (fontSize != _fontSize) {
        _fontSize = fontSize;
        emit fontSizeChanged(_fontSize);
    }
}

void FactValueGrid::resetToDefaults()
{
    // With the user group gone, _readSettings() asks for the default layout to be built and reads
    // that. The next change saves a user group again.
    QSettings().remove(_groupName(_userSettingsGroup));
    _readSettings();
}

QmlObjectListModel* FactValueGrid::appendColumn()
{
    // The limit is tested inside the beginReset() and endReset() pair rather than by an early
    // return, so that the pair is closed on both paths. At the limit the returned list is empty
    // and not part of the grid.
    _columns->beginReset();
    auto* column = new QmlObjectListModel(_columns);
    if (_columns->count() < maxColumns) {
        _columns->append(column);
        // The first column of an empty grid gets one cell, since the row count is still 0; with a
        // row count of 3 a new column gets three.
        const int cells = std::max(_rowCount, 1);
        for (int i = 0; i < cells; i++) {
            column->append(_createCell(column));
        }
        setRowCount(cells);
    }
    _columns->endReset();
    _writeSettings();
    return column;
}

void FactValueGrid::deleteLastColumn()
{
    _columns->beginReset();
    // The last remaining column stays, so an operator cannot empty the grid with this method.
    if (_columns->count() > 1) {
        // deleteLater() keeps the column and its cells alive until control is back in the event
        // loop, as views may still refer to them during this call.
        _columns->removeAt(_columns->count() - 1)->deleteLater();
        _writeSettings();
    }
    _columns->endReset();
}

// Adds one cell at the bottom of each column. It neither checks maxRows nor saves: appendRow()
// does both, and _readGrid() limits its own loop.
void FactValueGrid::_appendRowCells()
{
    for (int i = 0; i < _columns->count(); i++) {
        auto* column = _columns->objectAt<QmlObjectListModel*>(i);
        column->append(_createCell(column));
    }
    _rowCount++;
    emit rowCountChanged(_rowCount);
}

void FactValueGrid::appendRow()
{
    _columns->beginReset();
    if (_rowCount < maxRows) {
        _appendRowCells();
        _writeSettings();
    }
    _columns->endReset();
}

void FactValueGrid::deleteLastRow()
{
    _columns->beginReset();
    if (_rowCount > 1) {
        for (int i = 0; i < _columns->count(); i++) {
            auto* column = _columns->objectAt<QmlObjectListModel*>(i);
            // Relies on each column holding _rowCount cells, so that a row count above 1
            // guarantees there is a cell to remove.
            column->removeAt(column->count() - 1)->deleteLater();
        }
        // The count is lowered before saving, because _writeSettings() stores it beside the cells.
        _rowCount--;
        emit rowCountChanged(_rowCount);
        _writeSettings();
    }
    _columns->endReset();
}

InstrumentValueData* FactValueGrid::_createCell(QmlObjectListModel* column)
{
    // The column is the parent, so deleting a column deletes its cells.
    auto* cell = new InstrumentValueData(this, column);
    cell->setFact(QLatin1String(InstrumentValueData::vehicleFactGroupName), QStringLiteral("AltitudeRelative"));
    cell->setText(cell->fact() ? cell->fact()->shortDescription() : QString());
    // Connected last, so that the initial fact and text do not each write the settings while the
    // cell is not yet in its column. The method that adds the cell saves once at the end.
    _connectSaveSignals(cell);
    return cell;
}

// There is one connection for each property that _writeCell() stores. A new stored property needs
// its signal added here, or changes to it are lost until something else causes a save.
void FactValueGrid::_connectSaveSignals(InstrumentValueData* cell)
{
    connect(cell, &InstrumentValueData::factNameChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::factGroupNameChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::textChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::showUnitsChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::iconChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::rangeTypeChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::rangeValuesChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::rangeColorsChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::rangeOpacitiesChanged, this, &FactValueGrid::_writeSettings);
    connect(cell, &InstrumentValueData::rangeIconsChanged, this, &FactValueGrid::_writeSettings);
}

void FactValueGrid::_readSettings()
{
    _preventSaving = true;
    // The columns are children of the old list and go with it once the event loop runs; by then
    // columnsChanged has announced the new list.
    _columns->deleteLater();
    _columns = new QmlObjectListModel(this);
    _rowCount = 0;

    const QString userGroup = _groupName(_userSettingsGroup);
    const QString defaultGroup = _groupName(_defaultSettingsGroup);
    if (!hasTopLevelGroup(userGroup)) {
        FactValueGridDefaultLayout::build(_defaultSettingsGroup);
    }
    // The default group wins while it exists. _writeSettings() removes it when it saves a user
    // layout, so from then on the user group is the one read.
    QString groupName = hasTopLevelGroup(defaultGroup) ? defaultGroup : userGroup;

    // Without a default-layout builder there may be nothing to read at all: an empty grid, no message.
    if (hasTopLevelGroup(groupName)) {
        QSettings settings;
        _readVersion(settings, groupName);
        _readGrid(settings);
        settings.endGroup();
    }

    emit columnsChanged(_columns);
    _preventSaving = false;
}

// Leaves the settings in the group to read the rest of the layout from.
void FactValueGrid::_readVersion(QSettings& settings, QString& groupName)
{
    settings.beginGroup(groupName);
    // A group without a version key reads as 0 and is treated as unsupported.
    const int version = settings.value(versionKey, 0).toInt();
    if (version == layoutVersion) {
        return;
    }
    KVXAppServices::showAppMessage(tr("Settings version %1 for %2 is not supported. Setup will be reset to defaults.")
                                       .arg(version)
                                       .arg(_userSettingsGroup),
        tr("Load Settings"));
    // An empty key removes the whole group that is open, here the unsupported layout.
    settings.remove(QString());
    settings.endGroup();
    FactValueGridDefaultLayout::build(_defaultSettingsGroup);
    groupName = _groupName(_defaultSettingsGroup);
    // Opens the rebuilt default group, so that the single endGroup() in _readSettings() still has
    // a group to close. groupName is a reference and tells the caller about the switch.
    settings.beginGroup(groupName);
}

void FactValueGrid::_readGrid(QSettings& settings)
{
    // A stored size outside 0 to 3 becomes the default. The field is set directly, so
    // fontSizeChanged is not emitted.
    const int storedFontSize = settings.value(fontSizeKey, 0).toInt();
    _fontSize = storedFontSize >= DefaultFontSize && storedFontSize <= LargeFontSize ? FontSize(storedFontSize)
                                                                                     : DefaultFontSize;
    const int rows = settings.value(rowCountKey, 0).toInt();
    const int columns = settings.beginReadArray(columnsKey);
    if (columns > 0 && rows > 0) {
        // The cells are made first and filled afterwards. For 3 stored columns and 2 rows, this
        // call makes one column of one cell, the row loop adds the second cell, and the column
        // loop adds two columns of two cells each. A stored row count of 9 stops at 7.
        appendColumn();
        for (int row = 1; row < std::min(rows, int(maxRows)); row++) {
            _appendRowCells();
        }
        for (int column = 1; column < std::min(columns, int(maxColumns)); column++) {
            appendColumn();
        }
    }
    // Only the cells the grid has are read: a hand-edited size of millions would otherwise be walked
    // element by element at start-up, for cells that are dropped anyway.
    const int readColumns = std::min(columns, int(_columns->count()));
    for (int columnIndex = 0; columnIndex < readColumns; columnIndex++) {
        settings.setArrayIndex(columnIndex);
        // A column with fewer stored rows than the grid leaves its remaining cells as
        // _createCell() made them.
        const int storedRows = std::min(settings.beginReadArray(rowsKey), _rowCount);
        for (int rowIndex = 0; rowIndex < storedRows; rowIndex++) {
            settings.setArrayIndex(rowIndex);
            _readCell(settings,
                _columns->objectAt<QmlObjectListModel*>(columnIndex)->objectAt<InstrumentValueData*>(rowIndex));
        }
        settings.endArray();
    }
    settings.endArray();
}

void FactValueGrid::_readCell(QSettings& settings, InstrumentValueData* cell)
{
    const QString factName = settings.value(factNameKey).toString();
    // A cell stored without a fact name keeps the fact given to it by _createCell().
    if (!factName.isEmpty()) {
        cell->setFact(settings.value(factGroupNameKey).toString(), factName);
    }
    cell->setText(settings.value(textKey).toString());
    cell->setShowUnits(settings.value(showUnitsKey, true).toBool());
    cell->setIcon(settings.value(iconKey).toString());
    const int rangeType = settings.value(rangeTypeKey, 0).toInt();
    const bool knownType
        = rangeType >= InstrumentValueData::NoRangeInfo && rangeType <= InstrumentValueData::IconSelectRange;
    // The type has to be set before the lists: a change of type makes the cell clear its range
    // lists and put in default ones, which would wipe out values read earlier. A type outside the
    // known range reads as no range.
    cell->setRangeType(knownType ? InstrumentValueData::RangeType(rangeType) : InstrumentValueData::NoRangeInfo);
    if (cell->rangeType() != InstrumentValueData::NoRangeInfo) {
        cell->setRangeValues(doublesFrom(settings.value(rangeValuesKey)));
    }
    switch (cell->rangeType()) {
    case InstrumentValueData::ColorRange:
        cell->setRangeColors(colorsFrom(settings.value(rangeColorsKey)));
        break;
    case InstrumentValueData::OpacityRange:
        cell->setRangeOpacities(doublesFrom(settings.value(rangeOpacitiesKey)));
        break;
    case InstrumentValueData::IconSelectRange:
        cell->setRangeIcons(stringsFrom(settings.value(rangeIconsKey)));
        break;
    case InstrumentValueData::NoRangeInfo:
        break;
    }
}

void FactValueGrid::_writeSettings()
{
    if (_preventSaving) {
        return;
    }
    QSettings settings;
    if (_userSettingsGroup.isEmpty()) {
        settings.beginGroup(_groupName(_defaultSettingsGroup));
    } else {
        // Removes the default layout of this vehicle class, because _readSettings() would prefer
        // it to the user layout saved here.
        settings.remove(_groupName(_defaultSettingsGroup));
        settings.beginGroup(_groupName(_userSettingsGroup));
    }
    // Clears the group before writing. After going from 3 columns to 2, the keys of the third
    // would otherwise stay in the file.
    settings.remove(QString());
    settings.setValue(versionKey, layoutVersion);
    settings.setValue(fontSizeKey, int(_fontSize));
    settings.setValue(rowCountKey, _rowCount);
    settings.beginWriteArray(columnsKey);
    for (int columnIndex = 0; columnIndex < _columns->count(); columnIndex++) {
        settings.setArrayIndex(columnIndex);
        auto* column = _columns->objectAt<QmlObjectListModel*>(columnIndex);
        settings.beginWriteArray(rowsKey);
        for (int rowIndex = 0; rowIndex < column->count(); rowIndex++) {
            settings.setArrayIndex(rowIndex);
            _writeCell(settings, column->objectAt<InstrumentValueData*>(rowIndex));
        }
        settings.endArray();
    }
    settings.endArray();
    settings.endGroup();
}

// The counterpart of _readCell(): both must use the same keys and the same choice of list for a
// range type. Thresholds are stored only when there is a range type, together with the one list
// that type uses.
void FactValueGrid::_writeCell(QSettings& settings, InstrumentValueData* cell) const
{
    settings.setValue(textKey, cell->text());
    settings.setValue(showUnitsKey, cell->showUnits());
    settings.setValue(iconKey, cell->icon());
    settings.setValue(rangeTypeKey, int(cell->rangeType()));
    if (cell->rangeType() != InstrumentValueData::NoRangeInfo) {
        settings.setValue(rangeValuesKey, cell->rangeValues());
    }
    switch (cell->rangeType()) {
    case InstrumentValueData::ColorRange:
        settings.setValue(rangeColorsKey, cell->rangeColors());
        break;
    case InstrumentValueData::OpacityRange:
        settings.setValue(rangeOpacitiesKey, cell->rangeOpacities());
        break;
    case InstrumentValueData::IconSelectRange:
        settings.setValue(rangeIconsKey, cell->rangeIcons());
        break;
    case InstrumentValueData::NoRangeInfo:
        break;
    }
    settings.setValue(factGroupNameKey, cell->factGroupName());
    settings.setValue(factNameKey, cell->factName());
}
