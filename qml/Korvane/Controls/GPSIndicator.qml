import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The face shared by the vehicle's GPS indicator and the RTK base indicator: "RTK" turned on its
// side while the ground station's base receiver is connected, the GPS icon (dimmed while the active
// vehicle reports no satellite count), and the vehicle's satellite count over its HDOP while it
// reports an HDOP. A click opens the GPS page in the indicator's drop-down.
Item {
    id: root

    readonly property var vehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property var _gps: FactValueText.subGroup(vehicle, "gps")
    readonly property var _rtk: Korvane.gpsRtk
    readonly property bool rtkConnected: FactValueText.number(_rtk, "connected") > 0
    readonly property real satelliteCount: FactValueText.number(_gps, "count")
    readonly property real hdop: FactValueText.number(_gps, "hdop")
    readonly property bool showValues: vehicle !== null && !isNaN(hdop)
    // The satellite count as shown (empty without one), for readers of the face.
    readonly property string text: FactValueText.text(_gps, "count", false)
    property alias popup: _popup

    signal clicked()
    onClicked: _popup.show()

    implicitWidth: _row.implicitWidth
    implicitHeight: ScreenTools.toolbarHeight
    Layout.fillHeight: true

    KVXPalette {
        id: _palette
    }

    RowLayout {
        id: _row
        anchors.verticalCenter: parent.verticalCenter
        spacing: ScreenTools.defaultFontPixelWidth / 2

        // Turned text takes the space of its height across the bar.
        Item {
            objectName: "rtkMark"
            visible: root.rtkConnected
            Layout.preferredWidth: _rtkLabel.implicitHeight
            Layout.preferredHeight: _rtkLabel.implicitWidth

            KVXLabel {
                id: _rtkLabel
                anchors.centerIn: parent
                rotation: 90
                text: qsTr("RTK")
                font.pointSize: ScreenTools.smallFontPointSize
                font.bold: true
                color: FactValueText.number(root._rtk, "valid") > 0 ? _palette.colorGreen : _palette.text
            }
        }

        Item {
            objectName: "gpsIcon"
            Layout.preferredHeight: ScreenTools.defaultFontPixelHeight * 1.6
            Layout.preferredWidth: Layout.preferredHeight
            opacity: root.satelliteCount >= 0 ? 1 : 0.5

            Image {
                id: _icon
                anchors.fill: parent
                visible: !_tint.visible
                source: "qrc:/qmlimages/Gps.svg"
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
            }
            ColorOverlay {
                id: _tint
                anchors.fill: parent
                visible: GraphicsInfo.api !== GraphicsInfo.Software
                source: _icon
                color: _palette.text
            }
        }

        ColumnLayout {
            visible: root.showValues
            spacing: 0

            KVXLabel {
                objectName: "gpsSatellites"
                Layout.alignment: Qt.AlignHCenter
                text: root.text
                font.pointSize: ScreenTools.smallFontPointSize
            }
            KVXLabel {
                objectName: "gpsHdop"
                Layout.alignment: Qt.AlignHCenter
                text: isNaN(root.hdop) ? "" : root.hdop.toFixed(1)
                font.pointSize: ScreenTools.smallFontPointSize
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    ToolIndicatorPopup {
        id: _popup
        indicator: root

        GPSIndicatorPage {
            vehicle: root.vehicle
        }
    }
}
