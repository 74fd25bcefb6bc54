import QtQuick

import Korvane
import Korvane.Controls
import Korvane.Palette
import Korvane.ScreenTools
import Korvane.Viewer3D
import Viewer3D.Models3D

// The 3D view over the fly view's map. Its manager (the OpenStreetMap reader and the reference
// coordinate) is made the first time the view opens while the 3D viewer is enabled, and goes when
// the viewer is disabled.
Item {
    id: root

    property bool isOpen: false
    // Distance of the download progress from the bottom edge, so a view can keep its own bar clear.
    property real overlayBottomMargin: ScreenTools.defaultFontPixelWidth

    readonly property var _settings: Korvane.settingsManager.viewer3DSettings
    readonly property bool _viewerEnabled: _settings.enabled.rawValue
    readonly property alias manager: _managerLoader.item
    readonly property alias view: _viewLoader.item

    objectName: "viewer3D"
    visible: isOpen
    enabled: isOpen

    function open() {
        if (!_viewerEnabled) {
            return
        }
        _managerLoader.active = true
        isOpen = true
    }

    function close() {
        isOpen = false
    }

    on_ViewerEnabledChanged: {
        if (!_viewerEnabled) {
            close()
            if (_viewLoader.item) {
                _viewLoader.item.viewer3DManager = null
            }
            _managerLoader.active = false
        }
    }

    KVXPalette {
        id: _palette
    }

    Loader {
        id: _managerLoader
        active: false
        sourceComponent: Component {
            Viewer3DManager { }
        }
        onLoaded: {
            if (_viewLoader.active && _viewLoader.item) {
                _viewLoader.item.viewer3DManager = item
            } else {
                _viewLoader.active = true
            }
        }
    }

    Loader {
        id: _viewLoader
        active: false
        anchors.fill: parent
        sourceComponent: Component {
            Viewer3DModel { }
        }
        onLoaded: {
            item.viewer3DManager = _managerLoader.item
            item.isViewer3DOpen = Qt.binding(function() { return root.isOpen })
        }
    }

    Viewer3DProgressBar {
        id: _progress
        objectName: "viewer3DProgressBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: root.overlayBottomMargin
        width: Math.max(parent.width * 0.2, ScreenTools.defaultFontPixelWidth * 24)
        progressValue: root.view ? root.view.textureDownloadProgress : 100
        progressText: qsTr("Downloading Imageries: ")
    }

    // What the operator is told about the scene, above the progress (and whatever the view keeps
    // clear at the bottom edge): why the file shows nothing, and tiles that never came (grey on the
    // ground).
    Column {
        objectName: "viewer3DNotices"
        anchors.bottom: _progress.visible ? _progress.top : parent.bottom
        anchors.bottomMargin: _progress.visible ? ScreenTools.defaultFontPixelHeight / 2 : root.overlayBottomMargin
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: ScreenTools.defaultFontPixelHeight / 2

        Viewer3DNotice {
            objectName: "viewer3DFileError"
            anchors.horizontalCenter: parent.horizontalCenter
            maxWidth: root.width * 0.6
            text: root.manager ? root.manager.osmParser.fileError : ""
        }

        Viewer3DNotice {
            objectName: "viewer3DTextureError"
            anchors.horizontalCenter: parent.horizontalCenter
            maxWidth: root.width * 0.6
            text: root.view ? root.view.textureError : ""
        }
    }
}
