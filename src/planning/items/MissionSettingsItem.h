#pragma once

// The first item of every plan: the planned home (launch) position, from which relative altitudes
// are reckoned, with the camera and speed settings in force from the start of the mission. Sent as
// a home waypoint followed by its sections' items; a saved mission holds only the section items.
// Its altitude is the terrain height under it whenever that is known.
//
// Threading: GUI thread only.

#include "CameraSection.h"
#include "ComplexMissionItem.h"
#include "Fact.h"
#include "SpeedSection.h"

class MissionSettingsItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(Fact* plannedHomePositionAltitude READ plannedHomePositionAltitude CONSTANT)
    Q_PROPERTY(QObject* cameraSection READ cameraSectionObject CONSTANT)
    Q_PROPERTY(QObject* speedSection READ speedSectionObject CONSTANT)

public:
    MissionSettingsItem(PlanItemContext* masterController, bool flyView);
    ~MissionSettingsItem() override;

    Fact* plannedHomePositionAltitude() { return &_plannedHomePositionAltitudeFact; }
    CameraSection* cameraSection() { return &_cameraSection; }
    SpeedSection* speedSection() { return &_speedSection; }
    QObject* cameraSectionObject() { return &_cameraSection; }
    QObject* speedSectionObject() { return &_speedSection; }

    // Folds the camera and speed items at the start of a loaded mission into the sections.
    bool scanForMissionSettings(QmlObjectListModel* visualItems, int scanIndex);
    // From a loaded file, and from the vehicle's mission.
    void setInitialHomePosition(const QGeoCoordinate& coordinate);
    void setInitialHomePositionFromVehicle(const QGeoCoordinate& coordinate);

    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QGeoCoordinate coordinate() const override { return _plannedHomePositionCoordinate; }
    QGeoCoordinate exitCoordinate() const override { return _plannedHomePositionCoordinate; }
    double amslEntryAlt() const override { return _plannedHomePositionCoordinate.altitude(); }
    double amslExitAlt() const override { return amslEntryAlt(); }
    int sequenceNumber() const override { return _sequenceNumber; }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    bool exitCoordinateSameAsEntry() const override { return true; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate& coordinate) override;
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    void save(QJsonArray& missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("SimpleItemMapVisual.qml"); }
    void appendMissionItems(QList<MissionItem*>& items, QObject* missionItemParent) override;
    void applyNewAltitude(double newAltitude) override { Q_UNUSED(newAltitude) }
    double additionalTimeDelay() const override { return 0; }

    QString patternName() const override { return QString(); }
    bool terrainCollision() const override { return false; }
    double minAMSLAltitude() const override { return amslEntryAlt(); }
    double maxAMSLAltitude() const override { return amslEntryAlt(); }
    double complexDistance() const override { return 0; }
    // The mission controller restores this item itself.
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override;
    bool isSingleItem() const override { return true; }
    double greatestDistanceTo(const QGeoCoordinate& other) const override;

private slots:
    void _setDirtyAndUpdateLastSequenceNumber();
    void _setDirty();
    void _sectionDirtyChanged(bool dirty);
    void _updateAltitudeInCoordinate(const QVariant& value);
    void _setHomeAltFromTerrain(double terrainAltitude);
    void _setCoordinateWorker(const QGeoCoordinate& coordinate);
    void _updateHomePosition(const QGeoCoordinate& homePosition);

private:
    Vehicle* const _managerVehicle;
    QGeoCoordinate _plannedHomePositionCoordinate;
    Fact _plannedHomePositionAltitudeFact;
    int _sequenceNumber = 0;
    CameraSection _cameraSection;
    SpeedSection _speedSection;
};
