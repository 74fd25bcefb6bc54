import QtQuick
import QtQuick.Layouts
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.FactControls
import Korvane.Palette
import Korvane.ScreenTools

// The geofence editor: new inclusion polygons and circles over the visible map, the list of shapes
// with their inclusion flag, edit choice and delete button, and the breach return point.
ColumnLayout {
    id: root

    property var geoFenceController: null
    property var map: null

    spacing: ScreenTools.defaultFontPixelHeight / 2

    KVXPalette {
        id: _palette
    }

    // The middle half of the visible map, for new shapes.
    function _newShapeCorners() {
        return [map.toCoordinate(Qt.point(map.width * 0.25, map.height * 0.25)),
                map.toCoordinate(Qt.point(map.width * 0.75, map.height * 0.75))]
    }

    KVXLabel {
        Layout.fillWidth: true
        visible: root.geoFenceController && !root.geoFenceController.supported
        text: qsTr("This vehicle does not support GeoFence.")
        wrapMode: Text.WordWrap
    }

    SectionHeader {
        id: _insertHeader
        Layout.fillWidth: true
        text: qsTr("Insert GeoFence")
    }

    // One above the other: side by side the two names do not fit the panel's width.
    ColumnLayout {
        Layout.fillWidth: true
        visible: _insertHeader.checked
        KVXButton {
            objectName: "addFencePolygon"
            Layout.fillWidth: true
            text: qsTr("Polygon Fence")
            onClicked: {
                var corners = root._newShapeCorners()
                root.geoFenceController.addInclusionPolygon(corners[0], corners[1])
            }
        }
        KVXButton {
            objectName: "addFenceCircle"
            Layout.fillWidth: true
            text: qsTr("Circular Fence")
            onClicked: {
                var corners = root._newShapeCorners()
                root.geoFenceController.addInclusionCircle(corners[0], corners[1])
            }
        }
    }

    SectionHeader {
        id: _polygonHeader
        Layout.fillWidth: true
        text: qsTr("Polygon Fences")
    }

    KVXLabel {
        visible: _polygonHeader.checked && root.geoFenceController && root.geoFenceController.polygons.count === 0
        text: qsTr("None")
    }

    Repeater {
        model: root.geoFenceController ? root.geoFenceController.polygons : 0
        // A row that wraps where the panel is too narrow for all three, instead of running past
        // its edge.
        Flow {
            visible: _polygonHeader.checked
            Layout.fillWidth: true
            spacing: ScreenTools.defaultFontPixelWidth
            KVXCheckBox {
                text: qsTr("Inclusion")
                checked: model.object.inclusion
                onClicked: model.object.inclusion = checked
            }
            KVXRadioButton {
                text: qsTr("Edit")
                checked: model.object.interactive
                onClicked: {
                    root.geoFenceController.clearAllInteractive()
                    model.object.interactive = true
                }
            }
            KVXButton {
                text: qsTr("Delete")
                onClicked: root.geoFenceController.deletePolygon(index)
            }
        }
    }

    SectionHeader {
        id: _circleHeader
        Layout.fillWidth: true
        text: qsTr("Circular Fences")
    }

    KVXLabel {
        visible: _circleHeader.checked && root.geoFenceController && root.geoFenceController.circles.count === 0
        text: qsTr("None")
    }

    Repeater {
        model: root.geoFenceController ? root.geoFenceController.circles : 0
        ColumnLayout {
            visible: _circleHeader.checked
            Layout.fillWidth: true
            Flow {
                Layout.fillWidth: true
                spacing: ScreenTools.defaultFontPixelWidth
                KVXCheckBox {
                    text: qsTr("Inclusion")
                    checked: model.object.inclusion
                    onClicked: model.object.inclusion = checked
                }
                KVXRadioButton {
                    text: qsTr("Edit")
                    checked: model.object.interactive
                    onClicked: {
                        root.geoFenceController.clearAllInteractive()
                        model.object.interactive = true
                    }
                }
                KVXButton {
                    text: qsTr("Delete")
                    onClicked: root.geoFenceController.deleteCircle(index)
                }
            }
            LabelledFactTextField {
                Layout.fillWidth: true
                label: qsTr("Radius")
                fact: model.object.radius
            }
        }
    }

    SectionHeader {
        id: _breachHeader
        Layout.fillWidth: true
        text: qsTr("Breach Return Point")
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: _breachHeader.checked
        KVXButton {
            objectName: "breachReturnButton"
            Layout.fillWidth: true
            text: root.geoFenceController && root.geoFenceController.breachReturnPoint.isValid
                  ? qsTr("Remove Breach Return Point") : qsTr("Add Breach Return Point")
            onClicked: {
                if (root.geoFenceController.breachReturnPoint.isValid) {
                    root.geoFenceController.breachReturnPoint = QtPositioning.coordinate()
                } else {
                    root.geoFenceController.breachReturnPoint = root.map.center
                }
            }
        }
        LabelledFactTextField {
            Layout.fillWidth: true
            visible: root.geoFenceController && root.geoFenceController.breachReturnPoint.isValid
            label: qsTr("Altitude")
            fact: root.geoFenceController ? root.geoFenceController.breachReturnAltitude : null
        }
    }
}
