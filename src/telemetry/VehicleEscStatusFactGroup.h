#pragma once

// The latest ESC_STATUS ("escStatus"): the index of its first ESC and the rpm, current and voltage of
// the four it carries, whatever that index. The value facts take the metadata of their properties
// ("rpmFirst" …), so they show units and decimals.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class VehicleEscStatusFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* index READ index CONSTANT)
    Q_PROPERTY(Fact* rpmFirst READ rpmFirst CONSTANT)
    Q_PROPERTY(Fact* rpmSecond READ rpmSecond CONSTANT)
    Q_PROPERTY(Fact* rpmThird READ rpmThird CONSTANT)
    Q_PROPERTY(Fact* rpmFourth READ rpmFourth CONSTANT)
    Q_PROPERTY(Fact* currentFirst READ currentFirst CONSTANT)
    Q_PROPERTY(Fact* currentSecond READ currentSecond CONSTANT)
    Q_PROPERTY(Fact* currentThird READ currentThird CONSTANT)
    Q_PROPERTY(Fact* currentFourth READ currentFourth CONSTANT)
    Q_PROPERTY(Fact* voltageFirst READ voltageFirst CONSTANT)
    Q_PROPERTY(Fact* voltageSecond READ voltageSecond CONSTANT)
    Q_PROPERTY(Fact* voltageThird READ voltageThird CONSTANT)
    Q_PROPERTY(Fact* voltageFourth READ voltageFourth CONSTANT)

public:
    explicit VehicleEscStatusFactGroup(QObject* parent = nullptr);

    Fact* index() const { return _indexFact; }
    Fact* rpmFirst() const { return _rpm1Fact; }
    Fact* rpmSecond() const { return _rpm2Fact; }
    Fact* rpmThird() const { return _rpm3Fact; }
    Fact* rpmFourth() const { return _rpm4Fact; }
    Fact* currentFirst() const { return _current1Fact; }
    Fact* currentSecond() const { return _current2Fact; }
    Fact* currentThird() const { return _current3Fact; }
    Fact* currentFourth() const { return _current4Fact; }
    Fact* voltageFirst() const { return _voltage1Fact; }
    Fact* voltageSecond() const { return _voltage2Fact; }
    Fact* voltageThird() const { return _voltage3Fact; }
    Fact* voltageFourth() const { return _voltage4Fact; }

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

private:
    Fact* _indexFact = nullptr; // child, as every fact below
    Fact* _rpm1Fact = nullptr;
    Fact* _rpm2Fact = nullptr;
    Fact* _rpm3Fact = nullptr;
    Fact* _rpm4Fact = nullptr;
    Fact* _current1Fact = nullptr;
    Fact* _current2Fact = nullptr;
    Fact* _current3Fact = nullptr;
    Fact* _current4Fact = nullptr;
    Fact* _voltage1Fact = nullptr;
    Fact* _voltage2Fact = nullptr;
    Fact* _voltage3Fact = nullptr;
    Fact* _voltage4Fact = nullptr;
};
