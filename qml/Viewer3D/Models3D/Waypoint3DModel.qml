import QtQuick
import QtQuick3D

// One item of the plan in the 3D scene: a cone marker and its label.
Node {
    id: root

    // { x, y, z (metres of the local frame), itemName, itemIndex (the sequence number) }
    property var missionItem: null
    property real altitudeBias: 0

    readonly property string _name: missionItem ? missionItem.itemName : ""
    readonly property color _color: _name === "T" ? "green" : _name === "R" ? "red" : _name === "L" ? "orange" : "black"

    position: missionItem ? Qt.vector3d(missionItem.x * 10, missionItem.y * 10, (missionItem.z + altitudeBias) * 10)
                          : Qt.vector3d(0, 0, 0)
    opacity: 0.8

    Model {
        source: "#Cone"
        eulerRotation.x: 90
        scale: Qt.vector3d(0.1, 0.1, 0.1)
        materials: PrincipledMaterial {
            baseColor: root._color
        }
    }

    Node {
        position: Qt.vector3d(-6, 0, 30)
        eulerRotation.x: 90

        Text {
            color: "black"
            font.pixelSize: 20
            text: root._name === "W" && root.missionItem ? root.missionItem.itemIndex : root._name
        }
    }
}
