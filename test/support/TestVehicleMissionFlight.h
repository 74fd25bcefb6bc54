#pragma once

// The test vehicle flying the mission it holds, as a flight controller in mission mode does. Once it
// is armed and told to fly (MAV_CMD_MISSION_START, which also puts it into its mission mode, or the
// mission mode set while armed) it goes along the items from the first one: each step moves it a
// share of the way to the item's position and sends GLOBAL_POSITION_INT and MISSION_CURRENT; on
// arriving it sends MISSION_ITEM_REACHED and goes on with the next item. Items without a position
// of their own (speed, camera, a take-off at (0, 0)) are reached at once. After a landing it is
// disarmed on the ground; after the last item it stays where it is and reports the mission done.
// Leaving the mission mode or disarming stops it where it is.
//
//   TestVehicleMissionFlight flight(testVehicle);
//   flight.setMissionMode(0x04040000);     // PX4 AUTO.MISSION; ArduPilot Copter 3, Plane 10
//   flight.setStepInterval(20);            // ms between positions (the test's pace, no wall clock)
//   flight.setStepsPerItem(3);             // steps from one position to the next
//   flight.itemsReached()                  // the sequence numbers reached, in order
//
// ArduPilot missions keep home at index 0 (the mission responder's ArduPilot personality): the
// flight then starts at item 1. The vehicle starts at start(), 0 m above home, until it flies.
// Threading: GUI thread only; one per test vehicle.

#include "mavlink_types.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

class TestVehicle;

class TestVehicleMissionFlight : public QObject
{
    Q_OBJECT

public:
    explicit TestVehicleMissionFlight(TestVehicle& vehicle, QObject* parent = nullptr);

    void setMissionMode(uint32_t customMode) { _missionMode = customMode; }
    void setStepInterval(int msecs) { _timer.setInterval(msecs); }
    void setStepsPerItem(int steps) { _stepsPerItem = steps < 1 ? 1 : steps; }
    // The position before the flight, on the ground; home is 400 m above mean sea level here.
    void setStart(const QGeoCoordinate& start) { _position = start; }

    bool flying() const { return _flying; }
    bool finished() const { return _finished; }
    int currentItem() const { return _current; }
    QGeoCoordinate position() const { return _position; }
    double relativeAltitude() const { return _relativeAltitude; }
    const QList<int>& itemsReached() const { return _reached; }
    const QList<QGeoCoordinate>& positionsSent() const { return _positionsSent; }

signals:
    void itemReached(int sequenceNumber);
    void flightFinished();

private:
    void _messageReceived(const mavlink_message_t& message);
    void _step();
    bool _armed() const;
    bool _inMissionMode() const;
    void _begin();
    void _sendPosition();
    void _sendCurrent(uint8_t missionState);
    void _reach();

    TestVehicle& _vehicle;
    QTimer _timer;
    uint32_t _missionMode = 0x04040000;
    int _stepsPerItem = 3;
    bool _flying = false;
    bool _finished = false;
    bool _startRequested = false;
    int _current = -1;
    int _legSteps = 0; // steps done on the current leg
    QGeoCoordinate _legStart;
    double _legStartAltitude = 0;
    QGeoCoordinate _position { 47.3977, 8.5456 };
    double _relativeAltitude = 0;
    QList<int> _reached;
    QList<QGeoCoordinate> _positionsSent;
};
