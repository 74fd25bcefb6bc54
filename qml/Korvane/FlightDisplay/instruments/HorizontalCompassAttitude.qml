import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FlightDisplay
import Korvane.ScreenTools

// The attitude indicator beside the compass.
InstrumentPanelBase {
    id: root

    implicitWidth: _row.implicitWidth + _margin * 2
    implicitHeight: _row.implicitHeight + _margin * 2

    RowLayout {
        id: _row
        anchors.centerIn: parent
        spacing: root._margin

        AttitudeIndicator {
            size: root.instrumentSize
            roll: root.roll
            pitch: root.pitch
        }

        CompassIndicator {
            size: root.instrumentSize
            heading: root.heading
            headingToHome: root.headingToHome
            headingToNextWP: root.headingToNextWP
            lockNoseUp: root.lockNoseUp
            showAdditional: root.showAdditional
        }
    }
}
