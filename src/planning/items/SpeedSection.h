#pragma once

// The flight speed an item sets, sent as one MAV_CMD_DO_CHANGE_SPEED behind it. Offered only to
// multirotor and fixed-wing vehicles. The speed's default is the vehicle's hover (multirotor) or
// cruise speed, held in metadata of this section's own.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "Section.h"

class FactMetaData;

class SpeedSection : public Section
{
    Q_OBJECT
    Q_PROPERTY(
        bool specifyFlightSpeed READ specifyFlightSpeed WRITE setSpecifyFlightSpeed NOTIFY specifyFlightSpeedChanged)
    Q_PROPERTY(Fact* flightSpeed READ flightSpeed CONSTANT)

public:
    SpeedSection(PlanItemContext* masterController, QObject* parent = nullptr);
    ~SpeedSection() override;

    bool specifyFlightSpeed() const { return _specifyFlightSpeed; }
    Fact* flightSpeed() { return &_flightSpeedFact; }
    const Fact* flightSpeed() const { return &_flightSpeedFact; }
    void setSpecifyFlightSpeed(bool specifyFlightSpeed);

    bool available() const override { return _available; }
    bool settingsSpecified() const override { return _specifyFlightSpeed; }
    bool dirty() const override { return _dirty; }
    void setAvailable(bool available) override;
    void setDirty(bool dirty) override;
    bool scanSection(QmlObjectListModel* visualItems, int scanIndex) override;
    void appendSectionItems(QList<MissionItem*>& items, QObject* missionItemParent, int& seqNum) override;
    int itemCount() const override { return _specifyFlightSpeed ? 1 : 0; }

signals:
    void specifyFlightSpeedChanged(bool specifyFlightSpeed);
    void specifiedFlightSpeedChanged(double flightSpeed);

private slots:
    void _updateSpecifiedFlightSpeed();
    void _flightSpeedChanged();

private:
    bool _vehicleTakesSpeed() const;

    bool _available = false;
    bool _dirty = false;
    bool _specifyFlightSpeed = false;
    FactMetaData* _flightSpeedMetaData = nullptr; // child: this section's default
    Fact _flightSpeedFact;
};
