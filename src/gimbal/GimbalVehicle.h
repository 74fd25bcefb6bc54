#pragma once

// What the gimbal controller needs of its vehicle and of the ground station around it: the ground
// station's own system id (to see whether it holds control of a gimbal), whether the vehicle's
// parameters are ready, the messages of the vehicle's system, commands through the vehicle's
// command queue, the vehicle's heading, a place to publish a gimbal's facts as a fact group of the
// vehicle, and the gimbal settings. GimbalVehicleAdapter (kvx_vehicle) provides it for a Vehicle;
// tests may give their own. The controller owns its one.
//
// Threading: GUI thread only.

#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <functional>

class FactGroup;
class GimbalControllerSettings;

class GimbalVehicle : public QObject
{
    Q_OBJECT

public:
    // How a command ended: the MAV_RESULT and a failure code (0 answered, 1 no answer after the
    // tries, 2 refused because the same command to that component is still waiting, 3 cancelled).
    using CommandHandler = std::function<void(int result, int failureCode)>;
    static constexpr int failureDuplicate = 2;

    using QObject::QObject;

    // The ground station's MAVLink system id.
    virtual int gcsSystemId() const = 0;
    // True once the vehicle's full parameter set has been received.
    virtual bool parametersReady() const = 0;
    // COMMAND_LONG through the vehicle's command queue; with showError a failure is shown to the
    // operator. With a handler the outcome goes to it (once, only while context lives), which may
    // happen before this returns.
    virtual void sendCommand(int componentId, int command, bool showError, const std::array<float, 7>& params,
        QObject* context = nullptr, const CommandHandler& handler = {})
        = 0;
    // The vehicle's heading fact, degrees.
    virtual double heading() const = 0;
    // Adds the group to the vehicle's own fact groups under the name; the caller keeps ownership
    // and the vehicle forgets the group when it is destroyed.
    virtual void publishFactGroup(FactGroup* group, const QString& name) = 0;
    // The gimbal settings group; may be null (the settings' defaults then hold).
    virtual GimbalControllerSettings* settings() const = 0;

signals:
    // Every message of the vehicle's system, after the vehicle's own handling.
    void messageReceived(const mavlink_message_t& message);
};
