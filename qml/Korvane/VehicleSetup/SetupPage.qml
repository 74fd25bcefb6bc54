import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools

// The frame of a component's setup page: its title ("<name> Config"), its description, and the page at
// the component's setupSource below, which gets the component as its vehicleComponent. The page is
// disabled while the vehicle is armed or flying unless the component allows setup then (a rover counts
// as never flying).
Item {
    id: root

    property var vehicleComponent
    readonly property var vehicle: Korvane.multiVehicleManager.activeVehicle

    readonly property bool _armed: vehicle ? vehicle.armed : false
    readonly property bool _flying: vehicle ? vehicle.flying && !vehicle.rover : false
    readonly property bool _disabledArmed: _armed && !vehicleComponent.allowSetupWhileArmed
    readonly property bool _disabledFlying: _flying && !vehicleComponent.allowSetupWhileFlying
    readonly property bool pageEnabled: !_disabledArmed && !_disabledFlying
    readonly property alias page: _page.item

    KVXPalette {
        id: _palette
    }

    ColumnLayout {
        id: _header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: ScreenTools.defaultFontPixelWidth * 2
        spacing: ScreenTools.defaultFontPixelHeight / 3

        RowLayout {
            Layout.fillWidth: true

            KVXLabel {
                objectName: "setupPageTitle"
                Layout.fillWidth: true
                font.pointSize: ScreenTools.largeFontPointSize
                elide: Text.ElideRight
                text: qsTr("%1 Config").arg(root.vehicleComponent.name)
                      + (root.pageEnabled ? "" : qsTr(" (Disabled while the vehicle is %1)")
                                                 .arg(root._disabledArmed ? qsTr("armed") : qsTr("flying")))
            }

            // Offered to pages that ask for it with showAdvancedOption; they read it as advanced.
            KVXCheckBox {
                objectName: "setupPageAdvanced"
                visible: _page.item !== null && _page.item.showAdvancedOption === true
                text: qsTr("Advanced")
                onClicked: _page.item.advanced = checked
            }
        }

        KVXLabel {
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.WordWrap
            text: root.vehicleComponent.description
        }
    }

    Loader {
        id: _page
        anchors.top: _header.bottom
        anchors.topMargin: ScreenTools.defaultFontPixelHeight
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: ScreenTools.defaultFontPixelWidth * 2
        anchors.rightMargin: ScreenTools.defaultFontPixelWidth * 2
        enabled: root.pageEnabled
        Component.onCompleted: setSource(root.vehicleComponent.setupSource, { vehicleComponent: root.vehicleComponent })
    }
}
