import QtQuick
import QtQuick.Controls
import QtMultimedia

// A local (USB) camera chosen as the video source: the input whose description the video manager
// names, or the default input when none matches, through Qt Multimedia. Without any input, or
// when the camera cannot be opened (no permission, say), the area says why nothing shows.
Item {
    id: root

    property string deviceDescription
    // False while the chosen camera is not among the machine's inputs: no other camera stands in.
    property bool connected: true
    property bool active: false

    readonly property var _inputs: _devices.videoInputs
    readonly property var _device: {
        for (var i = 0; i < _inputs.length; i++) {
            if (_inputs[i].description === deviceDescription) {
                return _inputs[i]
            }
        }
        return _inputs.length > 0 ? _devices.defaultVideoInput : null
    }
    readonly property bool hasDevice: connected && _device !== null
    property string _error: ""

    objectName: "uvcVideo"

    MediaDevices {
        id: _devices
    }

    CaptureSession {
        camera: Camera {
            id: _camera
            active: root.active && root.hasDevice
            onErrorOccurred: function(error, errorString) { root._error = errorString }
        }
        videoOutput: _output
    }

    // Set apart from the declaration: a null device would be taken as "the default" there.
    on_DeviceChanged: {
        _error = ""
        if (hasDevice) {
            _camera.cameraDevice = _device
        }
    }

    VideoOutput {
        id: _output
        anchors.fill: parent
        visible: root.hasDevice && root._error === ""
        fillMode: VideoOutput.PreserveAspectFit
    }

    Label {
        objectName: "uvcStatus"
        anchors.centerIn: parent
        width: parent.width * 0.9
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "white"
        visible: !root.hasDevice || root._error !== ""
        text: !root.hasDevice ? qsTr("Local camera \"%1\" is not connected").arg(root.deviceDescription)
                              : qsTr("Local camera unavailable: %1").arg(root._error)
    }
}
