#pragma once

// Placeholder of the telemetry bar's value grid, as far as the core plugin's default-layout hook
// uses it: built with a default settings-group name, it writes its whole layout into the settings
// group "<name>-<vehicle class>" after every change (font size, columns, rows, cells). The QML
// support objects replace it with the real grid (a QQuickItem that also reads layouts, deletes rows
// and columns and follows the offline-editing vehicle).
//
// The vehicle class is the application setting the offline-editing vehicle follows
// (offlineEditingVehicleClass).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class InstrumentValueData;
class QmlObjectListModel;

class HorizontalFactValueGrid : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList fontSizeNames READ fontSizeNames CONSTANT)
    Q_PROPERTY(QString telemetryBarDefaultSettingsGroup READ telemetryBarDefaultSettingsGroup CONSTANT)
    Q_PROPERTY(QString telemetryBarUserSettingsGroup READ telemetryBarUserSettingsGroup CONSTANT)

public:
    enum FontSize { DefaultFontSize = 0, SmallFontSize = 1, MediumFontSize = 2, LargeFontSize = 3 };
    Q_ENUM(FontSize)

    // No parent: the default-layout hook schedules it for deletion.
    explicit HorizontalFactValueGrid(const QString& defaultSettingsGroup);

    // Built at start-up, before any translator exists, so they always read in English.
    static QStringList fontSizeNames();
    static QString telemetryBarDefaultSettingsGroup();
    static QString telemetryBarUserSettingsGroup();

    QmlObjectListModel* columns() const { return _columns; }
    int rowCount() const { return _rowCount; }
    int vehicleClass() const { return _vehicleClass; }
    FontSize fontSize() const { return _fontSize; }
    QString defaultSettingsGroup() const { return _defaultSettingsGroup; }
    // The settings group the layout is written to.
    QString settingsGroupName() const;

    void setFontSize(FontSize fontSize);
    QmlObjectListModel* appendColumn();
    void appendRow();

    static constexpr int maxColumns = 5;
    static constexpr int maxRows = 7;

private:
    InstrumentValueData* _createCell(QmlObjectListModel* column);
    void _writeSettings();

    QString _defaultSettingsGroup;
    int _vehicleClass = 0;
    FontSize _fontSize = DefaultFontSize;
    QmlObjectListModel* _columns = nullptr; // child
    int _rowCount = 0;
};
