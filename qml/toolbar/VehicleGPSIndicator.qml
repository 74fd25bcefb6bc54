import QtQuick

import Korvane.Controls

// The vehicle's GPS on the bar; the drop-down holds its fix and HDOP, and the ground station's RTK
// base with its settings.
GPSIndicator {
    objectName: "gpsIndicator"
}
