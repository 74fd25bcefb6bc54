import QtQuick

import Korvane.Controls

// Shown for setup the vehicle's type does not offer.
KVXLabel {
    property var vehicleComponent

    objectName: "apmNotSupported"
    wrapMode: Text.WordWrap
    text: qsTr("This feature is not supported by this vehicle type.")
}
