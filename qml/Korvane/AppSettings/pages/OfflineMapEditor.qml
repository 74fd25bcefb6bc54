import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtPositioning

import Korvane
import Korvane.Controls
import Korvane.FlightMap
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The editor of a new offline map set: the operator moves the map so that the framed area is the
// one to keep, chooses the map type and zoom range, sees how many tiles and bytes that is, names the
// set and starts its download (with the area's elevation tiles when chosen).
Dialog {
    id: root

    readonly property var _mapEngine: Korvane.mapEngineManager
    readonly property var _offline: Korvane.settingsManager.offlineMapsSettings
    readonly property var _flightMap: Korvane.settingsManager.flightMapSettings
    readonly property real _maxTiles: _offline.maxTilesForDownload.rawValue
    readonly property bool _tooManyTiles: _mapEngine.tileCount > _maxTiles
    // The set a download under this name would meet, its own or its elevation set's name; the box
    // and the list are named so that the check follows them.
    readonly property string _takenName: {
        _mapEngine.fetchElevation
        _mapEngine.tileSets.count
        return _mapEngine.takenName(_name.text, root.mapType)
    }
    readonly property bool _nameTaken: _takenName !== ""
    property string mapType: ""
    property bool _ready: false
    // Until the operator changes the zoom range, the first estimate lowers the deepest level until
    // the proposal fits the tile limit, so the editor never opens on a refusal.
    property bool _proposing: false
    readonly property int _proposalDeepestMapZoom: 18

    title: qsTr("New Offline Map Set")
    // Modal except while one of its drop-down lists is open, so that the wheel reaches the list
    // (DropDownLists); the shade stays as it is.
    modal: DropDownLists.openCount === 0
    dim: true
    Overlay.modeless: Rectangle { color: Qt.rgba(root.palette.shadow.r, root.palette.shadow.g, root.palette.shadow.b, 0.5) }
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - ScreenTools.defaultFontPixelWidth * 4, ScreenTools.defaultFontPixelWidth * 150)
    height: Math.min(parent.height - ScreenTools.defaultFontPixelHeight * 4, ScreenTools.defaultFontPixelHeight * 52)
    closePolicy: Popup.CloseOnEscape
    padding: ScreenTools.defaultFontPixelWidth

    KVXPalette {
        id: _palette
    }

    background: Rectangle {
        color: _palette.window
        border.color: _palette.groupBorder
        radius: ScreenTools.defaultFontPixelWidth / 2
    }

    header: KVXLabel {
        text: root.title
        padding: ScreenTools.defaultFontPixelWidth
        font.pointSize: ScreenTools.mediumFontPointSize
        font.bold: true
    }

    onAboutToShow: {
        _name.text = _mapEngine.getUniqueName()
        var fallback = _flightMap.mapProvider.rawValue + " " + _flightMap.mapType.rawValue
        var last = _mapEngine.loadSetting("lastMapType", fallback)
        mapType = _mapEngine.mapList.indexOf(last) >= 0 ? last : _mapEngine.mapList[0]
        _minZoom.value = _offline.minZoomLevelDownload.rawValue
        _maxZoom.value = _offline.maxZoomLevelDownload.rawValue
        _proposing = true
        _ready = true
        _estimate.restart()
    }
    onClosed: _ready = false
    onMapTypeChanged: {
        _setMapType()
        _estimate.restart()
    }

    function _setMapType() {
        var map = _mapLoader.item
        if (!map) {
            return
        }
        var types = map.plugin.supportedMapTypes
        for (var i = 0; i < types.length; i++) {
            if (types[i].name === mapType) {
                map.activeMapType = types[i]
                return
            }
        }
    }

    function _updateEstimate() {
        var map = _mapLoader.item
        if (!_ready || !map) {
            return
        }
        var topLeft = map.toCoordinate(Qt.point(_frame.x, _frame.y))
        var bottomRight = map.toCoordinate(Qt.point(_frame.x + _frame.width, _frame.y + _frame.height))
        _mapEngine.updateForCurrentView(topLeft.longitude, topLeft.latitude, bottomRight.longitude,
                                        bottomRight.latitude, _minZoom.value, _maxZoom.value, mapType)
        // A map not laid out yet has no area: the proposal waits for the first real estimate.
        if (!_proposing || !topLeft.isValid || !bottomRight.isValid || _mapEngine.tileCount === 0) {
            return
        }
        _proposing = false
        while (_mapEngine.tileCount > _maxTiles && _maxZoom.value > _minZoom.value) {
            _maxZoom.value = _maxZoom.value - 1
            _mapEngine.updateForCurrentView(topLeft.longitude, topLeft.latitude, bottomRight.longitude,
                                            bottomRight.latitude, _minZoom.value, _maxZoom.value, mapType)
        }
        // Even one zoom level is too many over this frame (a flight map that shows the whole earth, as
        // at the first start, and its elevation tiles with it): the map comes closer around its centre,
        // and the proposal starts over there with the stored range.
        if (_mapEngine.tileCount > _maxTiles && map.zoomLevel < _proposalDeepestMapZoom) {
            _proposing = true
            _maxZoom.value = _offline.maxZoomLevelDownload.rawValue
            map.zoomLevel = Math.floor(map.zoomLevel) + 1
        }
    }

    // The map moves in many small steps; one estimate after they settle.
    Timer {
        id: _estimate
        interval: 100
        onTriggered: root._updateEstimate()
    }

    RowLayout {
        anchors.fill: parent
        spacing: ScreenTools.defaultFontPixelWidth

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // Made only while the editor is shown, so a closed editor requests no tiles.
            Loader {
                id: _mapLoader
                anchors.fill: parent
                active: root.visible
                // Opens where the flight maps were left, so the set starts over the operator's area.
                sourceComponent: Map {
                    objectName: "offlineMapEditorMap"
                    plugin: Plugin { name: "Korvane" }
                    center: Korvane.flightMapPosition.isValid ? Korvane.flightMapPosition
                                                              : QtPositioning.coordinate(46.55, 7.98)
                    zoomLevel: Korvane.flightMapPosition.isValid ? Korvane.flightMapZoom : 12
                    onCenterChanged: _estimate.restart()
                    onZoomLevelChanged: _estimate.restart()
                    onWidthChanged: _estimate.restart()
                    onHeightChanged: _estimate.restart()
                    Component.onCompleted: root._setMapType()
                }
            }

            // The area the set covers: the map's view less a margin, so its edges stay visible.
            Rectangle {
                id: _frame
                anchors.fill: parent
                anchors.margins: Math.min(parent.width, parent.height) * 0.08
                color: "transparent"
                border.color: _palette.colorOrange
                border.width: 3
            }

            // Below the frame, in the margin the frame leaves.
            MapOfflineNotice {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: ScreenTools.defaultFontPixelHeight * 0.25
            }
        }

        ColumnLayout {
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 42
            Layout.maximumWidth: ScreenTools.defaultFontPixelWidth * 42
            Layout.fillHeight: true
            spacing: ScreenTools.defaultFontPixelHeight / 2

            KVXLabel { text: qsTr("Name") }
            KVXTextField {
                id: _name
                objectName: "offlineSetNameField"
                Layout.fillWidth: true
            }
            KVXLabel {
                objectName: "offlineSetNameTaken"
                Layout.fillWidth: true
                visible: root._nameTaken
                wrapMode: Text.WordWrap
                text: root._takenName === _name.text ? qsTr("A set of that name exists")
                                                     : qsTr("A set named \"%1\" exists").arg(root._takenName)
                color: _palette.warningText
            }

            KVXLabel { text: qsTr("Map type") }
            KVXComboBox {
                id: _type
                objectName: "offlineMapTypeBox"
                Layout.fillWidth: true
                model: _mapEngine.mapList
                currentIndex: Math.max(0, _mapEngine.mapList.indexOf(root.mapType))
                onActivated: function(index) { root.mapType = _mapEngine.mapList[index] }
            }

            KVXCheckBox {
                objectName: "offlineElevationBox"
                text: qsTr("Also fetch elevation data")
                checked: _mapEngine.fetchElevation
                onClicked: {
                    _mapEngine.fetchElevation = checked
                    _estimate.restart()
                }
            }

            KVXLabel { text: qsTr("Minimum zoom: %1").arg(_minZoom.value) }
            KVXSlider {
                id: _minZoom
                objectName: "offlineMinZoomSlider"
                Layout.fillWidth: true
                from: 1
                to: 20
                stepSize: 1
                snapMode: Slider.SnapAlways
                onMoved: {
                    root._proposing = false
                    if (value > _maxZoom.value) {
                        _maxZoom.value = value
                    }
                    _offline.minZoomLevelDownload.rawValue = value
                    _offline.maxZoomLevelDownload.rawValue = _maxZoom.value
                    _estimate.restart()
                }
            }

            KVXLabel { text: qsTr("Maximum zoom: %1").arg(_maxZoom.value) }
            KVXSlider {
                id: _maxZoom
                objectName: "offlineMaxZoomSlider"
                Layout.fillWidth: true
                from: 1
                to: 20
                stepSize: 1
                snapMode: Slider.SnapAlways
                onMoved: {
                    root._proposing = false
                    if (value < _minZoom.value) {
                        _minZoom.value = value
                    }
                    _offline.maxZoomLevelDownload.rawValue = value
                    _offline.minZoomLevelDownload.rawValue = _minZoom.value
                    _estimate.restart()
                }
            }

            GridLayout {
                columns: 2
                columnSpacing: ScreenTools.defaultFontPixelWidth
                KVXLabel { text: qsTr("Tiles") }
                KVXLabel { text: _mapEngine.tileCountStr; font.bold: true }
                KVXLabel { text: qsTr("Size") }
                KVXLabel { text: _mapEngine.tileSizeStr; font.bold: true }
            }

            KVXLabel {
                Layout.fillWidth: true
                visible: root._tooManyTiles
                wrapMode: Text.WordWrap
                text: qsTr("Too many tiles (at most %1): choose a smaller area or zoom range")
                      .arg(Number(root._maxTiles).toLocaleString(Qt.locale(), 'f', 0))
                color: _palette.warningText
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: ScreenTools.defaultFontPixelWidth

                KVXButton {
                    text: qsTr("Cancel")
                    onClicked: root.close()
                }
                KVXButton {
                    objectName: "offlineDownloadButton"
                    primary: true
                    text: qsTr("Download")
                    enabled: !root._tooManyTiles && !root._nameTaken && _name.text !== "" && _mapEngine.tileCount > 0
                    onClicked: {
                        _mapEngine.saveSetting("lastMapType", root.mapType)
                        _mapEngine.startDownload(_name.text, root.mapType)
                        root.close()
                    }
                }
            }
        }
    }
}
