import QtQuick

import Korvane
import Korvane.Controls
import Korvane.FlightDisplay
import Korvane.ScreenTools

// The attitude indicator inside the compass ring, with the heading below.
InstrumentPanelBase {
    id: root

    implicitWidth: _ring.width + _margin * 2
    implicitHeight: _ring.height + _heading.implicitHeight + _margin * 3

    CompassIndicator {
        id: _ring
        x: root._margin
        y: root._margin
        size: root.instrumentSize * 1.25
        heading: root.heading
        headingToHome: root.headingToHome
        headingToNextWP: root.headingToNextWP
        lockNoseUp: root.lockNoseUp
        showAdditional: root.showAdditional
        ringOnly: true

        AttitudeIndicator {
            anchors.centerIn: parent
            size: root.instrumentSize * 0.95
            roll: root.roll
            pitch: root.pitch
        }
    }

    KVXLabel {
        id: _heading
        objectName: "compassHeadingText"
        anchors.horizontalCenter: _ring.horizontalCenter
        anchors.top: _ring.bottom
        anchors.topMargin: root._margin / 2
        text: isNaN(root.heading) ? "--" : Math.round((root.heading % 360 + 360) % 360) + "°"
        color: "white"
        font.bold: true
    }
}
