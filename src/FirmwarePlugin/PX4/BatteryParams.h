#pragma once

// The parameters of one PX4 battery for the power setup page ("Korvane.PX4" 1.0 BatteryParams).
// Firmware that knows several batteries names them BAT1_..., BAT2_...; older firmware has only
// BAT_... . The page sets the vehicle and the 1-based battery index; the facts follow.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class Fact;
class Vehicle;

Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("Vehicle.h")

class BatteryParams : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Vehicle* vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(int batteryIndex READ batteryIndex WRITE setBatteryIndex NOTIFY batteryIndexChanged)
    Q_PROPERTY(int indexedBatteryCount READ indexedBatteryCount NOTIFY factsChanged)
    Q_PROPERTY(Fact* battSource READ battSource NOTIFY factsChanged)
    Q_PROPERTY(Fact* battNumCells READ battNumCells NOTIFY factsChanged)
    Q_PROPERTY(Fact* battHighVolt READ battHighVolt NOTIFY factsChanged)
    Q_PROPERTY(Fact* battLowVolt READ battLowVolt NOTIFY factsChanged)
    Q_PROPERTY(Fact* battVoltLoadDrop READ battVoltLoadDrop NOTIFY factsChanged)
    Q_PROPERTY(Fact* battVoltageDivider READ battVoltageDivider NOTIFY factsChanged)
    Q_PROPERTY(Fact* battAmpsPerVolt READ battAmpsPerVolt NOTIFY factsChanged)

public:
    explicit BatteryParams(QObject* parent = nullptr);

    static void registerQmlTypes();

    Vehicle* vehicle() const { return _vehicle; }
    void setVehicle(Vehicle* vehicle);
    int batteryIndex() const { return _batteryIndex; }
    void setBatteryIndex(int batteryIndex);

    // Consecutive BATn_N_CELLS from n = 1.
    int indexedBatteryCount() const;
    // "BAT1_" style when the vehicle has indexed batteries, else "BAT_".
    QString parameterPrefix() const;

    // Null when the vehicle lacks the parameter.
    Fact* battSource() const { return _fact(QStringLiteral("SOURCE")); }
    Fact* battNumCells() const { return _fact(QStringLiteral("N_CELLS")); }
    Fact* battHighVolt() const { return _fact(QStringLiteral("V_CHARGED")); }
    Fact* battLowVolt() const { return _fact(QStringLiteral("V_EMPTY")); }
    Fact* battVoltLoadDrop() const { return _fact(QStringLiteral("V_LOAD_DROP")); }
    Fact* battVoltageDivider() const { return _fact(QStringLiteral("V_DIV")); }
    Fact* battAmpsPerVolt() const { return _fact(QStringLiteral("A_PER_V")); }

signals:
    void vehicleChanged();
    void batteryIndexChanged();
    void factsChanged();

private:
    bool _indexed() const;
    Fact* _fact(const QString& suffix) const;
    void _checkIndex() const;

    QPointer<Vehicle> _vehicle;
    int _batteryIndex = 1;
};
