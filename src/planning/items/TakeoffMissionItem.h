#pragma once

// The simple item of a takeoff command, tied to the launch position the mission settings item
// holds. A vehicle that climbs straight up takes off where it is launched (moving one moves the
// other); a fixed-wing or VTOL vehicle climbs out to a takeoff point of its own, placed north of the
// launch point when the operator first clicks it. A new takeoff starts in wizard mode while it waits
// for that click.
//
// Threading: GUI thread only.

#include "SimpleMissionItem.h"

class MissionSettingsItem;

class TakeoffMissionItem : public SimpleMissionItem
{
    Q_OBJECT
    Q_PROPERTY(
        QGeoCoordinate launchCoordinate READ launchCoordinate WRITE setLaunchCoordinate NOTIFY launchCoordinateChanged)
    Q_PROPERTY(bool launchTakeoffAtSameLocation READ launchTakeoffAtSameLocation WRITE setLaunchTakeoffAtSameLocation
            NOTIFY launchTakeoffAtSameLocationChanged)

public:
    // A vehicle's item (forLoad false; the mission controller ends wizard mode).
    TakeoffMissionItem(const MissionItem& missionItem, PlanItemContext* masterController, bool flyView,
        MissionSettingsItem* settingsItem, bool forLoad);
    // A new item, or one a load() fills (forLoad true).
    TakeoffMissionItem(
        PlanItemContext* masterController, bool flyView, MissionSettingsItem* settingsItem, bool forLoad);
    // A new takeoff of the given command.
    TakeoffMissionItem(int takeoffCommand, PlanItemContext* masterController, bool flyView,
        MissionSettingsItem* settingsItem, bool forLoad);
    ~TakeoffMissionItem() override;

    static bool isTakeoffCommand(int command);

    QGeoCoordinate launchCoordinate() const;
    bool launchTakeoffAtSameLocation() const { return _launchTakeoffAtSameLocation; }
    void setLaunchCoordinate(const QGeoCoordinate& launchCoordinate);
    void setLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation);

    bool isTakeoffItem() const override { return true; }
    double specifiedFlightSpeed() const override;
    double specifiedGimbalYaw() const override;
    double specifiedGimbalPitch() const override;
    void setCoordinate(const QGeoCoordinate& coordinate) override;
    QString mapVisualQML() const override { return QStringLiteral("TakeoffItemMapVisual.qml"); }
    bool load(const QJsonObject& json, int sequenceNumber, QString& errorString) override;
    bool load(QTextStream& loadStream) override;

signals:
    void launchCoordinateChanged(const QGeoCoordinate& launchCoordinate);
    void launchTakeoffAtSameLocationChanged(bool launchTakeoffAtSameLocation);

private:
    void _initTakeoffItem(bool forLoad);
    void _deriveLaunchTakeoffAtSameLocation();
    double _climbOutDistance();
    // The takeoff position from the launch position: the same, or the climb-out to the north.
    void _placeFromLaunch(const QGeoCoordinate& launch);
    // Wizard mode ends once placed, but for a fixed-wing climb-out the operator confirms.
    void _endWizardUnlessClimbOutNeeded();

    MissionSettingsItem* const _settingsItem;
    bool _launchTakeoffAtSameLocation = true;
};
