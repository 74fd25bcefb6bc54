import QtQuick
import QtQuick3D

// A straight segment of the plan's path between two scene points, drawn as a thin cylinder.
Node {
    id: root

    property vector3d p_1: Qt.vector3d(0, 0, 0)
    property vector3d p_2: Qt.vector3d(0, 0, 100)
    property real lineWidth: 5
    property color color: "blue"

    readonly property vector3d _direction: p_2.minus(p_1)
    readonly property real _length: _direction.length()
    readonly property real _radius: lineWidth * 0.1

    // The rotation that turns the cylinder's y axis onto the segment.
    function _rotation() {
        var yAxis = Qt.vector3d(0, 1, 0)
        if (_length === 0) {
            return Qt.quaternion(1, 0, 0, 0)
        }
        var unit = _direction.normalized()
        var cosine = yAxis.dotProduct(unit)
        if (cosine === 1) {
            return Qt.quaternion(1, 0, 0, 0)
        }
        if (cosine === -1) {
            var dx = Math.abs(unit.x - yAxis.x), dy = Math.abs(unit.y - yAxis.y), dz = Math.abs(unit.z - yAxis.z)
            var axis = (dx >= dy && dx >= dz) ? Qt.vector3d(0, 1, 0)
                     : (dy >= dz ? Qt.vector3d(0, 0, 1) : Qt.vector3d(1, 0, 0))
            return Quaternion.fromAxisAndAngle(axis, 180)
        }
        var turn = yAxis.crossProduct(unit).normalized()
        return Quaternion.fromAxisAndAngle(turn, Math.acos(cosine) * 180 / 3.1415)
    }

    position: p_1
    rotation: _rotation()

    Model {
        source: "#Cylinder"
        position: Qt.vector3d(0, 0.5 * root._length, 0)
        scale: Qt.vector3d(root._radius / 50, 0.5 * root._length / 50, root._radius / 50)
        materials: PrincipledMaterial {
            baseColor: root.color
            lighting: PrincipledMaterial.NoLighting
        }
    }
}
