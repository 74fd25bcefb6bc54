import QtQuick
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The ground station's RTK base receiver, shown only while one is connected: survey-in state on
// the bar, its accuracy and duration in the drop-down.
IndicatorButton {
    id: root

    readonly property var _rtk: Korvane.gpsRtk

    objectName: "rtkGpsIndicator"
    // Read by the tool bar, which leaves the indicator out while it is false.
    readonly property bool showIndicator: FactValueText.number(_rtk, "connected") > 0
    visible: showIndicator
    iconSource: "qrc:/InstrumentValueIcons/satellite.svg"
    text: qsTr("RTK")
    textColor: FactValueText.number(_rtk, "valid") > 0 ? _palette.colorGreen : _palette.text
    onClicked: _popup.show()

    KVXPalette {
        id: _palette
    }

    ToolIndicatorPopup {
        id: _popup
        indicator: root
        title: FactValueText.number(root._rtk, "active") > 0 ? qsTr("Survey-in Active") : qsTr("RTK Streaming")

        IndicatorValueGrid {
            rows: [
                { label: qsTr("Satellites"), value: FactValueText.text(root._rtk, "numSatellites", false) },
                { label: qsTr("Duration"), value: FactValueText.text(root._rtk, "currentDuration", true) },
                { label: qsTr("Accuracy"), value: FactValueText.text(root._rtk, "currentAccuracy", true) },
            ]
        }
    }
}
