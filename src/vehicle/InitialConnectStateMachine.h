#pragma once

// The bring-up of a newly detected vehicle, from its first heartbeat to readiness: the autopilot
// version (capabilities, firmware version, git hash), the MAVLink protocol version, the standard
// modes, the component information, the parameters, then the mission, geofence and rally point
// downloads, and finally the vehicle's initialConnectComplete. Steps the link cannot carry (no
// primary link, a high-latency or log-replay link) or the firmware does not support are skipped.
// While it runs it reports a progress between 0 and 1, weighted per step, which the vehicle shows as
// its load progress.
//
// The plan steps read the plans through the vehicle's plan managers (VehiclePlanTransfer) and move
// on at the first end of each read, failed or not; the standard modes step asks for the first
// AVAILABLE_MODES until the standard modes service exists.
//
// Threading: GUI thread only.

#include "StateMachine.h"
#include "Vehicle.h"

class InitialConnectStateMachine : public StateMachine
{
    Q_OBJECT

public:
    InitialConnectStateMachine(Vehicle* vehicle, QObject* parent = nullptr);

    static constexpr int stateCountValue = 9;
    // Progress weight of each state, in state order.
    static const int stepWeights[stateCountValue];
    static constexpr int totalWeight = 18;

    // Whether new live vehicles start their bring-up (on unless switched off). Tests of other parts
    // switch it off so that the bring-up's requests do not mix with the traffic they check.
    static bool autoStart();
    static void setAutoStart(bool autoStart);

    // The progress for a sub-progress of the current state (0..1).
    float progressFor(float subProgress) const;

public slots:
    void nextState() override;

signals:
    void progressUpdate(float progress);

protected:
    int stateCount() const override { return stateCountValue; }
    const StateFn* stateTable() const override;

private slots:
    void gotProgressUpdate(float progressValue);
    void standardModesRequestCompleted();

private:
    enum LinkState { LinkUsable, NoLink, LimitedLink };

    static void stepAutopilotVersion(StateMachine* stateMachine);
    static void stepProtocolVersion(StateMachine* stateMachine);
    static void stepStandardModes(StateMachine* stateMachine);
    static void stepComponentInformation(StateMachine* stateMachine);
    static void stepParameters(StateMachine* stateMachine);
    static void stepMission(StateMachine* stateMachine);
    static void stepGeoFence(StateMachine* stateMachine);
    static void stepRallyPoints(StateMachine* stateMachine);
    static void stepSignalComplete(StateMachine* stateMachine);

    static void onAutopilotVersion(
        void* resultHandlerData, int commandResult, MessageRequestOutcome outcome, const mavlink_message_t& message);
    static void onProtocolVersion(
        void* resultHandlerData, int commandResult, MessageRequestOutcome outcome, const mavlink_message_t& message);

    static void onComponentInformationDone(void* requestAllCompleteFnData);

    LinkState _linkState() const;
    void _loadPlan(int planType);
    // The vehicle's first read of the plan type ended (or was skipped): on to the next step.
    void _firstPlanLoadComplete(int planType);

    Vehicle* _vehicle = nullptr; // the owner
    QMetaObject::Connection _progressConnection;
    QMetaObject::Connection _planLoadedConnection;
};
