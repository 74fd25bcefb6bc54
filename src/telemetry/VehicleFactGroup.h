#pragma once

// The top-level telemetry group of one vehicle, the base of every Vehicle: attitude, speeds,
// altitudes, distances, flight time and the hobbs meter, with the vehicle's telemetry sub-groups
// ("gps" … "terrain") and its battery groups ("battery0", …) below it.
//
// handleMessage decodes attitude, VFR HUD, navigation controller output, altitude, IMU temperature
// and range finder; the Vehicle writes the position- and event-derived facts itself. Facts signal
// their changes on the group's 100 ms tick (live while PID tuning).
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;
class QmlObjectListModel;
class TerrainFactGroup;
class VehicleClockFactGroup;
class VehicleDistanceSensorFactGroup;
class VehicleEFIFactGroup;
class VehicleEscStatusFactGroup;
class VehicleEstimatorStatusFactGroup;
class VehicleGeneratorFactGroup;
class VehicleGPS2FactGroup;
class VehicleGPSFactGroup;
class VehicleHygrometerFactGroup;
class VehicleLocalPositionFactGroup;
class VehicleLocalPositionSetpointFactGroup;
class VehicleRPMFactGroup;
class VehicleSetpointFactGroup;
class VehicleTemperatureFactGroup;
class VehicleVibrationFactGroup;
class VehicleWindFactGroup;

Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class VehicleFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* roll READ roll CONSTANT)
    Q_PROPERTY(Fact* pitch READ pitch CONSTANT)
    Q_PROPERTY(Fact* heading READ heading CONSTANT)
    Q_PROPERTY(Fact* rollRate READ rollRate CONSTANT)
    Q_PROPERTY(Fact* pitchRate READ pitchRate CONSTANT)
    Q_PROPERTY(Fact* yawRate READ yawRate CONSTANT)
    Q_PROPERTY(Fact* groundSpeed READ groundSpeed CONSTANT)
    Q_PROPERTY(Fact* airSpeed READ airSpeed CONSTANT)
    Q_PROPERTY(Fact* airSpeedSetpoint READ airSpeedSetpoint CONSTANT)
    Q_PROPERTY(Fact* climbRate READ climbRate CONSTANT)
    Q_PROPERTY(Fact* altitudeRelative READ altitudeRelative CONSTANT)
    Q_PROPERTY(Fact* altitudeAMSL READ altitudeAMSL CONSTANT)
    Q_PROPERTY(Fact* altitudeAboveTerr READ altitudeAboveTerr CONSTANT)
    Q_PROPERTY(Fact* altitudeTuning READ altitudeTuning CONSTANT)
    Q_PROPERTY(Fact* altitudeTuningSetpoint READ altitudeTuningSetpoint CONSTANT)
    Q_PROPERTY(Fact* xTrackError READ xTrackError CONSTANT)
    Q_PROPERTY(Fact* rangeFinderDist READ rangeFinderDist CONSTANT)
    Q_PROPERTY(Fact* flightDistance READ flightDistance CONSTANT)
    Q_PROPERTY(Fact* distanceToHome READ distanceToHome CONSTANT)
    Q_PROPERTY(Fact* timeToHome READ timeToHome CONSTANT)
    Q_PROPERTY(Fact* missionItemIndex READ missionItemIndex CONSTANT)
    Q_PROPERTY(Fact* headingToNextWP READ headingToNextWP CONSTANT)
    Q_PROPERTY(Fact* distanceToNextWP READ distanceToNextWP CONSTANT)
    Q_PROPERTY(Fact* headingToHome READ headingToHome CONSTANT)
    Q_PROPERTY(Fact* distanceToGCS READ distanceToGCS CONSTANT)
    Q_PROPERTY(Fact* hobbs READ hobbs CONSTANT)
    Q_PROPERTY(Fact* throttlePct READ throttlePct CONSTANT)
    Q_PROPERTY(Fact* imuTemp READ imuTemp CONSTANT)

    // The sub-groups, as the vehicle shows them to QML ("rpm" is reached by name only).
    Q_PROPERTY(FactGroup* gps READ gpsFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* gps2 READ gps2FactGroup CONSTANT)
    Q_PROPERTY(FactGroup* wind READ windFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* vibration READ vibrationFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* temperature READ temperatureFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* clock READ clockFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* setpoint READ setpointFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* distanceSensors READ distanceSensorFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* localPosition READ localPositionFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* localPositionSetpoint READ localPositionSetpointFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* escStatus READ escStatusFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* estimatorStatus READ estimatorStatusFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* hygrometer READ hygrometerFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* generator READ generatorFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* efi READ efiFactGroup CONSTANT)
    Q_PROPERTY(FactGroup* terrain READ terrainFactGroup CONSTANT)
    Q_PROPERTY(QmlObjectListModel* batteries READ batteries CONSTANT)

