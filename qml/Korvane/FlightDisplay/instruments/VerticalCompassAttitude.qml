import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.FlightDisplay
import Korvane.ScreenTools

// The instrument panel's default face: the attitude indicator above the compass.
InstrumentPanelBase {
    id: root

    implicitWidth: _column.implicitWidth + _margin * 2
    implicitHeight: _column.implicitHeight + _margin * 2

    ColumnLayout {
        id: _column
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
