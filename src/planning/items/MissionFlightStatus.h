#pragma once

// The running statistics of a mission, filled item by item by the mission controller and handed to
// every item in order (setMissionFlightStatus).

#include <limits>

struct MissionFlightStatus {
    double maxTelemetryDistance = 0; // m from the planned home position, greatest so far
    double totalDistance = 0; // m, horizontal
    double totalTime = 0; // s
    double hoverDistance = 0; // m in multirotor flight
    double hoverTime = 0; // s
    double cruiseDistance = 0; // m in fixed-wing flight
    double cruiseTime = 0; // s
    int mAhBattery = 0; // 0: unknown, which disables every battery figure
    double hoverAmps = 0; // A
    double cruiseAmps = 0; // A
    double ampMinutesAvailable = 0; // A·min of one battery
    double hoverAmpsTotal = 0; // A·min used so far
    double cruiseAmpsTotal = 0; // A·min used so far
    int batteryChangePoint = -1; // sequence number after which a second battery is needed; -1 none
    int batteriesRequired = -1; // -1 unknown
    double vehicleYaw = std::numeric_limits<double>::quiet_NaN(); // degrees, NaN none
    double gimbalYaw = std::numeric_limits<double>::quiet_NaN(); // degrees, NaN none
    double gimbalPitch = std::numeric_limits<double>::quiet_NaN(); // degrees, NaN none
    int vtolMode = 0; // VehicleClass_t: 1 fixed wing (cruise), 2 multirotor (hover)
    double cruiseSpeed = 0; // m/s
    double hoverSpeed = 0; // m/s
    double vehicleSpeed = 0; // m/s, the speed last set by an item
};