public:
    explicit VehicleFactGroup(QObject* parent = nullptr);

    Fact* roll() const { return _rollFact; }
    Fact* pitch() const { return _pitchFact; }
    Fact* heading() const { return _headingFact; }
    Fact* rollRate() const { return _rollRateFact; }
    Fact* pitchRate() const { return _pitchRateFact; }
    Fact* yawRate() const { return _yawRateFact; }
    Fact* groundSpeed() const { return _groundSpeedFact; }
    Fact* airSpeed() const { return _airSpeedFact; }
    Fact* airSpeedSetpoint() const { return _airSpeedSetpointFact; }
    Fact* climbRate() const { return _climbRateFact; }
    Fact* altitudeRelative() const { return _altitudeRelativeFact; }
    Fact* altitudeAMSL() const { return _altitudeAMSLFact; }
    Fact* altitudeAboveTerr() const { return _altitudeAboveTerrFact; }
    Fact* altitudeTuning() const { return _altitudeTuningFact; }
    Fact* altitudeTuningSetpoint() const { return _altitudeTuningSetpointFact; }
    Fact* xTrackError() const { return _xTrackErrorFact; }
    Fact* rangeFinderDist() const { return _rangeFinderDistFact; }
    Fact* flightDistance() const { return _flightDistanceFact; }
    Fact* flightTime() const { return _flightTimeFact; }
    Fact* distanceToHome() const { return _distanceToHomeFact; }
    Fact* timeToHome() const { return _timeToHomeFact; }
    Fact* missionItemIndex() const { return _missionItemIndexFact; }
    Fact* headingToNextWP() const { return _headingToNextWPFact; }
    Fact* distanceToNextWP() const { return _distanceToNextWPFact; }
    Fact* headingToHome() const { return _headingToHomeFact; }
    Fact* distanceToGCS() const { return _distanceToGCSFact; }
    Fact* hobbs() const { return _hobbsFact; }
    Fact* throttlePct() const { return _throttlePctFact; }
    Fact* imuTemp() const { return _imuTempFact; }

    FactGroup* gpsFactGroup() const;
    FactGroup* gps2FactGroup() const;
    FactGroup* windFactGroup() const;
    FactGroup* vibrationFactGroup() const;
    FactGroup* temperatureFactGroup() const;
    FactGroup* clockFactGroup() const;
    FactGroup* setpointFactGroup() const;
    FactGroup* distanceSensorFactGroup() const;
    FactGroup* localPositionFactGroup() const;
    FactGroup* localPositionSetpointFactGroup() const;
    FactGroup* escStatusFactGroup() const;
    FactGroup* estimatorStatusFactGroup() const;
    FactGroup* hygrometerFactGroup() const;
    FactGroup* generatorFactGroup() const;
    FactGroup* efiFactGroup() const;
    FactGroup* rpmFactGroup() const;
    FactGroup* terrainFactGroup() const;
    // The battery groups by ascending id (VehicleBatteryFactGroup keeps it).
    QmlObjectListModel* batteries() const { return _batteries; }

    // Set by the first ALTITUDE message, for good: the global position then no longer writes the altitudes.
    bool altitudeMessageSeen() const { return _altitudeMessageSeen; }
    // Set by the first accepted ATTITUDE_QUATERNION, for good: ATTITUDE is then ignored.
    bool attitudeQuaternionSeen() const { return _attitudeQuaternionSeen; }
    // The first VFR_HUD altitude (NaN before one), subtracted so the tuning altitude starts at 0.
    float altitudeTuningOffset() const { return _altitudeTuningOffset; }
    // Restarts the plotted tuning altitude from 0 (PID tuning of altitude and airspeed).
    void rezeroAltitudeTuning();

    // The flown distance of the flight, in metres.
    void addDistanceTravelled(double metres);

    void handleMessage(Vehicle* vehicle, const mavlink_message_t& message) override;

