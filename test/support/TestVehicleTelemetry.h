#pragma once

// The test vehicle's telemetry as a flight controller streams it once connected: attitude, global
// position, GPS, battery and the HUD values, each at its own rate through the vehicle's streams (so
// MAV_CMD_SET_MESSAGE_INTERVAL changes them as it would on a real vehicle). Views shot with it show
// filled values; a test changes the state while the streams run.
//
//   TestVehicleTelemetry telemetry(testVehicle);        // a vehicle on the ground near Zurich
//   telemetry.state().headingDegrees = 30;
//   telemetry.state().satellites = 5;                   // sent from the next GPS_RAW_INT on
//
// The streams keep a share of the state, so this object may go before the vehicle.
// Threading: GUI thread only.

#include <cstdint>
#include <memory>

class TestVehicle;

class TestVehicleTelemetry
{
public:
    struct State {
        double latitude = 47.3977;
        double longitude = 8.5456;
        float groundAltitude = 400; // above mean sea level, m
        float relativeAltitude = 0; // above home, m
        float rollDegrees = 0;
        float pitchDegrees = 0;
        float headingDegrees = 0;
        float groundSpeed = 0; // m/s
        float climbRate = 0; // m/s
        uint8_t fixType = 3; // GPS_FIX_TYPE_3D_FIX
        uint8_t satellites = 14;
        uint16_t hdopCentimetres = 80;
        float voltage = 15.6f; // V, the pack
        float current = 1.2f; // A
        int32_t consumedMah = 320;
        int8_t remainingPercent = 76;
    };

    // Starts the streams: attitude at 10 Hz, position and HUD at 4 Hz, GPS and battery at 2 Hz.
    TestVehicleTelemetry(TestVehicle& vehicle, const State& initial);
    explicit TestVehicleTelemetry(TestVehicle& vehicle);

    State& state() { return *_state; }

private:
    std::shared_ptr<State> _state;
};
