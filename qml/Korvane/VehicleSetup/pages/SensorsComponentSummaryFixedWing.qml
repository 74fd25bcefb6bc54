import QtQuick

// The sensors' summary tile of a fixed-wing-like vehicle, with its airspeed sensor.
SensorsSummaryGrid {
    showAirspeed: true
}
