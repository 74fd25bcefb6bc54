import QtQuick

import Korvane.Controls as Common

// The submarine's flight mode: the common indicator.
Common.FlightModeIndicator {
}
