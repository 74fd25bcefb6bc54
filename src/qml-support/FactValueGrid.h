#pragma once

// The model behind the fly view's block of telemetry values: columns of cells (InstrumentValueData),
// every column the same number of rows, at most 5 columns and 7 rows. The layout is kept in the
// settings file per vehicle class, in the top-level group "<user group>-<class>"; until the operator
// changes anything it is read from "<default group>-<class>", which the core plugin's default-layout
// hook writes. The class follows the offline-editing vehicle, not the active one.
//
// A grid made from QML reads its layout once its properties are set (componentComplete). A grid made
// with a default group name only (the default-layout hook's) never reads and writes that group after
// every change. Reading never writes.
//
// Threading: GUI thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQuick/QQuickItem>

class InstrumentValueData;
class QmlObjectListModel;
class QSettings;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class FactValueGrid : public QQuickItem
{
    Q_OBJECT

    Q_PROPERTY(QmlObjectListModel* columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(
        QString userSettingsGroup READ userSettingsGroup WRITE setUserSettingsGroup NOTIFY userSettingsGroupChanged)
    Q_PROPERTY(QString defaultSettingsGroup READ defaultSettingsGroup WRITE setDefaultSettingsGroup NOTIFY
            defaultSettingsGroupChanged)
    Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT)
    Q_PROPERTY(FontSize fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QStringList fontSizeNames READ fontSizeNames CONSTANT)

public:
    enum FontSize { DefaultFontSize = 0, SmallFontSize = 1, MediumFontSize = 2, LargeFontSize = 3 };
    Q_ENUM(FontSize)

    static constexpr int maxColumns = 5;
    static constexpr int maxRows = 7;

    explicit FactValueGrid(QQuickItem* parent = nullptr);
    // No parent item and never read from the settings: the default-layout hook's grid.
    explicit FactValueGrid(const QString& defaultSettingsGroup);

    // Built at start-up, before any translator exists, so they always read in English.
    static QStringList fontSizeNames();
    // The file names under ":/InstrumentValueIcons/", by name ignoring case.
    static QStringList iconNames();

    QmlObjectListModel* columns() const { return _columns; }
    int rowCount() const { return _rowCount; }
    QString userSettingsGroup() const { return _userSettingsGroup; }
    QString defaultSettingsGroup() const { return _defaultSettingsGroup; }
    FontSize fontSize() const { return _fontSize; }
    int vehicleClass() const { return _vehicleClass; }

    void setColumns(QmlObjectListModel* columns);
    void setRowCount(int rowCount);
    void setUserSettingsGroup(const QString& userSettingsGroup);
    void setDefaultSettingsGroup(const QString& defaultSettingsGroup);
    void setFontSize(FontSize fontSize);

    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE QmlObjectListModel* appendColumn();
    Q_INVOKABLE void deleteLastColumn();
    Q_INVOKABLE void appendRow();
    Q_INVOKABLE void deleteLastRow();

    // Public for the video subtitle writer, which reads the layout of a grid it never shows.
    void _readSettings();

    void componentComplete() override;

signals:
    void columnsChanged(QmlObjectListModel* model);
    void rowCountChanged(int rowCount);
    void userSettingsGroupChanged(const QString& userSettingsGroup);
    void defaultSettingsGroupChanged(const QString& defaultSettingsGroup);
    void fontSizeChanged(FontSize fontSize);

private slots:
    void _offlineVehicleTypeChanged();
    void _writeSettings();

private:
    void _init();
    QString _groupName(const QString& baseName) const;
    InstrumentValueData* _createCell(QmlObjectListModel* column);
    void _connectSaveSignals(InstrumentValueData* cell);
    void _readVersion(QSettings& settings, QString& groupName);
    void _readGrid(QSettings& settings);
    void _readCell(QSettings& settings, InstrumentValueData* cell);
    void _writeCell(QSettings& settings, InstrumentValueData* cell) const;
    void _appendRowCells();

    int _vehicleClass = 0;
    QString _defaultSettingsGroup;
    QString _userSettingsGroup;
    FontSize _fontSize = DefaultFontSize;
    bool _preventSaving = false;
    QmlObjectListModel* _columns = nullptr; // child
    int _rowCount = 0;
};
