import QtQuick
import QtQuick3D
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Viewer3D

// The 3D scene: the buildings of the OpenStreetMap file over a patch of map-textured ground, every
// vehicle with its plan, and the camera the operator drags, turns and zooms. One metre of the local
// frame is 10 scene units; x east, y north, z up.
View3D {
    id: root

    property var viewer3DManager: null
    property bool isViewer3DOpen: false
    property real rotationSpeed: 0.1
    property real movementSpeed: 1
    property real zoomSpeed: 0.3

    readonly property var _settings: Korvane.settingsManager.viewer3DSettings
    readonly property var _backend: viewer3DManager ? viewer3DManager.qmlBackend : null
    readonly property var _gpsRef: _backend ? _backend.gpsRef : QtPositioning.coordinate(0, 0, 0)
    // Read by the view's progress bar and notice.
    readonly property real textureDownloadProgress: _groundLoader.item ? _groundLoader.item.progress : 100
    readonly property string textureError: _groundLoader.item ? _groundLoader.item.error : ""
    readonly property alias cameraLight: _cameraLight

    objectName: "viewer3DModel"

    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Color
        clearColor: "#F9F9F9"
    }
    camera: _cameraLight.cameraOne

    CameraLightModel {
        id: _cameraLight
    }

    on_GpsRefChanged: if (_settings.enabled.rawValue) _cameraLight.resetCamera()

    onViewer3DManagerChanged: {
        _groundLoader.active = viewer3DManager !== null
        _vehiclesLoader.active = viewer3DManager !== null
    }

    Connections {
        target: root._settings.enabled
        function onRawValueChanged() {
            if (!root._settings.enabled.rawValue) {
                _groundLoader.active = false
                _vehiclesLoader.active = false
                root.viewer3DManager = null
            }
        }
    }

    Loader3D {
        id: _groundLoader
        active: false
        sourceComponent: Node {
            readonly property real progress: _texture.textureLoaded || _texture.textureDownloadProgress >= 100
                                             ? 100 : _texture.textureDownloadProgress
            readonly property string error: _texture.textureError

            Model {
                objectName: "cityModel"
                scale: Qt.vector3d(10, 10, 10)
                geometry: CityMapGeometry {
                    modelName: "city_map"
                    osmParser: root.viewer3DManager ? root.viewer3DManager.osmParser : null
                }
                materials: PrincipledMaterial {
                    baseColor: "gray"
                    metalness: 0.1
                    roughness: 0.5
                    specularAmount: 1.0
                    indexOfRefraction: 4.0
                    opacity: 1.0
                }
            }

            Model {
                objectName: "groundModel"
                scale: Qt.vector3d(10, 10, 10)
                geometry: Viewer3DTerrainGeometry {
                    id: _ground
                    objectName: "groundGeometry"
                    refCoordinate: root._gpsRef
                }
                materials: CustomMaterial {
                    shadingMode: CustomMaterial.Unshaded
                    vertexShader: "qrc:/ShaderVertex/earthMaterial.vert"
                    fragmentShader: "qrc:/ShaderFragment/earthMaterial.frag"
                    property TextureInput someTextureMap: TextureInput {
                        texture: Texture {
                            textureData: _texture
                        }
                    }
                }
            }

            Viewer3DTerrainTexture {
                id: _texture
                objectName: "groundTexture"
                osmParser: root.viewer3DManager ? root.viewer3DManager.osmParser : null
                onTextureGeometryDoneChanged: {
                    if (textureGeometryDone) {
                        _ground.sectorCount = tileCount.width
                        _ground.stackCount = tileCount.height
                        _ground.roiMin = roiMinCoordinate
                        _ground.roiMax = roiMaxCoordinate
                        _ground.updateEarthData()
                    }
                }
            }
        }
    }

    Loader3D {
        id: _vehiclesLoader
        active: false
        sourceComponent: Node {
            Repeater3D {
                model: Korvane.multiVehicleManager.vehicles
                delegate: Viewer3DVehicleItems {
                    id: _vehicleItems
                    objectName: "vehicleItems"
                    _vehicle: object
                    _backendQml: root._backend
                    _planMasterController: _plan

                    PlanMasterController {
                        id: _plan
                        Component.onCompleted: startStaticActiveVehicle(_vehicleItems._vehicle)
                    }
                }
            }
        }
    }

    // ---- Camera control ----

    function movementSpeedAdjustment(scale, max) {
        return Math.min(Math.max(1, _cameraLight.cameraTwoPosition.length() / scale), max)
    }

    function rotateCamera(newPoint, lastPoint) {
        var rotation = _cameraLight.cameraOneRotation
        _cameraLight.cameraOneRotation = Qt.vector3d(rotation.x + (newPoint.y - lastPoint.y) * rotationSpeed,
                                                     rotation.y + (newPoint.x - lastPoint.x) * rotationSpeed,
                                                     rotation.z)
    }

    function moveCamera(newPoint, lastPoint) {
        var toRadians = 3.1415 / 180
        var roll = _cameraLight.cameraOneRotation.x * toRadians
        var pitch = _cameraLight.cameraOneRotation.y * toRadians
        var adjustment = movementSpeedAdjustment(2000, 4)
        var a = (newPoint.x - lastPoint.x) * movementSpeed * adjustment
        var b = (newPoint.y - lastPoint.y) * movementSpeed * adjustment
        var dx = a * Math.cos(pitch) - b * Math.sin(pitch) * Math.sin(roll)
        var dy = b * Math.cos(roll)
        var dz = a * Math.sin(pitch) + b * Math.cos(pitch) * Math.sin(roll)
        var position = _cameraLight.cameraTwoPosition
        _cameraLight.cameraTwoPosition = Qt.vector3d(position.x - dx, position.y + dy, position.z + dz)
    }

    function zoomCamera(value) {
        var toRadians = 3.1415 / 180
        var roll = _cameraLight.cameraOneRotation.x * toRadians
        var pitch = _cameraLight.cameraOneRotation.y * toRadians
        var c = value * zoomSpeed * movementSpeedAdjustment(2000, 4)
        var dx = -c * Math.cos(roll) * Math.sin(pitch)
        var dy = -c * Math.sin(roll)
        var dz = c * Math.cos(pitch) * Math.cos(roll)
        var position = _cameraLight.cameraTwoPosition
        _cameraLight.cameraTwoPosition = Qt.vector3d(position.x - dx, position.y + dy, position.z + dz)
    }

    DragHandler {
        id: _moveHandler
        enabled: root.isViewer3DOpen
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        target: null
        property point _last
        onActiveChanged: _last = centroid.position
        onCentroidChanged: {
            if (active) {
                root.moveCamera(centroid.position, _last)
                _last = centroid.position
            }
        }
    }

    DragHandler {
        enabled: root.isViewer3DOpen
        acceptedButtons: Qt.RightButton
        acceptedModifiers: Qt.NoModifier
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        property point _last
        onActiveChanged: _last = centroid.position
        onCentroidChanged: {
            if (active) {
                root.rotateCamera(centroid.position, _last)
                _last = centroid.position
            }
        }
    }

    PinchHandler {
        enabled: root.isViewer3DOpen
        target: null
        property point _last
        property real _previousZoom: 0
        onActiveChanged: {
            _last = centroid.position
            _previousZoom = 0
        }
        onCentroidChanged: {
            if (active) {
                root.rotateCamera(centroid.position, _last)
                _last = centroid.position
            }
        }
        onActiveScaleChanged: {
            var zoomValue = activeScale > 1 ? activeScale - 1 : -(1 / activeScale - 1)
            root.zoomCamera(-1000 * (zoomValue - _previousZoom))
            _previousZoom = zoomValue
        }
    }

    WheelHandler {
        enabled: root.isViewer3DOpen
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        onWheel: (event) => root.zoomCamera(-event.angleDelta.y)
    }
}
