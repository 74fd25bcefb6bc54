import QtQuick
import QtQuick.Layouts

import Korvane.Controls

// The summary tile of the view test's scripted components: the parameter its state follows.
ColumnLayout {
    property var vehicleComponent

    KVXLabel {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: vehicleComponent ? vehicleComponent.description : ""
    }
    KVXLabel { text: vehicleComponent && vehicleComponent.setupComplete ? qsTr("Set up") : qsTr("Not set up") }
}