protected:
    // Whether an attitude message comes from the vehicle itself: its system and the component of
    // its first HEARTBEAT. The Vehicle answers; on its own the group takes no attitude.
    virtual bool _isVehicleAttitudeSource(uint8_t systemId, uint8_t componentId) const;

private:
    friend class VehicleBatteryFactGroup; // adds its groups under their names

    Fact* _addDouble(const QString& name);
    void _createSubGroups();
    void _handleAttitude(const mavlink_message_t& message);
    void _handleAttitudeQuaternion(const mavlink_message_t& message);
    void _handleNavControllerOutput(const mavlink_message_t& message);
    void _handleVfrHud(const mavlink_message_t& message);
    void _handleRawImu(const mavlink_message_t& message);
    void _handleAltitude(const mavlink_message_t& message);
    void _handleRangefinder(const mavlink_message_t& message);
    void _setAttitude(double roll, double pitch, double yaw);

    Fact* _rollFact = nullptr; // child, as every fact below
    Fact* _pitchFact = nullptr;
    Fact* _headingFact = nullptr;
    Fact* _rollRateFact = nullptr;
    Fact* _pitchRateFact = nullptr;
    Fact* _yawRateFact = nullptr;
    Fact* _groundSpeedFact = nullptr;
    Fact* _airSpeedFact = nullptr;
    Fact* _airSpeedSetpointFact = nullptr;
    Fact* _climbRateFact = nullptr;
    Fact* _altitudeRelativeFact = nullptr;
    Fact* _altitudeAMSLFact = nullptr;
    Fact* _altitudeAboveTerrFact = nullptr;
    Fact* _altitudeTuningFact = nullptr;
    Fact* _altitudeTuningSetpointFact = nullptr;
    Fact* _xTrackErrorFact = nullptr;
    Fact* _rangeFinderDistFact = nullptr;
    Fact* _flightDistanceFact = nullptr;
    Fact* _flightTimeFact = nullptr;
    Fact* _distanceToHomeFact = nullptr;
    Fact* _timeToHomeFact = nullptr;
    Fact* _missionItemIndexFact = nullptr;
    Fact* _headingToNextWPFact = nullptr;
    Fact* _distanceToNextWPFact = nullptr;
    Fact* _headingToHomeFact = nullptr;
    Fact* _distanceToGCSFact = nullptr;
    Fact* _hobbsFact = nullptr;
    Fact* _throttlePctFact = nullptr;
    Fact* _imuTempFact = nullptr;

    float _altitudeTuningOffset;
    bool _altitudeMessageSeen = false;
    bool _attitudeQuaternionSeen = false;

    VehicleGPSFactGroup* _gps = nullptr; // child, as every group below
    VehicleGPS2FactGroup* _gps2 = nullptr;
    VehicleWindFactGroup* _wind = nullptr;
    VehicleVibrationFactGroup* _vibration = nullptr;
    VehicleTemperatureFactGroup* _temperature = nullptr;
    VehicleClockFactGroup* _clock = nullptr;
    VehicleSetpointFactGroup* _setpoint = nullptr;
    VehicleDistanceSensorFactGroup* _distanceSensor = nullptr;
    VehicleLocalPositionFactGroup* _localPosition = nullptr;
    VehicleLocalPositionSetpointFactGroup* _localPositionSetpoint = nullptr;
    VehicleEscStatusFactGroup* _escStatus = nullptr;
    VehicleEstimatorStatusFactGroup* _estimatorStatus = nullptr;
    VehicleHygrometerFactGroup* _hygrometer = nullptr;
    VehicleGeneratorFactGroup* _generator = nullptr;
    VehicleEFIFactGroup* _efi = nullptr;
    VehicleRPMFactGroup* _rpm = nullptr;
    TerrainFactGroup* _terrain = nullptr;
    QmlObjectListModel* _batteries = nullptr; // child; the battery groups' parent
};
