#pragma once

// One cell of the instrument value grid: the fact it shows (by fact group and fact name, taken from
// the active vehicle or, without one, the offline-editing vehicle), its label (a text or an icon
// file name), whether units are shown, and value ranges that map the fact's raw value to a colour,
// an opacity or an icon. The cell selects the fact of the same names again whenever the active
// vehicle changes, and while it has none, whenever the vehicle's fact groups change.
//
// Ranges: n ascending thresholds give n + 1 ranges; a value belongs to the first range whose
// threshold it does not exceed (NaN to range 0). A list written whole that is too short for the
// range in use gives an invalid colour, opacity 1.0 or no icon.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtGui/QColor>

class Fact;
class FactGroup;
class FactValueGrid;

Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("FactValueGrid.h")

class InstrumentValueData : public QObject
{
    Q_OBJECT

    Q_PROPERTY(FactValueGrid* factValueGrid READ factValueGrid CONSTANT)
    Q_PROPERTY(QStringList factGroupNames READ factGroupNames NOTIFY factGroupNamesChanged)
    Q_PROPERTY(QStringList factValueNames READ factValueNames NOTIFY factValueNamesChanged)
    Q_PROPERTY(QString factGroupName READ factGroupName NOTIFY factGroupNameChanged)
    Q_PROPERTY(QString factName READ factName NOTIFY factNameChanged)
    Q_PROPERTY(Fact* fact READ fact NOTIFY factChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(bool showUnits READ showUnits WRITE setShowUnits NOTIFY showUnitsChanged)
    Q_PROPERTY(QStringList rangeTypeNames READ rangeTypeNames CONSTANT)
    Q_PROPERTY(RangeType rangeType READ rangeType WRITE setRangeType NOTIFY rangeTypeChanged)
    Q_PROPERTY(QVariantList rangeValues READ rangeValues WRITE setRangeValues NOTIFY rangeValuesChanged)
    Q_PROPERTY(QVariantList rangeColors READ rangeColors WRITE setRangeColors NOTIFY rangeColorsChanged)
    Q_PROPERTY(QVariantList rangeIcons READ rangeIcons WRITE setRangeIcons NOTIFY rangeIconsChanged)
    Q_PROPERTY(QVariantList rangeOpacities READ rangeOpacities WRITE setRangeOpacities NOTIFY rangeOpacitiesChanged)
    Q_PROPERTY(QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(double currentOpacity READ currentOpacity WRITE setCurrentOpacity NOTIFY currentOpacityChanged)
    Q_PROPERTY(QString currentIcon READ currentIcon WRITE setCurrentIcon NOTIFY currentIconChanged)

public:
    enum RangeType { NoRangeInfo = 0, ColorRange = 1, OpacityRange = 2, IconSelectRange = 3 };
    Q_ENUM(RangeType)

    // The group name of the vehicle's own facts.
    static constexpr const char* vehicleFactGroupName = "Vehicle";

    InstrumentValueData(FactValueGrid* factValueGrid, QObject* parent);

    // Indexed by RangeType; built at start-up, so always in English.
    static QStringList rangeTypeNames();

    FactValueGrid* factValueGrid() const { return _factValueGrid; }
    QStringList factGroupNames() const;
    QStringList factValueNames() const;
    QString factGroupName() const { return _factGroupName; }
    QString factName() const { return _factName; }
    Fact* fact() const;
    QString text() const { return _text; }
    QString icon() const { return _icon; }
    bool showUnits() const { return _showUnits; }
    RangeType rangeType() const { return _rangeType; }
    QVariantList rangeValues() const { return _rangeValues; }
    QVariantList rangeColors() const { return _rangeColors; }
    QVariantList rangeIcons() const { return _rangeIcons; }
    QVariantList rangeOpacities() const { return _rangeOpacities; }
    QColor currentColor() const { return _currentColor; }
    double currentOpacity() const { return _currentOpacity; }
    QString currentIcon() const { return _currentIcon; }

    void setText(const QString& text);
    void setIcon(const QString& icon);
    void setShowUnits(bool showUnits);
    void setRangeType(RangeType rangeType);
    void setRangeValues(const QVariantList& rangeValues);
    void setRangeColors(const QVariantList& rangeColors);
    void setRangeIcons(const QVariantList& rangeIcons);
    void setRangeOpacities(const QVariantList& rangeOpacities);
    void setCurrentColor(const QColor& currentColor);
    void setCurrentOpacity(double currentOpacity);
    void setCurrentIcon(const QString& currentIcon);

    Q_INVOKABLE void setFact(const QString& factGroupName, const QString& factName);
    Q_INVOKABLE void clearFact();
    Q_INVOKABLE bool isValidColor(const QColor& color) const { return color.isValid(); }
    Q_INVOKABLE QColor invalidColor() const { return QColor(); }
    Q_INVOKABLE void addRangeValue();
    Q_INVOKABLE void removeRangeValue(int index);

signals:
    void factGroupNamesChanged();
    void factValueNamesChanged();
    void factGroupNameChanged(const QString& factGroup);
    void factNameChanged(const QString& factName);
    void factChanged(Fact* fact);
    void textChanged(const QString& text);
    void iconChanged(const QString& icon);
    void showUnitsChanged(bool showUnits);
    void rangeTypeChanged(RangeType rangeType);
    void rangeValuesChanged(const QVariantList& rangeValues);
    void rangeColorsChanged(const QVariantList& rangeColors);
    void rangeIconsChanged(const QVariantList& rangeIcons);
    void rangeOpacitiesChanged(const QVariantList& rangeOpacities);
    void currentColorChanged(const QColor& currentColor);
    void currentOpacityChanged(double currentOpacity);
    void currentIconChanged(const QString& currentIcon);

private slots:
    void _resetRangeInfo();
    void _updateRanges();
    void _activeVehicleChanged(FactGroup* activeVehicle);
    void _lookForMissingFact();

private:
    FactGroup* _factGroup() const;
    void _setFactWorker();
    int _currentRangeIndex(double value) const;
    QVariant _defaultRangeEntry() const;
    QVariantList* _rangeListOfType();
    void _emitRangeListsChanged();

    FactValueGrid* _factValueGrid = nullptr;
    // Guarded: a vehicle goes away on its own schedule.
    QPointer<FactGroup> _vehicle;
    QPointer<Fact> _fact;
    QString _factName;
    QString _factGroupName;
    QString _text;
    bool _showUnits = true;
    QString _icon;
    QColor _currentColor;
    double _currentOpacity = 1.0;
    QString _currentIcon;
    RangeType _rangeType = NoRangeInfo;
    QVariantList _rangeValues;
    QVariantList _rangeColors;
    QVariantList _rangeIcons;
    QVariantList _rangeOpacities;
};
