import QtQuick

import Korvane
import Korvane.Controls

// The ground station's RTK base receiver while no vehicle is active (the vehicle's GPS indicator
// shows it otherwise); the drop-down holds its status and its settings.
GPSIndicator {
    objectName: "rtkGpsIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: !Korvane.multiVehicleManager.activeVehicle && rtkConnected
    visible: showIndicator
    popup.objectName: "rtkGpsPopup"
}
