import QtQuick
import QtQuick.Controls

import org.freedesktop.gstreamer.Qt6GLVideoItem

import Korvane
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Vehicle

// Both live streams: the main video ("videoContent") and, while the camera has one, the thermal
// video ("thermalVideo") as the camera's thermal view mode asks: not at all, blended over the main
// picture at the camera's opacity, over the whole picture, or in its top right corner. The video
// manager finds the two items by these object names and draws into them. Without a stream the
// vehicle's last transferred image (optical flow) is shown instead. A grab of the main video is
// saved where the manager's imageFile says.
Rectangle {
    id: root

    property var videoManager: Korvane.videoManager
    property var activeVehicle: Korvane.multiVehicleManager.activeVehicle

    readonly property bool _hasVideo: videoManager.hasVideo
    readonly property bool _showFlowImage: !_hasVideo && activeVehicle !== null && activeVehicle.flowImageIndex > 0
    readonly property real _aspectRatio: videoManager.aspectRatio > 0 ? videoManager.aspectRatio : 16 / 9
    readonly property var _gimbalSettings: Korvane.settingsManager ? Korvane.settingsManager.gimbalControllerSettings : null
    readonly property var _gimbalController: activeVehicle ? activeVehicle.gimbalController : null
    readonly property bool _onScreenGimbalControl: _gimbalSettings !== null
        && _gimbalSettings.EnableOnScreenControl.rawValue === true
        && _gimbalController !== null && _gimbalController.activeGimbal !== null
    readonly property var _cameraManager: activeVehicle ? activeVehicle.cameraManager : null
    readonly property var _camera: _cameraManager ? _cameraManager.currentCameraInstance : null
    readonly property bool _clickAndDrag: _gimbalSettings !== null && Number(_gimbalSettings.ControlType.rawValue) === 1
    // A camera that names no mode keeps the corner picture.
    readonly property int _thermalMode: _camera ? _camera.thermalMode : MavlinkCameraControl.THERMAL_PIP
    readonly property bool _thermalOverWhole: _thermalMode === MavlinkCameraControl.THERMAL_BLEND
                                              || _thermalMode === MavlinkCameraControl.THERMAL_FULL

    color: "black"
    border.color: _palette.text
    border.width: 1
    radius: ScreenTools.defaultFontPixelWidth / 2
    clip: true

    KVXPalette {
        id: _palette
    }

    // The picture keeps its aspect ratio inside the area.
    Item {
        id: _frame
        anchors.centerIn: parent
        width: Math.min(parent.width - 2, (parent.height - 2) * root._aspectRatio)
        height: width / root._aspectRatio

        GstGLQt6VideoItem {
            id: _videoContent
            objectName: "videoContent"
            anchors.fill: parent
            visible: root._hasVideo
        }

        GstGLQt6VideoItem {
            id: _thermalVideo
            objectName: "thermalVideo"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: root._thermalOverWhole ? 0 : ScreenTools.defaultFontPixelWidth / 2
            width: root._thermalOverWhole ? parent.width : parent.width / 3
            height: root._thermalOverWhole
                    ? parent.height
                    : width / (root.videoManager.thermalAspectRatio > 0 ? root.videoManager.thermalAspectRatio : 1)
            opacity: root._thermalMode === MavlinkCameraControl.THERMAL_BLEND && root._camera
                     ? Math.max(0, Math.min(1, root._camera.thermalOpacity / 100)) : 1
            // Hidden rather than stopped: the video manager keeps drawing into it.
            visible: root._hasVideo && root.videoManager.hasThermal
                     && root._thermalMode !== MavlinkCameraControl.THERMAL_OFF
        }
    }

    // The on-screen gimbal control: a click points the active gimbal at the spot; in drag mode the
    // offset from where the press began moves it, every 100 ms while held. Fractions of the picture,
    // -1 to 1, right and up positive.
    MouseArea {
        id: _gimbalControl
        objectName: "gimbalOnScreenControl"
        anchors.fill: _frame
        enabled: root._onScreenGimbalControl
        cursorShape: enabled ? Qt.CrossCursor : Qt.ArrowCursor

        property point _pressPoint

        function _clamp(value) { return Math.max(-1, Math.min(1, value)) }

        onPressed: function(mouse) {
            _pressPoint = Qt.point(mouse.x, mouse.y)
            if (root._clickAndDrag) {
                _dragTimer.start()
            }
        }
        onReleased: _dragTimer.stop()
        onCanceled: _dragTimer.stop()
        onClicked: function(mouse) {
            if (!root._clickAndDrag && width > 0 && height > 0) {
                root._gimbalController.gimbalOnScreenControl(_clamp(mouse.x / width * 2 - 1),
                                                             _clamp(1 - mouse.y / height * 2), true, false, false)
            }
        }

        Timer {
            id: _dragTimer
            interval: 100
            repeat: true
            onTriggered: {
                if (!root._gimbalController || _gimbalControl.width <= 0 || _gimbalControl.height <= 0) {
                    return
                }
                var dx = (_gimbalControl.mouseX - _gimbalControl._pressPoint.x) / (_gimbalControl.width / 2)
                var dy = (_gimbalControl._pressPoint.y - _gimbalControl.mouseY) / (_gimbalControl.height / 2)
                root._gimbalController.gimbalOnScreenControl(_gimbalControl._clamp(dx), _gimbalControl._clamp(dy),
                                                             false, true, true)
            }
        }
    }

    // Over the gimbal control: while the camera's tracking is on, clicks choose what it tracks.
    TrackingRectangle {
        objectName: "trackingOverlay"
        anchors.fill: _frame
        camera: root._camera
    }

    Loader {
        objectName: "uvcVideoLoader"
        anchors.fill: parent
        // Also for a chosen camera that is not plugged in, which then says so.
        active: root.videoManager.isUvc || root.videoManager.missingLocalCamera !== ""
        sourceComponent: UvcVideo {
            deviceDescription: root.videoManager.isUvc ? root.videoManager.uvcVideoSourceID
                                                       : root.videoManager.missingLocalCamera
            connected: root.videoManager.isUvc
            active: root.videoManager.isUvc
        }
    }

    Image {
        id: _flowImage
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        cache: false
        visible: root._showFlowImage
        source: root._showFlowImage
            ? "image://KVXImages/" + root.activeVehicle.id + "/" + root.activeVehicle.flowImageIndex : ""
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - ScreenTools.defaultFontPixelWidth * 2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "white"
        visible: !root._showFlowImage && !root.videoManager.isUvc && root.videoManager.missingLocalCamera === ""
                 && (!root._hasVideo || !root.videoManager.decoding)
        text: root._hasVideo ? qsTr("Waiting for video") : qsTr("No video")
    }

    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: ScreenTools.defaultFontPixelWidth / 2
        width: _recordingLabel.implicitWidth + ScreenTools.defaultFontPixelWidth
        height: _recordingLabel.implicitHeight
        radius: height / 4
        color: "red"
        visible: root.videoManager.recording

        Label {
            id: _recordingLabel
            anchors.centerIn: parent
            color: "white"
            text: qsTr("REC")
        }
    }

    Connections {
        target: root.videoManager
        function onImageFileChanged() {
            var file = root.videoManager.imageFile
            // At the stream's own resolution, not the size the picture has on screen.
            var size = root.videoManager.videoSize
            var grabbed = _videoContent.grabToImage(function(result) {
                var saved = result.saveToFile(file)
                if (!saved) {
                    console.warn("Error capturing video frame")
                }
                root.videoManager.imageGrabFinished(file, saved)
            }, size.width > 0 && size.height > 0 ? size : Qt.size(_videoContent.width, _videoContent.height))
            if (!grabbed) {
                root.videoManager.imageGrabFinished(file, false)
            }
        }
    }
}
