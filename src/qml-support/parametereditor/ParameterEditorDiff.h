#pragma once

// One parameter whose value in a loaded parameter file differs from the vehicle's, or that the
// vehicle lacks: what the "Load Parameters" dialog lists and, when load is set, sends.
//
// Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class ParameterEditorDiff : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int componentId READ componentId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString fileValue READ fileValue CONSTANT)
    Q_PROPERTY(QString vehicleValue READ vehicleValue CONSTANT)
    Q_PROPERTY(bool noVehicleValue READ noVehicleValue CONSTANT)
    Q_PROPERTY(QString units READ units CONSTANT)
    Q_PROPERTY(bool load READ load WRITE setLoad NOTIFY loadChanged)

public:
    struct Values {
        int componentId = 0;
        QString name;
        FactMetaData::ValueType valueType = FactMetaData::valueTypeInt32;
        QString fileValueText; // as shown
        QVariant fileValue; // as sent, of valueType
        QString vehicleValueText; // empty without a vehicle value
        bool noVehicleValue = false;
        QString units;
    };

    ParameterEditorDiff(const Values& values, QObject* parent);

    int componentId() const { return _values.componentId; }
    QString name() const { return _values.name; }
    FactMetaData::ValueType valueType() const { return _values.valueType; }
    QString fileValue() const { return _values.fileValueText; }
    QVariant fileRawValue() const { return _values.fileValue; }
    QString vehicleValue() const { return _values.vehicleValueText; }
    bool noVehicleValue() const { return _values.noVehicleValue; }
    QString units() const { return _values.units; }
    bool load() const { return _load; }
    void setLoad(bool load);

signals:
    void loadChanged(bool load);

private:
    const Values _values;
    bool _load = true;
};
