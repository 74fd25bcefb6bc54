#pragma once

// One gimbal device behind a gimbal manager, as the ground station sees it: its attitude (roll and
// pitch, yaw relative to the vehicle and to north), which manager and device it is, the rates the
// ground station commands, and the yaw-lock, retract and control state the manager reports. Its
// facts are published as a fact group of the vehicle once the gimbal is complete. What discovery
// has received and how many requests are left is the controller's bookkeeping, kept here per
// gimbal.
//
// Threading: GUI thread only. Owned by its GimbalController; QML never takes ownership.

#include "FactGroup.h"

#include <cstdint>

class Fact;

Q_MOC_INCLUDE("Fact.h")

class Gimbal : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* absoluteRoll READ absoluteRoll CONSTANT)
    Q_PROPERTY(Fact* absolutePitch READ absolutePitch CONSTANT)
    Q_PROPERTY(Fact* bodyYaw READ bodyYaw CONSTANT)
    Q_PROPERTY(Fact* absoluteYaw READ absoluteYaw CONSTANT)
    Q_PROPERTY(Fact* deviceId READ deviceId CONSTANT)
    Q_PROPERTY(Fact* managerCompid READ managerCompid CONSTANT)
    Q_PROPERTY(float pitchRate READ pitchRate NOTIFY pitchRateChanged)
    Q_PROPERTY(float yawRate READ yawRate NOTIFY yawRateChanged)
    Q_PROPERTY(bool yawLock READ yawLock NOTIFY yawLockChanged)
    Q_PROPERTY(bool retracted READ retracted NOTIFY retractedChanged)
    Q_PROPERTY(bool gimbalHaveControl READ gimbalHaveControl NOTIFY gimbalHaveControlChanged)
    Q_PROPERTY(bool gimbalOthersHaveControl READ gimbalOthersHaveControl NOTIFY gimbalOthersHaveControlChanged)

public:
    // Requests of each kind discovery may send for one gimbal.
    static constexpr unsigned informationRequests = 3;
    static constexpr unsigned statusRequests = 6;
    static constexpr unsigned attitudeRequests = 3;

    explicit Gimbal(QObject* parent = nullptr);

    Fact* absoluteRoll() const { return _absoluteRollFact; }
    Fact* absolutePitch() const { return _absolutePitchFact; }
    Fact* bodyYaw() const { return _bodyYawFact; }
    Fact* absoluteYaw() const { return _absoluteYawFact; }
    Fact* deviceId() const { return _deviceIdFact; }
    Fact* managerCompid() const { return _managerCompidFact; }

    float pitchRate() const { return _pitchRate; }
    float yawRate() const { return _yawRate; }
    void setPitchRate(float rate);
    void setYawRate(float rate);

    bool yawLock() const { return _yawLock; }
    bool retracted() const { return _retracted; }
    // Both signal on every call: the device reports them with every attitude.
    void setYawLock(bool yawLock);
    void setRetracted(bool retracted);

    bool gimbalHaveControl() const { return _haveControl; }
    bool gimbalOthersHaveControl() const { return _othersHaveControl; }
    // Each signals only when it changes.
    void setGimbalHaveControl(bool haveControl);
    void setGimbalOthersHaveControl(bool othersHaveControl);

    // Discovery's bookkeeping (GimbalController).
    bool informationReceived = false;
    bool statusReceived = false;
    bool attitudeReceived = false;
    bool complete = false;
    unsigned informationRequestsLeft = informationRequests;
    unsigned statusRequestsLeft = statusRequests;
    unsigned attitudeRequestsLeft = attitudeRequests;

signals:
    void pitchRateChanged();
    void yawRateChanged();
    void yawLockChanged();
    void retractedChanged();
    void gimbalHaveControlChanged();
    void gimbalOthersHaveControlChanged();

private:
    Fact* _absoluteRollFact = nullptr; // child, as every fact below
    Fact* _absolutePitchFact = nullptr;
    Fact* _bodyYawFact = nullptr;
    Fact* _absoluteYawFact = nullptr;
    Fact* _deviceIdFact = nullptr;
    Fact* _managerCompidFact = nullptr;

    float _pitchRate = 0;
    float _yawRate = 0;
    bool _yawLock = false;
    bool _retracted = false;
    bool _haveControl = false;
    bool _othersHaveControl = false;
};
