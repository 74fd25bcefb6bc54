import QtQuick
import QtQuick.Layouts

import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The optical-flow camera's latest still from the vehicle (the image transmission protocol), for
// aiming and focusing the sensor. The picture follows each new image the vehicle completes.
Item {
    id: root

    property var vehicle: null

    readonly property int _imageIndex: vehicle ? vehicle.flowImageIndex : 0

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ScreenTools.defaultFontPixelWidth
        spacing: ScreenTools.defaultFontPixelHeight / 2

        KVXLabel {
            text: qsTr("Optical Flow Camera")
            font.pointSize: ScreenTools.mediumFontPointSize
            font.bold: true
        }
        KVXLabel {
            Layout.fillWidth: true
            text: qsTr("The latest image the vehicle's optical flow sensor sent. Use it to check the sensor's focus and view.")
            wrapMode: Text.WordWrap
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "black"
            border.color: _palette.groupBorder

            Image {
                objectName: "opticalFlowImage"
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                // A new index is a new URL, so each image is fetched from the provider afresh.
                cache: false
                smooth: false
                source: root.vehicle && root._imageIndex > 0
                        ? "image://KVXImages/" + root.vehicle.id + "/" + root._imageIndex : ""
            }
        }
    }
}
