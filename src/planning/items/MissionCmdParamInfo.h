/*
 * Holds plain values behind read-only accessors that QML sees as constants. There are no setters:
 * MissionCommandUIInfo, a friend, fills the private fields before it stores the object for lookup.
 * As no change signal exists, a field must not change once QML may have read it.
 */
#pragma once

// The editing metadata of one parameter (1 to 7) of a mission command, as read from a MavCmdInfo
// file. Owned by the MissionCommandUIInfo that read it; merged entries may share it.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class MissionCmdParamInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int decimalPlaces READ decimalPlaces CONSTANT)
    Q_PROPERTY(double defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(QStringList enumStrings READ enumStrings CONSTANT)
    Q_PROPERTY(QVariantList enumValues READ enumValues CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int param READ param CONSTANT)
    Q_PROPERTY(QString units READ units CONSTANT)
    Q_PROPERTY(bool nanUnchanged READ nanUnchanged CONSTANT)
    Q_PROPERTY(double min READ min CONSTANT)
    Q_PROPERTY(double max READ max CONSTANT)

public:
    explicit MissionCmdParamInfo(QObject* parent = nullptr);
    MissionCmdParamInfo(const MissionCmdParamInfo& other, QObject* parent);

    int decimalPlaces() const { return _decimalPlaces; }
    double defaultValue() const { return _defaultValue; }
    QStringList enumStrings() const { return _enumStrings; }
    QVariantList enumValues() const { return _enumValues; }
    QString label() const { return _label; }
    int param() const { return _param; }
    QString units() const { return _units; }
    bool nanUnchanged() const { return _nanUnchanged; }
    double min() const { return _min; }
    double max() const { return _max; }

private:
    friend class MissionCommandUIInfo;

    // The loader stores -1 when the file gives no decimalPlaces.
    int _decimalPlaces = 0;
    double _defaultValue = 0;
    QStringList _enumStrings;
    QVariantList _enumValues;
    QString _label;
    int _param = 0;
    QString _units;
    // When true, NaN is a permitted default, and an absent default becomes NaN instead of 0.
    bool _nanUnchanged = false;
    // No initializer here, so each constructor has to set both limits.
    double _min;
    double _max;
};
