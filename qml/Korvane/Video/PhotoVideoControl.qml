import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Vehicle

// The Fly view's photo and video control for the active vehicle's current camera (a MAVLink camera
// or, without one, the simulated camera): the camera choice when there are several, the name with
// the photo/video mode switch, the zoom slider, the shutter, the record time, free space and
// battery, the tracking switch, the live video's own recording, still grab and full screen, and the
// camera settings panel. Everything goes through the camera's MavlinkCameraControl interface.
Rectangle {
    id: root

    property var activeVehicle: Korvane.multiVehicleManager.activeVehicle
    property var videoManager: Korvane.videoManager

    readonly property var _cameraManager: activeVehicle ? activeVehicle.cameraManager : null
    readonly property var camera: _cameraManager ? _cameraManager.currentCameraInstance : null
    readonly property bool _hasCamera: camera !== null && (camera.capturesPhotos || camera.capturesVideo)
    // A camera without modes is in the one mode its capabilities leave (whatever mode it reports),
    // or in photo mode when it can do both and tells none.
    readonly property int _mode: {
        if (!camera) {
            return MavlinkCameraControl.CAM_MODE_UNDEFINED
        }
        if (!camera.hasModes) {
            if (camera.capturesPhotos !== camera.capturesVideo) {
                return camera.capturesPhotos ? MavlinkCameraControl.CAM_MODE_PHOTO : MavlinkCameraControl.CAM_MODE_VIDEO
            }
            if (camera.cameraMode === MavlinkCameraControl.CAM_MODE_UNDEFINED && camera.capturesPhotos) {
                return MavlinkCameraControl.CAM_MODE_PHOTO
            }
        }
        return camera.cameraMode
    }
    readonly property bool _photoMode: _mode === MavlinkCameraControl.CAM_MODE_PHOTO
                                       || _mode === MavlinkCameraControl.CAM_MODE_SURVEY
    readonly property bool _videoMode: _mode === MavlinkCameraControl.CAM_MODE_VIDEO
    readonly property bool _timeLapseRunning: camera !== null
        && (camera.photoCaptureStatus === MavlinkCameraControl.PHOTO_CAPTURE_INTERVAL_IDLE
            || camera.photoCaptureStatus === MavlinkCameraControl.PHOTO_CAPTURE_INTERVAL_IN_PROGRESS)
    readonly property bool _photoReady: camera !== null
        && (camera.photoCaptureStatus === MavlinkCameraControl.PHOTO_CAPTURE_IDLE
            || camera.photoCaptureStatus === MavlinkCameraControl.PHOTO_CAPTURE_INTERVAL_IDLE)
    readonly property bool _recording: camera !== null
        && camera.videoCaptureStatus === MavlinkCameraControl.VIDEO_CAPTURE_STATUS_RUNNING
    readonly property real _margin: ScreenTools.defaultFontPixelWidth * 0.75
    readonly property real _buttonSize: ScreenTools.defaultFontPixelHeight * 3

    objectName: "photoVideoControl"
    visible: activeVehicle !== null && (_hasCamera || videoManager.hasVideo)
    // Wide enough for its longest button text, which is cut short otherwise.
    implicitWidth: Math.max(ScreenTools.defaultFontPixelWidth * 24,
                            Math.ceil(_longestLabel.width) + ScreenTools.defaultFontPixelWidth * 3 + _margin * 2)
    implicitHeight: _column.implicitHeight + _margin * 2
    width: implicitWidth
    height: implicitHeight
    radius: _margin
    color: Qt.rgba(_palette.window.r, _palette.window.g, _palette.window.b, 0.9)
    border.color: _palette.groupBorder

    KVXPalette {
        id: _palette
    }

    TextMetrics {
        id: _longestLabel
        font.pointSize: ScreenTools.defaultFontPointSize
        font.family: ScreenTools.normalFontFamily
        text: qsTr("Stop Stream Recording")
    }

    // What became of the last press of the shutter, for a few seconds; another camera starts afresh.
    property string _captureMessage: ""
    property bool _captureRefused: false
    onCameraChanged: _captureMessage = ""

    Connections {
        target: root.camera
        ignoreUnknownSignals: true
        function onPhotoTaken() {
            root._captureRefused = false
            root._captureMessage = qsTr("Photo taken")
            _flash.restart()
            _captureMessageTimer.restart()
        }
        function onCaptureRefused(video) {
            root._captureRefused = true
            root._captureMessage = video ? qsTr("The camera refused to start recording")
                                         : qsTr("The camera refused the photo")
            _captureMessageTimer.restart()
        }
    }

    Timer {
        id: _captureMessageTimer
        interval: 5000
        onTriggered: root._captureMessage = ""
    }

    // Where the last still went, for a while after it was grabbed.
    property string _stillMessage: ""

    Connections {
        target: root.videoManager
        function onImageGrabbed(imageFile, saved) {
            root._stillMessage = saved ? qsTr("Still saved to %1").arg(imageFile)
                                       : qsTr("The still could not be saved to %1").arg(imageFile)
            _stillMessageTimer.restart()
        }
    }

    Timer {
        id: _stillMessageTimer
        interval: 8000
        onTriggered: root._stillMessage = ""
    }

    function shutter() {
        if (!camera) {
            return
        }
        if (_photoMode) {
            if (_timeLapseRunning) {
                camera.stopTakePhoto()
            } else if (_photoReady) {
                camera.takePhoto()
            }
        } else if (_videoMode) {
            camera.toggleVideoRecording()
        }
    }

    ColumnLayout {
        id: _column
        anchors.fill: parent
        anchors.margins: root._margin
        spacing: root._margin

        KVXComboBox {
            objectName: "cameraChoice"
            Layout.fillWidth: true
            visible: root._cameraManager !== null && root._cameraManager.cameraLabels.length > 1
            model: root._cameraManager ? root._cameraManager.cameraLabels : []
            currentIndex: root._cameraManager ? root._cameraManager.currentCamera : -1
            onActivated: function(index) { root._cameraManager.currentCamera = index }
        }

        KVXLabel {
            objectName: "cameraName"
            Layout.fillWidth: true
            visible: root._hasCamera
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.bold: true
            text: root.camera ? root.camera.modelName : ""
        }

        // Photo or video; neither is marked until the camera tells (or the operator picks).
        RowLayout {
            Layout.fillWidth: true
            visible: root._hasCamera && root.camera.hasModes
            spacing: 0

            KVXButton {
                objectName: "photoModeButton"
                Layout.fillWidth: true
                checkable: true
                checked: root._photoMode
                text: qsTr("Photo")
                onClicked: {
                    checked = Qt.binding(function() { return root._photoMode })
                    root.camera.setCameraModePhoto()
                }
            }
            KVXButton {
                objectName: "videoModeButton"
                Layout.fillWidth: true
                checkable: true
                checked: root._videoMode
                text: qsTr("Video")
                onClicked: {
                    checked = Qt.binding(function() { return root._videoMode })
                    root.camera.setCameraModeVideo()
                }
            }
        }

        // Round: red while recording, a square inside while a recording or a time-lapse can be stopped.
        Rectangle {
            id: _shutter
            objectName: "shutterButton"
            Layout.alignment: Qt.AlignHCenter
            visible: root._hasCamera
            implicitWidth: root._buttonSize
            implicitHeight: root._buttonSize
            radius: width / 2
            color: "transparent"
            border.color: _palette.text
            border.width: 2
            opacity: enabled ? 1 : 0.4
            enabled: (root._photoMode && (root._timeLapseRunning || root._photoReady)) || root._videoMode

            readonly property bool stops: (root._videoMode && root._recording) || (root._photoMode && root._timeLapseRunning)

            Rectangle {
                anchors.centerIn: parent
                width: _shutter.stops ? parent.width * 0.4 : parent.width * 0.75
                height: width
                radius: _shutter.stops ? width * 0.15 : width / 2
                color: root._videoMode ? _palette.colorRed : _palette.text
            }

            // A photo taken: the shutter flashes.
            Rectangle {
                id: _flashSpot
                objectName: "shutterFlash"
                anchors.fill: parent
                radius: width / 2
                color: "white"
                opacity: 0
            }
            NumberAnimation {
                id: _flash
                target: _flashSpot
                property: "opacity"
                from: 0.9
                to: 0
                duration: 600
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.shutter()
            }
        }

        KVXLabel {
            objectName: "captureMessage"
            Layout.fillWidth: true
            visible: root._captureMessage !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root._captureRefused ? _palette.colorRed : _palette.text
            text: root._captureMessage
        }

        KVXLabel {
            objectName: "modeHint"
            Layout.fillWidth: true
            visible: root._hasCamera && !root._photoMode && !root._videoMode
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pointSize: ScreenTools.smallFontPointSize
            text: qsTr("Choose photo or video")
        }

        KVXLabel {
            objectName: "recordTime"
            Layout.alignment: Qt.AlignHCenter
            visible: root._hasCamera && root._videoMode
            font.family: ScreenTools.fixedFontFamily
            color: root._recording ? _palette.colorRed : _palette.text
            text: !root.camera || root.camera.videoCaptureStatus === MavlinkCameraControl.VIDEO_CAPTURE_STATUS_STOPPED
                  ? "00:00:00" : root.camera.recordTimeStr
        }

        KVXLabel {
            objectName: "freeSpace"
            Layout.fillWidth: true
            visible: root._hasCamera && root.camera.storageStatus === MavlinkCameraControl.STORAGE_READY
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: qsTr("Free Space: ") + (root.camera ? root.camera.storageFreeStr : "")
        }

        KVXLabel {
            objectName: "cameraBattery"
            Layout.fillWidth: true
            visible: root._hasCamera && root.camera.batteryRemaining >= 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Battery: ") + (root.camera ? root.camera.batteryRemainingStr : "")
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root._hasCamera && root.camera.hasZoom
            spacing: 0

            KVXLabel {
                text: qsTr("Zoom")
            }
            // The level goes to the camera once the operator lets go; the slider then shows what
            // the camera reports.
            KVXSlider {
                id: _zoom
                objectName: "zoomSlider"
                Layout.fillWidth: true
                from: 0
                to: 100
                stepSize: 1
                value: root.camera ? root.camera.zoomLevel : 0
                onPressedChanged: {
                    if (!pressed && root.camera) {
                        root.camera.zoomLevel = value
                        value = Qt.binding(function() { return root.camera ? root.camera.zoomLevel : 0 })
                    }
                }
            }
        }

        KVXCheckBoxSlider {
            objectName: "trackingSwitch"
            Layout.fillWidth: true
            visible: root._hasCamera && root.camera.hasTracking
            text: qsTr("Camera Tracking")
            checked: root.camera ? root.camera.trackingEnabled : false
            onClicked: {
                var enable = checked
                checked = Qt.binding(function() { return root.camera ? root.camera.trackingEnabled : false })
                root.camera.trackingEnabled = enable
                if (!enable) {
                    root.camera.stopTracking()
                }
            }
        }

        // The live video itself: recorded and grabbed on this station, shown over the whole view.
        GridLayout {
            Layout.fillWidth: true
            visible: root.videoManager.hasVideo
            columns: 1
            columnSpacing: root._margin / 2
            rowSpacing: root._margin / 2

            KVXButton {
                objectName: "streamRecordButton"
                Layout.fillWidth: true
                enabled: root.videoManager.decoding || root.videoManager.recording
                text: root.videoManager.recording ? qsTr("Stop Stream Recording") : qsTr("Record Stream")
                onClicked: root.videoManager.recording ? root.videoManager.stopRecording()
                                                       : root.videoManager.startRecording()
            }
            KVXButton {
                objectName: "grabStillButton"
                Layout.fillWidth: true
                enabled: root.videoManager.decoding
                text: qsTr("Grab Still")
                onClicked: root.videoManager.grabImage()
            }
            KVXLabel {
                objectName: "stillMessage"
                Layout.fillWidth: true
                Layout.maximumWidth: root.width - root._margin * 2
                visible: root._stillMessage !== ""
                wrapMode: Text.WrapAnywhere
                font.pointSize: ScreenTools.smallFontPointSize
                text: root._stillMessage
            }
            KVXButton {
                objectName: "fullScreenButton"
                Layout.fillWidth: true
                checkable: true
                checked: root.videoManager.fullScreen
                text: root.videoManager.fullScreen ? qsTr("Exit Full") : qsTr("Full Screen")
                onClicked: {
                    var full = !root.videoManager.fullScreen
                    checked = Qt.binding(function() { return root.videoManager.fullScreen })
                    root.videoManager.fullScreen = full
                }
            }
        }

        KVXButton {
            objectName: "cameraSettingsButton"
            Layout.fillWidth: true
            visible: root._hasCamera
            text: qsTr("Camera Settings")
            onClicked: _settings.open()
        }
    }

    CameraSettingsPanel {
        id: _settings
        camera: root.camera
        canReset: root._cameraManager !== null && root.camera !== root._cameraManager.simulatedCamera
        x: -width - root._margin
        y: Math.min(0, root.height - height)
    }
}
