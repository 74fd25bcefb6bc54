import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controllers
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// "Edit Position": the operator types a map item's position in geographic, UTM or MGRS notation, or
// takes the active vehicle's. The owner reads the result from coordinate (or coordinateChanged).
Dialog {
    id: root

    property alias coordinate: _controller.coordinate
    property bool showSetPositionFromVehicle: true

    title: qsTr("Edit Position")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    anchors.centerIn: Overlay.overlay
    width: Math.min(ScreenTools.defaultFontPixelWidth * 50, Overlay.overlay ? Overlay.overlay.width * 0.9 : 500)
    closePolicy: Popup.CloseOnEscape
    onClosed: destroy()

    // Offered only while the vehicle knows where it is: before its first fix it has no position to give.
    readonly property var _activeVehicle: Korvane.multiVehicleManager.activeVehicle
    readonly property bool _vehicleEntry: showSetPositionFromVehicle && _activeVehicle !== null
                                          && _activeVehicle.coordinate.isValid
    readonly property real _fieldWidth: ScreenTools.defaultFontPixelWidth * 22

    KVXPalette {
        id: _palette
    }

    EditPositionDialogController {
        id: _controller
        Component.onCompleted: initValues()
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        // The dialog's frame shows through below the buttons.
        background: Item { }
        KVXButton {
            text: qsTr("Move")
            primary: true
            onClicked: {
                switch (_system.currentIndex) {
                case 0: _controller.setFromGeo(); break
                case 1: _controller.setFromUTM(); break
                case 2: _controller.setFromMGRS(); break
                default: _controller.setFromVehicle(); break
                }
                root.close()
            }
        }
        KVXButton {
            text: qsTr("Cancel")
            onClicked: root.close()
        }
    }

    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: ScreenTools.defaultFontPixelWidth
        rowSpacing: ScreenTools.defaultDialogControlSpacing

        KVXLabel { text: qsTr("Coordinate System") }
        KVXComboBox {
            id: _system
            Layout.fillWidth: true
            model: root._vehicleEntry
                   ? [ qsTr("Geographic"), qsTr("Universal Transverse Mercator"), qsTr("Military Grid Reference"),
                       qsTr("Vehicle Position") ]
                   : [ qsTr("Geographic"), qsTr("Universal Transverse Mercator"), qsTr("Military Grid Reference") ]
        }

        KVXLabel { visible: _system.currentIndex === 0; text: qsTr("Latitude") }
        FactTextField {
            visible: _system.currentIndex === 0
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.latitude
        }
        KVXLabel { visible: _system.currentIndex === 0; text: qsTr("Longitude") }
        FactTextField {
            visible: _system.currentIndex === 0
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.longitude
        }

        KVXLabel { visible: _system.currentIndex === 1; text: qsTr("Zone") }
        FactTextField {
            visible: _system.currentIndex === 1
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.zone
        }
        KVXLabel { visible: _system.currentIndex === 1; text: qsTr("Hemisphere") }
        FactComboBox {
            visible: _system.currentIndex === 1
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.hemisphere
            indexModel: false
        }
        KVXLabel { visible: _system.currentIndex === 1; text: qsTr("Easting") }
        FactTextField {
            visible: _system.currentIndex === 1
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.easting
        }
        KVXLabel { visible: _system.currentIndex === 1; text: qsTr("Northing") }
        FactTextField {
            visible: _system.currentIndex === 1
            Layout.preferredWidth: root._fieldWidth
            fact: _controller.northing
        }

        KVXLabel { visible: _system.currentIndex === 2; text: qsTr("MGRS") }
        FactTextField {
            visible: _system.currentIndex === 2
            Layout.fillWidth: true
            fact: _controller.mgrs
        }

        KVXLabel {
            visible: _system.currentIndex === 3
            Layout.columnSpan: 2
            text: qsTr("Moves the item to the vehicle's current position.")
        }
    }
}
