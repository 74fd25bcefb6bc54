#pragma once

// One named value of the value model. The fact holds its raw value (in the units of its source)
// and presents it cooked through its metadata: conversion and validation of what the operator
// types, display texts, enumerations and bitmasks, and change signals.
//
// Two writers: the user side writes with setRawValue (or the value property) and thereby asks the
// owner to send or store the change (_containerRawValueChanged); the owner side (parameters,
// telemetry) writes with containerSetRawValue, which updates the display and emits vehicleUpdated
// but never asks for the value to be sent back.
//
// Threading: GUI thread only; signals are delivered directly.

#include "FactMetaData.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class FactValueSliderListModel;

class Fact : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int componentId READ componentId CONSTANT)
    Q_PROPERTY(QStringList bitmaskStrings READ bitmaskStrings NOTIFY bitmaskStringsChanged)
    Q_PROPERTY(QVariantList bitmaskValues READ bitmaskValues NOTIFY bitmaskValuesChanged)
    Q_PROPERTY(QStringList selectedBitmaskStrings READ selectedBitmaskStrings NOTIFY valueChanged)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces CONSTANT)
    Q_PROPERTY(QVariant defaultValue READ cookedDefaultValue CONSTANT)
    Q_PROPERTY(QString defaultValueString READ cookedDefaultValueString CONSTANT)
    Q_PROPERTY(bool defaultValueAvailable READ defaultValueAvailable CONSTANT)
    Q_PROPERTY(int enumIndex READ enumIndex WRITE setEnumIndex NOTIFY valueChanged)
    Q_PROPERTY(QStringList enumStrings READ enumStrings NOTIFY enumsChanged)
    Q_PROPERTY(QString enumStringValue READ enumStringValue WRITE setEnumStringValue NOTIFY valueChanged)
    Q_PROPERTY(QVariantList enumValues READ enumValues NOTIFY enumsChanged)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString group READ group CONSTANT)
    Q_PROPERTY(QString longDescription READ longDescription CONSTANT)
    Q_PROPERTY(QVariant max READ cookedMax CONSTANT)
    Q_PROPERTY(QString maxString READ cookedMaxString CONSTANT)
    Q_PROPERTY(bool maxIsDefaultForType READ maxIsDefaultForType CONSTANT)
    Q_PROPERTY(QVariant min READ cookedMin CONSTANT)
    Q_PROPERTY(QString minString READ cookedMinString CONSTANT)
    Q_PROPERTY(bool minIsDefaultForType READ minIsDefaultForType CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool vehicleRebootRequired READ vehicleRebootRequired CONSTANT)
    Q_PROPERTY(bool kvxRebootRequired READ kvxRebootRequired CONSTANT)
    Q_PROPERTY(QString shortDescription READ shortDescription CONSTANT)
    Q_PROPERTY(QString units READ cookedUnits CONSTANT)
    Q_PROPERTY(QVariant value READ cookedValue WRITE setCookedValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant rawValue READ rawValue WRITE setRawValue NOTIFY rawValueChanged)
    Q_PROPERTY(bool valueEqualsDefault READ valueEqualsDefault NOTIFY valueChanged)
    Q_PROPERTY(QString valueString READ cookedValueString NOTIFY valueChanged)
    Q_PROPERTY(QString enumOrValueString READ enumOrValueString NOTIFY valueChanged)
    Q_PROPERTY(double increment READ cookedIncrement CONSTANT)
    Q_PROPERTY(bool typeIsString READ typeIsString CONSTANT)
    Q_PROPERTY(bool typeIsBool READ typeIsBool CONSTANT)
    Q_PROPERTY(bool hasControl READ hasControl CONSTANT)
    Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
    Q_PROPERTY(bool writeOnly READ writeOnly CONSTANT)
    Q_PROPERTY(bool volatileValue READ volatileValue CONSTANT)

