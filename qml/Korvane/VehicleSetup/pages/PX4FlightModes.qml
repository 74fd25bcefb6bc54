import QtQuick

// The PX4 flight-mode page: the six slots of the mode switch (PX4SimpleFlightModes).
PX4SimpleFlightModes {
}
