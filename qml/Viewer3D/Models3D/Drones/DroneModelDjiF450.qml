import QtQuick
import QtQuick3D
import QtPositioning

import Korvane.Viewer3D

// A quadcopter of the 450 mm class built from Quick 3D primitives, in millimetres around the frame's
// centre (343.5, 404, 558): two base plates, four arms, four motors and four propellers that spin
// while the vehicle is armed. The vehicle's position and attitude come from its facts.
Node {
    id: root

    property var vehicle: null
    property real modelScale: 0.05
    property real altitudeBias: 0
    property var gpsRef: null

    component Part: Model {
        id: _part
        property color partColor: "black"
        property real partMetalness: 0.9
        property real partRefraction: 2.0
        materials: PrincipledMaterial {
            baseColor: _part.partColor
            metalness: _part.partMetalness
            roughness: 0.1
            indexOfRefraction: _part.partRefraction
            specularAmount: 1.0
            opacity: 1.0
        }
    }

    component Propeller: Node {
        id: _propeller
        property vector3d pivot
        property bool clockwise: true
        property int flightMode: 0
        readonly property real spinDuration: flightMode === 2 ? 300 : 1000
        position: pivot

        Part {
            source: "#Cube"
            partColor: "gray"
            partMetalness: 0.1
            partRefraction: 1.0
            scale: Qt.vector3d(2.4, 0.03, 0.2)
        }

        NumberAnimation on eulerRotation.y {
            id: _spin
            from: 0
            to: _propeller.clockwise ? -360 : 360
            duration: _propeller.spinDuration
            loops: Animation.Infinite
            running: _propeller.flightMode !== 0
        }
        onSpinDurationChanged: if (_spin.running) _spin.restart()
    }

    // 0 disarmed, 1 armed on the ground, 2 in the air.
    readonly property int flightMode: vehicle ? (vehicle.armed ? 1 : 0) + (vehicle.flying ? 1 : 0) : 0
    readonly property var _coordinate: vehicle ? vehicle.coordinate : null

    function _fact(name) {
        var fact = vehicle ? vehicle.getFact(name) : null
        var value = fact ? Number(fact.rawValue) : NaN
        return isFinite(value) ? value : 0
    }
    function _orZero(value) {
        return (value === 0 || !isFinite(value)) ? 0 : value
    }

    readonly property real _east: _orZero(_local.localCoordinate.x)
    readonly property real _north: _orZero(_local.localCoordinate.y)
    readonly property real _relativeAltitude: _fact("altitudeRelative")

    // A vehicle that has not reported a position is not drawn at the reference.
    visible: _coordinate !== null && _coordinate.isValid

    x: _east * 10
    y: _north * 10
    z: _relativeAltitude === 0 ? 0 : (_relativeAltitude + altitudeBias) * 10
    Behavior on x { NumberAnimation { duration: 200 } }
    Behavior on y { NumberAnimation { duration: 200 } }
    Behavior on z { NumberAnimation { duration: 200 } }

    GeoCoordinateType {
        id: _local
        gpsRef: root.gpsRef ? root.gpsRef : QtPositioning.coordinate()
        coordinate: root._coordinate ? root._coordinate : QtPositioning.coordinate()
    }

    eulerRotation.z: 90 - _fact("heading")
    Behavior on eulerRotation.z { NumberAnimation { duration: 100 } }

    Node {
        id: _attitude
        eulerRotation: Qt.vector3d(root._fact("roll"), -root._fact("pitch"), 0)
        Behavior on eulerRotation { Vector3dAnimation { duration: 100 } }

        Node {
            eulerRotation.x: 90

            Node {
                eulerRotation: Qt.vector3d(0, 90, 0)
                scale: Qt.vector3d(root.modelScale, root.modelScale, root.modelScale)

                Node {
                    id: _parts
                    position: Qt.vector3d(-640, -360, -155)
                    eulerRotation: Qt.vector3d(0, 45, 0)

                    // Arms from the centre to each motor, 225 mm long, 20 mm square.
                    Part { objectName: "DroneModel_arm_1"; source: "#Cube"; partColor: "white"; partMetalness: 0.2; partRefraction: 1.0
                        position: Qt.vector3d(343.5, 400, 670); scale: Qt.vector3d(0.2, 0.2, 2.25) }
                    Part { objectName: "DroneModel_arm_2"; source: "#Cube"; partColor: "red"; partMetalness: 0.2; partRefraction: 1.0
                        position: Qt.vector3d(343.5, 400, 446); scale: Qt.vector3d(0.2, 0.2, 2.25) }
                    Part { objectName: "DroneModel_arm_3"; source: "#Cube"; partColor: "red"; partMetalness: 0.2; partRefraction: 1.0
                        position: Qt.vector3d(231.5, 400, 558); scale: Qt.vector3d(2.25, 0.2, 0.2) }
                    Part { objectName: "DroneModel_arm_4"; source: "#Cube"; partColor: "white"; partMetalness: 0.2; partRefraction: 1.0
                        position: Qt.vector3d(455.5, 400, 558); scale: Qt.vector3d(2.25, 0.2, 0.2) }
                    Part { objectName: "DroneModel_BLDC_1"; source: "#Cylinder"; position: Qt.vector3d(343.5, 385, 783); scale: Qt.vector3d(0.28, 0.3, 0.28) }
                    Part { objectName: "DroneModel_BLDC_2"; source: "#Cylinder"; position: Qt.vector3d(343.4, 385, 333); scale: Qt.vector3d(0.28, 0.3, 0.28) }
                    Part { objectName: "DroneModel_BLDC_3"; source: "#Cylinder"; position: Qt.vector3d(119.5, 385, 557.8); scale: Qt.vector3d(0.28, 0.3, 0.28) }
                    Part { objectName: "DroneModel_BLDC_4"; source: "#Cylinder"; position: Qt.vector3d(568, 385, 558.3); scale: Qt.vector3d(0.28, 0.3, 0.28) }
                    Part { objectName: "DroneModel_Base_Top_1"; source: "#Cylinder"; position: Qt.vector3d(343.5, 412, 558); scale: Qt.vector3d(1.5, 0.03, 1.5) }
                    Part { objectName: "DroneModel_Base_bottom_1"; source: "#Cylinder"; partColor: "gray"; position: Qt.vector3d(343.5, 385, 558); scale: Qt.vector3d(1.3, 0.03, 1.3) }

                    Propeller { objectName: "DroneModel_propeller22_1"; pivot: Qt.vector3d(343.50, 404.07, 783.00); clockwise: true; flightMode: root.flightMode }
                    Propeller { objectName: "DroneModel_propeller22_2"; pivot: Qt.vector3d(343.42, 404.16, 333.06); clockwise: true; flightMode: root.flightMode }
                    Propeller { objectName: "DroneModel_propeller2_2"; pivot: Qt.vector3d(119.51, 402.66, 557.75); clockwise: false; flightMode: root.flightMode }
                    Propeller { objectName: "DroneModel_propeller2_7"; pivot: Qt.vector3d(567.97, 404.00, 558.26); clockwise: false; flightMode: root.flightMode }

                }
            }
        }
    }

    Node {
        position: Qt.vector3d(-10, 0, 30)
        eulerRotation.x: 90

        Text {
            color: "red"
            font.pixelSize: 25
            text: root.vehicle ? root.vehicle.id : ""
        }
    }
}