public:
    explicit Fact(QObject* parent = nullptr);
    Fact(int componentId, const QString& name, FactMetaData::ValueType type, QObject* parent = nullptr);
    // The fact of a setting or of a metadata-described field; takes the metadata's default.
    Fact(const QString& settingsGroup, FactMetaData* metaData, QObject* parent = nullptr);
    // The copy gets a metadata of its own holding the other's attributes.
    Fact(const Fact& other, QObject* parent = nullptr);
    const Fact& operator=(const Fact& other);

    Q_INVOKABLE QString validate(const QString& cookedValue, bool convertOnly);
    Q_INVOKABLE QVariant clamp(const QString& cookedValue);

    int componentId() const { return _componentId; }
    QString name() const { return _name; }
    FactMetaData::ValueType type() const { return _type; }
    FactMetaData* metaData() const { return _metaData; }

    QVariant rawValue() const { return _rawValue; }
    QVariant cookedValue() const;
    QString rawValueString() const;
    QString rawValueStringFullPrecision() const;
    QString cookedValueString() const;
    QString enumOrValueString();
    bool valueEqualsDefault() const;

    QVariant rawDefaultValue() const;
    QVariant rawMin() const;
    QVariant rawMax() const;
    double rawIncrement() const;
    QVariant cookedDefaultValue() const;
    QString cookedDefaultValueString() const;
    bool defaultValueAvailable() const;
    QVariant cookedMin() const;
    QString cookedMinString() const;
    bool minIsDefaultForType() const;
    QVariant cookedMax() const;
    QString cookedMaxString() const;
    bool maxIsDefaultForType() const;
    double cookedIncrement() const;
    int decimalPlaces() const;
    QString cookedUnits() const;

    QString category() const;
    QString group() const;
    QString shortDescription() const;
    QString longDescription() const;
    bool vehicleRebootRequired() const;
    bool kvxRebootRequired() const;
    bool hasControl() const;
    bool readOnly() const;
    bool writeOnly() const;
    bool volatileValue() const;
    bool typeIsString() const { return _type == FactMetaData::valueTypeString; }
    bool typeIsBool() const { return _type == FactMetaData::valueTypeBool; }

    QStringList bitmaskStrings() const;
    QVariantList bitmaskValues() const;
    QStringList selectedBitmaskStrings() const;

    // The enumeration as this fact shows it: the metadata's entries followed by the "Unknown: %1"
    // entries this fact met. Those stay with the fact, so metadata shared by other facts is untouched.
    QStringList enumStrings() const;
    QVariantList enumValues() const;
    int enumIndex();
    QString enumStringValue();

    void setRawValue(const QVariant& value);
    void setCookedValue(const QVariant& value);
    void forceSetRawValue(const QVariant& value);
    void containerSetRawValue(const QVariant& value);
    void setEnumIndex(int index);
    void setEnumStringValue(const QString& value);
    void setEnumInfo(const QStringList& strings, const QVariantList& values);
    void setMetaData(FactMetaData* metaData, bool setDefaultFromMetaData = false);

    bool sendValueChangedSignals() const { return _sendValueChangedSignals; }
    void setSendValueChangedSignals(bool sendValueChangedSignals);
    void sendDeferredValueChangedSignal();

    Q_INVOKABLE void _setIgnoreKVXRebootRequired(bool ignore);

    // The model behind the value slider, created on the first call and kept by the fact.
    Q_INVOKABLE FactValueSliderListModel* valueSliderModel();

signals:
    void bitmaskStringsChanged();
    void bitmaskValuesChanged();
    void enumsChanged();
    void sendValueChangedSignalsChanged(bool sendValueChangedSignals);
    void valueChanged(const QVariant& value);
    void rawValueChanged(const QVariant& value);
    void vehicleUpdated(const QVariant& value);
    // User-side writes only; the owner connects here to send or store the change.
    void _containerRawValueChanged(const QVariant& value);

protected:
    // The owner's first value, set before anyone listens: no signal, nothing stored.
    void _setInitialRawValue(const QVariant& value) { _rawValue = value; }

private slots:
    void _checkForRebootMessaging();

private:
    void _init();
    void _setRawValue(const QVariant& value, bool force);
    void _sendValueChangedSignal(const QVariant& value);
    QString _variantToString(const QVariant& variant, int decimalPlaces) const;
    bool _hasMetaData() const;

    QString _name;
    int _componentId = -1;
    QVariant _rawValue = 0;
    FactMetaData::ValueType _type = FactMetaData::valueTypeInt32;
    FactMetaData* _metaData = nullptr;
    bool _sendValueChangedSignals = true;
    bool _deferredValueChangeSignal = false;
    bool _ignoreKvxRebootRequired = false;
    QStringList _unknownEnumStrings;
    QVariantList _unknownEnumValues;
    FactValueSliderListModel* _valueSliderModel = nullptr; // child
};
