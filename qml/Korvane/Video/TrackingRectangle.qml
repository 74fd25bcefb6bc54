import QtQuick

import Korvane.Palette

// Camera tracking over the picture: while the camera's tracking is on, a click asks it to track
// the point, a drag the rectangle drawn; while it tracks, the rectangle it reports is drawn. The
// camera's image coordinates run from 0 to 1 over the picture; a point target comes with an open
// bottom edge and is drawn as a square.
Item {
    id: root

    property var camera: null

    readonly property bool _enabled: camera !== null && camera.hasTracking && camera.trackingEnabled
    readonly property rect _target: camera ? camera.trackingImageRect : Qt.rect(0, 0, 0, 0)
    readonly property bool _tracking: _enabled && camera.trackingImageStatus && _target.width > 0
    // The radius of a point target, as a share of the picture.
    readonly property real pointRadius: 0.05

    KVXPalette {
        id: _palette
    }

    Rectangle {
        objectName: "trackingRectangle"
        visible: root._tracking
        x: root._target.x * root.width
        y: root._target.y * root.height
        width: root._target.width * root.width
        height: isNaN(root._target.height) ? width : root._target.height * root.height
        color: "transparent"
        border.color: _palette.colorRed
        border.width: 2
    }

    // What the operator draws before it goes to the camera.
    Rectangle {
        id: _drawn
        visible: _input.pressed && _input._dragged
        x: Math.min(_input._start.x, _input.mouseX)
        y: Math.min(_input._start.y, _input.mouseY)
        width: Math.abs(_input.mouseX - _input._start.x)
        height: Math.abs(_input.mouseY - _input._start.y)
        color: "transparent"
        border.color: _palette.colorYellow
        border.width: 1
    }

    MouseArea {
        id: _input
        objectName: "trackingInput"
        anchors.fill: parent
        enabled: root._enabled
        cursorShape: enabled ? Qt.CrossCursor : Qt.ArrowCursor

        property point _start
        readonly property bool _dragged: Math.abs(mouseX - _start.x) > 4 || Math.abs(mouseY - _start.y) > 4

        function _share(value, size) { return Math.max(0, Math.min(1, value / size)) }

        onPressed: function(mouse) { _start = Qt.point(mouse.x, mouse.y) }
        onReleased: function(mouse) {
            if (width <= 0 || height <= 0) {
                return
            }
            if (_dragged) {
                var left = _share(Math.min(_start.x, mouse.x), width)
                var top = _share(Math.min(_start.y, mouse.y), height)
                var right = _share(Math.max(_start.x, mouse.x), width)
                var bottom = _share(Math.max(_start.y, mouse.y), height)
                root.camera.startTracking(Qt.rect(left, top, right - left, bottom - top))
            } else {
                root.camera.startTracking(Qt.point(_share(mouse.x, width), _share(mouse.y, height)), root.pointRadius)
            }
        }
    }
}
