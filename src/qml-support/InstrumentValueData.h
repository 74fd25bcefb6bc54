#pragma once

// Placeholder of one cell of the instrument value grid: the fact it names (group and fact name),
// its label (text or icon file name) and whether units are shown. The QML support objects replace
// it with the real cell, which binds the fact of the active or offline-editing vehicle; until
// vehicles exist no fact is bound and fact() is null.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Fact;

class InstrumentValueData : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString factGroupName READ factGroupName NOTIFY factGroupNameChanged)
    Q_PROPERTY(QString factName READ factName NOTIFY factNameChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(bool showUnits READ showUnits WRITE setShowUnits NOTIFY showUnitsChanged)
    Q_PROPERTY(int rangeType READ rangeType CONSTANT)
    Q_PROPERTY(QStringList rangeTypeNames READ rangeTypeNames CONSTANT)

public:
    enum RangeType { NoRangeInfo = 0, ColorRange = 1, OpacityRange = 2, IconSelectRange = 3 };
    Q_ENUM(RangeType)

    explicit InstrumentValueData(QObject* parent = nullptr);

    // Indexed by RangeType; built at start-up, so always in English.
    static QStringList rangeTypeNames();

    void setFact(const QString& factGroupName, const QString& factName);
    Fact* fact() const { return nullptr; }

    QString factGroupName() const { return _factGroupName; }
    QString factName() const { return _factName; }
    QString text() const { return _text; }
    QString icon() const { return _icon; }
    bool showUnits() const { return _showUnits; }
    int rangeType() const { return NoRangeInfo; }

    void setText(const QString& text);
    void setIcon(const QString& icon);
    void setShowUnits(bool showUnits);

signals:
    void factGroupNameChanged(const QString& factGroupName);
    void factNameChanged(const QString& factName);
    void textChanged(const QString& text);
    void iconChanged(const QString& icon);
    void showUnitsChanged(bool showUnits);

private:
    QString _factGroupName;
    QString _factName;
    QString _text;
    QString _icon;
    bool _showUnits = true;
};
