import QtQuick

// The sensors' summary tile: which sensors are calibrated.
SensorsSummaryGrid {
}
