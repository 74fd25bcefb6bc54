import QtQuick
import QtQuick3D

// The camera rig of the 3D scene and its six lights. The camera sits on node C, which the view
// moves (pan and zoom), inside node B inside node A, which the view turns.
Node {
    id: root

    property alias cameraOneRotation: _nodeA.eulerRotation
    property alias cameraTwoPosition: _nodeC.position
    property alias cameraOne: _camera

    readonly property real _tilt: 0.001
    readonly property real _pan: 0.001
    readonly property real _distance: 1500
    readonly property vector3d _startPosition: Qt.vector3d(_distance * Math.sin(_tilt) * Math.cos(_pan),
                                                           _distance * Math.cos(_tilt),
                                                           _distance * Math.sin(_tilt) * Math.sin(_pan))

    function resetCamera() {
        _nodeA.position = Qt.vector3d(0, 0, 0)
        _nodeA.eulerRotation = Qt.vector3d(90, 0, 0)
        _nodeB.position = Qt.vector3d(0, 0, 0)
        _nodeB.eulerRotation = Qt.vector3d(0, 0, 0)
        _nodeC.position = _startPosition
        _nodeC.eulerRotation = Qt.vector3d(0, 0, 0)
        _camera.position = Qt.vector3d(0, 0, 0)
        _camera.eulerRotation = Qt.vector3d(-90, 0, 0)
    }

    Node {
        id: _nodeA
        eulerRotation: Qt.vector3d(90, 0, 0)

        Node {
            id: _nodeB

            Node {
                id: _nodeC
                position: root._startPosition

                PerspectiveCamera {
                    id: _camera
                    clipFar: 100000
                    eulerRotation: Qt.vector3d(-90, 0, 0)
                }
            }
        }
    }

    DirectionalLight { eulerRotation.x: 180; brightness: 0.3 }
    DirectionalLight { eulerRotation.x: 90; brightness: 0.3 }
    DirectionalLight { eulerRotation.x: 270; brightness: 0.3 }
    DirectionalLight { eulerRotation.y: 90; brightness: 0.3 }
    DirectionalLight { eulerRotation.y: -90; brightness: 0.3 }
    DirectionalLight { eulerRotation.x: 0; brightness: 0.6 }
}
