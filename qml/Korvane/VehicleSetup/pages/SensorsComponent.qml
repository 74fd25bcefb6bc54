import QtQuick

// The PX4 sensors page: the calibrations of SensorsSetup.
SensorsSetup {
}
