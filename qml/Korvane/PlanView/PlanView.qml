import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Controls
import Korvane.FlightMap
import Korvane.Location
import Korvane.Palette
import Korvane.ScreenTools

// The page on which the operator edits a plan: the mission, the geofence and the rally points. It
// owns its plan, shows every element on the map (the layers not being edited faded and still), has
// the tool strip on the left, the layer tabs and the item editors on the right, the mission
// statistics in its tool bar on top and the terrain profile at the bottom. Every decision is the
// controllers'; the page only binds to them and asks before it loses the operator's work.
Item {
    id: root

    // Called by "Exit Plan"; the main window switches to the Fly view.
    property var exitPlanView: null
    // The main window's message dialog: (title, text, buttons, acceptFunction) → the dialog.
    property var showMessageDialog: null
    // False while the window refuses a view switch (a field with a bad value keeps its focus).
    property var allowViewSwitch: null

    property alias planMasterController: _planMaster
    property alias map: _map
    property alias toolStrip: _toolStrip

    readonly property int layerMission: 1
    readonly property int layerFence: 2
    readonly property int layerRally: 3
    readonly property int layerUTM: 4
    property int editingLayer: layerMission
    property bool addWaypointOnClick: false
    property bool addROIOnClick: false

    readonly property var _missionController: _planMaster.missionController
    readonly property var _geoFenceController: _planMaster.geoFenceController
    readonly property var _rallyPointController: _planMaster.rallyPointController
    readonly property var _controllerVehicle: _planMaster.controllerVehicle
    readonly property var _options: Korvane.corePlugin.options
    readonly property var _appSettings: Korvane.settingsManager.appSettings
    readonly property var _planViewSettings: Korvane.settingsManager.planViewSettings
    readonly property bool _missionLayer: editingLayer === layerMission
    readonly property bool _fenceLayer: editingLayer === layerFence
    readonly property bool _rallyLayer: editingLayer === layerRally
    readonly property bool _utmLayer: editingLayer === layerUTM
    readonly property real _margin: ScreenTools.defaultFontPixelWidth
    readonly property real _rightPanelWidth: Math.min(width / 3, ScreenTools.defaultFontPixelWidth * 30)
    readonly property int _nextIndex: _missionController.currentPlanViewVIIndex + 1

    objectName: "planView"

    KVXPalette {
        id: _palette
    }

    PlanMasterController {
        id: _planMaster
        objectName: "planMasterController"
        flyView: false
        Component.onCompleted: {
            start()
            missionController.setCurrentPlanViewSeqNum(0, true)
        }
        onPromptForPlanUsageOnVehicleChange: root._promptForPlanUsage()
    }

    KVXFileDialogController {
        id: _fileController
    }

    // ---- Page actions ----

    function message(title, text, buttons, acceptFunction) {
        if (showMessageDialog) {
            return showMessageDialog(title, text, buttons, acceptFunction)
        }
        var dialog = _messageComponent.createObject(root, { title: title, text: text,
                                                            buttons: buttons === undefined ? Dialog.Ok : buttons,
                                                            acceptFunction: acceptFunction === undefined ? null : acceptFunction })
        dialog.open()
        return dialog
    }

    function mapCenter() {
        return PlanViewSupport.mapCoordinate(_map.center)
    }

    function clearClickModes() {
        addWaypointOnClick = false
        addROIOnClick = false
    }

    // "" when the plan may go on; else the refusal is shown.
    function _refusedForSave(operation) {
        var title = _planMaster.notReadyForSaveTitle(operation)
        if (title === "") {
            return false
        }
        message(title, _planMaster.notReadyForSaveMessage(operation))
        return true
    }

    function upload() {
        if (_refusedForSave(qsTr("Upload"))) {
            return
        }
        var check = _missionController.sendToVehiclePreCheck()
        if (check === MissionController.SendToVehiclePreCheckStateOk) {
            _planMaster.sendToVehicle()
            return
        }
        var title = _planMaster.uploadPreCheckTitle(check)
        if (title === "") {
            return
        }
        if (check === MissionController.SendToVehiclePreCheckStateFirwmareVehicleMismatch) {
            message(title, _planMaster.uploadPreCheckText(check), Dialog.Ok | Dialog.Cancel,
                    function() { _planMaster.sendToVehicle() })
        } else {
            message(title, _planMaster.uploadPreCheckText(check))
        }
    }

    function download() {
        if (_planMaster.dirty) {
            message(qsTr("Plan overwrite"),
                    qsTr("You have unsaved/unsent changes. Loading from the Vehicle will lose these changes. Are you sure you want to load from the Vehicle?"),
                    Dialog.Yes | Dialog.Cancel, function() { _planMaster.loadFromVehicle() })
        } else {
            _planMaster.loadFromVehicle()
        }
    }

    function clearVehicle() {
        message(qsTr("Clear"),
                qsTr("Are you sure you want to remove all mission items and clear the mission from the vehicle?"),
                Dialog.Yes | Dialog.Cancel, function() {
                    _planMaster.removeAllFromVehicle()
                    _missionController.setCurrentPlanViewSeqNum(0, true)
                })
    }

    function openPlan() {
        if (_planMaster.dirty) {
            message(qsTr("Plan overwrite"),
                    qsTr("You have unsaved/unsent changes. Loading from a file will lose these changes. Are you sure you want to load from a file?"),
                    Dialog.Yes | Dialog.Cancel, function() { _openFileDialog(false, false) })
        } else {
            _openFileDialog(false, false)
        }
    }

    function savePlanAs() {
        if (!_refusedForSave(qsTr("Save"))) {
            _openFileDialog(true, false)
        }
    }

    // Saving into the current file is checked as any other save: no NaN altitudes, no incomplete
    // items written.
    function saveToCurrent() {
        if (!_refusedForSave(qsTr("Save"))) {
            _planMaster.saveToCurrent()
        }
    }

    function saveKml() {
        if (_missionController.visualItems.count <= 1) {
            message(qsTr("KML"), qsTr("You need at least one item to create a KML."))
            return
        }
        if (!_refusedForSave(qsTr("Save"))) {
            _openFileDialog(true, true)
        }
    }

    // What an accepted file dialog does; the tests call it with a file of their own.
    function loadPlanFile(file) {
        if (_planMaster.loadFromFile(file)) {
            fitMapToItems()
            _missionController.setCurrentPlanViewSeqNum(0, true)
            return true
        }
        return false
    }

    function savePlanFile(file, kml) {
        if (kml) {
            _planMaster.saveToKml(file)
        } else {
            _planMaster.saveToFile(file)
        }
    }

    // The missions folder of the save path, where plans are opened and saved first ("" while the
    // save path has none).
    function missionsFolder() {
        return _appSettings.missionSavePath
    }

    // The platform's way: a "#" in a folder's name would cut it short in a URL made by hand.
    function _folderUrl(path) {
        return _fileController.folderUrl(path)
    }

    function _openFileDialog(saving, kml) {
        if (saving) {
            _saveDialog.kml = kml
            var name = _planMaster.currentPlanFile !== "" && !kml
                    ? _planMaster.currentPlanFile.substring(_planMaster.currentPlanFile.lastIndexOf("/") + 1) : ""
            _saveDialog.openIn(missionsFolder(), name)
        } else {
            // Set at each opening: the dialog's own navigation replaces what a binding gave it.
            var folder = missionsFolder()
            if (folder !== "") {
                _fileDialog.currentFolder = _folderUrl(folder)
            }
            _fileDialog.open()
        }
    }

    function createPlan(creator) {
        var create = function() {
            creator.createPlan(PlanViewSupport.mapCoordinate(_map.toCoordinate(
                Qt.point((_toolStrip.x + _toolStrip.width + _rightPanel.x) / 2, _map.height / 2))))
            _toolStrip.closeDropPanel()
        }
        if (_planMaster.containsItems) {
            message(qsTr("Create Plan"), qsTr("Are you sure you want to remove current plan and create a new plan? "),
                    Dialog.Yes | Dialog.No, create)
        } else {
            create()
        }
    }

    // The map shows every item of the plan with a margin.
    function fitMapToItems() {
        var coordinates = []
        var items = _missionController.visualItems
        for (var i = 0; i < items.count; i++) {
            var item = items.get(i)
            if (item.specifiesCoordinate && item.coordinate.isValid) {
                coordinates.push(item.coordinate)
            }
            if (item.exitCoordinate && item.exitCoordinate.isValid) {
                coordinates.push(item.exitCoordinate)
            }
            // A pattern reaches beyond its entry and exit: its whole area is fitted, the flown
            // extent (its bounding cube) and the outline, which a pattern just read from a file has
            // before its transects are laid.
            var cube = item.boundingCube
            if (cube && cube.isValid()) {
                coordinates.push(QtPositioning.coordinate(cube.pointNW.latitude, cube.pointNW.longitude))
                coordinates.push(QtPositioning.coordinate(cube.pointSE.latitude, cube.pointSE.longitude))
            }
            var outline = item.surveyAreaPolygon ? item.surveyAreaPolygon
                                                 : (item.structurePolygon ? item.structurePolygon : null)
            if (outline) {
                var path = outline.path
                for (var j = 0; j < path.length; j++) {
                    coordinates.push(path[j])
                }
            }
        }
        fitMapToCoordinates(coordinates)
    }

    // The part of the map, in the map's coordinates, that the tool strip, the right panel and the
    // terrain panel leave free.
    function _freeMapRect() {
        var left = _map.mapFromItem(_toolStrip, _toolStrip.width, 0).x + _margin
        var right = _map.mapFromItem(_rightPanel, 0, 0).x - _margin
        var bottom = _terrainStatus.visible ? _map.mapFromItem(_terrainStatus, 0, 0).y - _margin : _map.height
        if (right - left < _map.width / 4) {
            left = 0
            right = _map.width
        }
        return Qt.rect(left, 0, right - left, Math.max(1, bottom))
    }

    function fitMapToCoordinates(coordinates) {
        if (coordinates.length === 0) {
            return
        }
        var free = _freeMapRect()
        var north = -90, south = 90, east = -180, west = 180
        for (var i = 0; i < coordinates.length; i++) {
            north = Math.max(north, coordinates[i].latitude)
            south = Math.min(south, coordinates[i].latitude)
            east = Math.max(east, coordinates[i].longitude)
            west = Math.min(west, coordinates[i].longitude)
        }
        var bounds = QtPositioning.rectangle(QtPositioning.coordinate(north, west), QtPositioning.coordinate(south, east))
        var target = coordinates[0]
        if (coordinates.length > 1 && bounds.isValid) {
            target = bounds.center
            _map.center = target
            // The bounds in pixels at the present zoom, from the metres a pixel spans at the centre:
            // corners outside the view have no screen position to measure.
            var here = _map.toCoordinate(Qt.point(_map.width / 2, _map.height / 2))
            var across = _map.toCoordinate(Qt.point(_map.width / 2 + 100, _map.height / 2))
            var metresPerPixel = here.distanceTo(across) / 100
            if (metresPerPixel > 0) {
                var spanX = Math.max(1, bounds.topLeft.distanceTo(QtPositioning.coordinate(bounds.topLeft.latitude,
                                                                                          bounds.bottomRight.longitude)) / metresPerPixel)
                var spanY = Math.max(1, bounds.topLeft.distanceTo(QtPositioning.coordinate(bounds.bottomRight.latitude,
                                                                                          bounds.topLeft.longitude)) / metresPerPixel)
                var scale = Math.min(free.width * 0.8 / spanX, free.height * 0.8 / spanY)
                _map.zoomLevel = Math.min(_map.zoomLevel + Math.log(scale) / Math.LN2, 20)
            }
        }
        // The target at the free part's centre: the map's centre moves by the difference.
        _map.center = target
        var dx = free.x + free.width / 2 - _map.width / 2
        var dy = free.y + free.height / 2 - _map.height / 2
        var centre = _map.toCoordinate(Qt.point(_map.width / 2 - dx, _map.height / 2 - dy))
        if (centre.isValid) {
            _map.center = centre
        }
    }

    // The question is about the plan on this page: asked while the page is shown, else kept until the
    // operator comes back to it (a modal over the Fly view would stand in the way of flying).
    property bool _planUsagePending: false

    function _promptForPlanUsage() {
        if (_planUsageDialog.opened) {
            return
        }
        if (!visible) {
            _planUsagePending = true
            return
        }
        _planUsageDialog.open()
    }

    function _mapClicked(point) {
        _map.forceActiveFocus()
        if (allowViewSwitch && !allowViewSwitch()) {
            return
        }
        var coordinate = PlanViewSupport.mapCoordinate(_map.toCoordinate(point))
        if (!coordinate.isValid) {
            return
        }
        if (_missionLayer || _utmLayer) {
            if (addWaypointOnClick) {
                _missionController.insertSimpleMissionItem(coordinate, _nextIndex, true)
            } else if (addROIOnClick) {
                _missionController.insertROIMissionItem(coordinate, _nextIndex, true)
                addROIOnClick = false
            }
        } else if (_rallyLayer) {
            if (_rallyPointController.supported && addWaypointOnClick) {
                _rallyPointController.addPoint(coordinate)
            }
        }
    }

    onVisibleChanged: {
        if (!visible) {
            return
        }
        _openMapView()
        if (_planUsagePending) {
            _planUsagePending = false
            _promptForPlanUsage()
        } else if (!_planMaster.containsItems) {
            _toolStrip.openFileAction()
        }
    }

    function _openMapView() {
        var gcs = Korvane.kvxPositionManger ? Korvane.kvxPositionManger.gcsPosition : QtPositioning.coordinate()
        var view = PlanViewSupport.openingMapView(Korvane.flightMapPosition, Korvane.flightMapZoom,
                                                  _missionController.plannedHomePosition,
                                                  gcs ? gcs : QtPositioning.coordinate())
        if (view.center.isValid) {
            _map.center = view.center
        }
        _map.zoomLevel = view.zoom
    }

    Component.onCompleted: {
        if (visible) {
            _openMapView()
        }
        if (visible && !_planMaster.containsItems) {
            Qt.callLater(_toolStrip.openFileAction)
        }
    }

    Connections {
        target: root._missionController
        function onNewItemsFromVehicle() {
            if (root._missionController.visualItems.count > 1) {
                root.fitMapToItems()
            }
            root._missionController.setCurrentPlanViewSeqNum(0, true)
        }
        // Past a landing the plan takes no more waypoints: the click mode ends with the action's
        // enabling, rather than adding waypoints behind a disabled button.
        function onFlyThroughCommandsAllowedChanged() {
            if (!root._missionController.flyThroughCommandsAllowed && !root._rallyLayer) {
                root.addWaypointOnClick = false
            }
        }
    }

    Connections {
        target: root._appSettings.defaultMissionItemAltitude
        function onRawValueChanged() {
            if (root._missionController.visualItems.count > 1) {
                root.message(qsTr("Apply new altitude"),
                             qsTr("You have changed the default altitude for mission items. Would you like to apply that altitude to all the items in the current mission?"),
                             Dialog.Yes | Dialog.No, function() { root._missionController.applyDefaultMissionAltitude() })
            }
        }
    }

    // ---- Tool bar ----

    PlanViewToolBar {
        id: _toolBar
        objectName: "planViewToolBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        planMasterController: _planMaster
        onExitRequested: {
            if (root.exitPlanView) {
                root.exitPlanView()
            }
        }
        onUploadRequested: root.upload()
    }

    // ---- Map ----

    Item {
        id: _mapArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: _toolBar.bottom
        anchors.bottom: parent.bottom
        clip: true

        FlightMap {
            id: _map
            objectName: "planViewMap"
            anchors.fill: parent

            Repeater {
                objectName: "planItemVisuals"
                model: root._missionController.visualItems

                MissionItemMapVisual {
                    map: _map
                    vehicle: root._controllerVehicle
                    missionItem: model.object
                    visualOpacity: root._missionLayer || root._utmLayer ? 1 : 0.5
                    interactive: root._missionLayer || root._utmLayer
                    onClicked: (sequenceNumber) => root._missionController.setCurrentPlanViewSeqNum(sequenceNumber, false)
                }
            }

            MissionLineView {
                objectName: "planMissionLine"
                map: _map
                model: root._missionController.simpleFlightPathSegments
                opacity: root._missionLayer || root._utmLayer ? 1 : 0.5
            }

            MapSegmentLines {
                objectName: "planDirectionArrows"
                parent: _map
                visible: root._missionLayer
                model: root._missionController.directionArrows
                drawLines: false
                arrowPosition: 3
                lineWidth: 3
                color: _palette.mapMissionTrajectory
                z: Korvane.zOrderWaypointLines + 1
            }

            MapSegmentLines {
                objectName: "planIncompleteLines"
                parent: _map
                model: root._missionController.incompleteComplexItemLines
                lineWidth: 1
                color: "red"
                z: Korvane.zOrderWaypointLines
            }

            PlanMapMarker {
                id: _splitIndicator
                objectName: "planSplitIndicator"
                readonly property var _segment: root._missionController.splitSegment
                // Both ends read in a binding: the point follows a move of either end and a new
                // segment alike (a handler assigning the point would cut the binding to the segment).
                readonly property var _ends: _segment ? [_segment.coordinate1, _segment.coordinate2] : []
                map: _map
                visible: root._missionLayer && _segment !== null && coordinate.isValid
                coordinate: _ends.length === 2 ? PlanViewSupport.splitPoint(_segment) : QtPositioning.coordinate()
                label: "+"
                small: true
                z: Korvane.zOrderWaypointIndicators + 1
                onClicked: root._missionController.insertSimpleMissionItem(coordinate,
                                                                          root._missionController.currentPlanViewVIIndex, true)
            }

            Repeater {
                model: Korvane.multiVehicleManager.vehicles

                VehicleMapItem {
                    objectName: "planVehicle"
                    vehicle: object
                    map: _map
                    isActive: object === Korvane.multiVehicleManager.activeVehicle
                    showLabel: Korvane.multiVehicleManager.vehicles.count > 1
                    opacity: 0.8
                }
            }

            // The vehicle's own home, beside the plan's launch point (which the vehicle's home does
            // not move in this view).
            PositionMapItem {
                objectName: "planVehicleHome"
                readonly property var _vehicle: _planMaster.offline ? null : Korvane.multiVehicleManager.activeVehicle
                position: _vehicle ? QtPositioning.coordinate(_vehicle.homePosition.latitude, _vehicle.homePosition.longitude,
                                                              _vehicle.homePosition.altitude)
                                   : QtPositioning.coordinate()
                label: "H"
                color: "#4caf50"
                z: Korvane.zOrderVehicles
            }

            GeoFenceMapVisuals {
                map: _map
                geoFenceController: root._geoFenceController
                homePosition: root._missionController.plannedHomePosition
                interactive: root._fenceLayer
                opacity: root._fenceLayer ? 1 : 0.5
            }

            RallyPointMapVisuals {
                map: _map
                rallyPointController: root._rallyPointController
                interactive: root._rallyLayer
                opacity: root._rallyLayer ? 1 : 0.5
            }

            TapHandler {
                onTapped: (eventPoint) => root._mapClicked(eventPoint.position)
            }
        }
    }

    // ---- Tool strip ----

    ToolStripActionList {
        id: _toolStripActions
        model: [
            ToolStripAction {
                id: _fileAction
                objectName: "fileAction"
                text: qsTr("File")
                iconSource: "qrc:/InstrumentValueIcons/bookmark copy 3.svg"
                alternateIconSource: "qrc:/InstrumentValueIcons/warning.svg"
                showAlternateIcon: _planMaster.dirty
                enabled: !_planMaster.syncInProgress
                dropPanelComponent: _filePanelComponent
                onCheckedChanged: (isChecked) => { if (isChecked) root.clearClickModes() }
            },
            ToolStripAction {
                objectName: "takeoffAction"
                text: qsTr("Takeoff")
                iconSource: "qrc:/InstrumentValueIcons/arrow-thick-up.svg"
                enabled: root._missionController.isInsertTakeoffValid
                visible: (root._missionLayer || root._utmLayer) && !root._controllerVehicle.rover
                onTriggered: {
                    root.clearClickModes()
                    root._missionController.insertTakeoffItem(root.mapCenter(), root._nextIndex, true)
                }
            },
            ToolStripAction {
                id: _waypointAction
                objectName: "waypointAction"
                text: root._rallyLayer ? qsTr("Rally Point") : qsTr("Waypoint")
                iconSource: "qrc:/InstrumentValueIcons/travel-walk.svg"
                checkable: true
                checked: root.addWaypointOnClick
                enabled: root._rallyLayer ? true : root._missionController.flyThroughCommandsAllowed
                visible: root._missionLayer || root._rallyLayer || root._utmLayer
                onTriggered: {
                    root.addWaypointOnClick = checked
                    if (checked) {
                        root.addROIOnClick = false
                    }
                    // The strip set checked itself; the page's mode decides from now on.
                    checked = Qt.binding(function() { return root.addWaypointOnClick })
                }
            },
            ToolStripAction {
                id: _roiAction
                objectName: "roiAction"
                text: root._missionController.isROIActive ? qsTr("Cancel ROI") : qsTr("ROI")
                iconSource: "qrc:/InstrumentValueIcons/compass.svg"
                checkable: !root._missionController.isROIActive
                checked: root.addROIOnClick
                enabled: !root._missionController.onlyInsertTakeoffValid
                visible: root._missionLayer && root._controllerVehicle.roiModeSupported
                onTriggered: {
                    if (root._missionController.isROIActive) {
                        root.clearClickModes()
                        root._missionController.insertCancelROIMissionItem(root._nextIndex, true)
                    } else {
                        root.addROIOnClick = checked
                        if (checked) {
                            root.addWaypointOnClick = false
                        }
                    }
                    checked = Qt.binding(function() { return root.addROIOnClick })
                }
            },
            ToolStripAction {
                objectName: "patternAction"
                readonly property var _names: root._missionController.complexMissionItemNames
                text: _names.length === 1 ? _names[0] : qsTr("Pattern")
                iconSource: "qrc:/InstrumentValueIcons/satellite.svg"
                enabled: root._missionController.flyThroughCommandsAllowed
                visible: root._missionLayer
                dropPanelComponent: _names.length > 1 ? _patternPanelComponent : null
                onCheckedChanged: (isChecked) => { if (isChecked) root.clearClickModes() }
                onTriggered: {
                    root.clearClickModes()
                    if (_names.length === 1) {
                        root._missionController.insertComplexMissionItem(_names[0], root.mapCenter(), root._nextIndex, true)
                    }
                }
            },
            ToolStripAction {
                objectName: "landAction"
                text: root._controllerVehicle.multiRotor ? qsTr("Return") : qsTr("Land")
                iconSource: root._controllerVehicle.multiRotor ? "qrc:/InstrumentValueIcons/home.svg"
                                                               : "qrc:/InstrumentValueIcons/arrow-thick-down.svg"
                enabled: root._missionController.isInsertLandValid
                visible: root._missionLayer || root._utmLayer
                onTriggered: {
                    root.clearClickModes()
                    root._missionController.insertLandItem(root.mapCenter(), root._nextIndex, true)
                }
            },
            ToolStripAction {
                objectName: "centerAction"
                text: qsTr("Center")
                iconSource: "qrc:/InstrumentValueIcons/arrow-simple-down.svg"
                dropPanelComponent: _centerPanelComponent
                onCheckedChanged: (isChecked) => { if (isChecked) root.clearClickModes() }
            }
        ]
    }

    ToolStrip {
        id: _toolStrip
        objectName: "planToolStrip"
        anchors.left: parent.left
        anchors.top: _mapArea.top
        anchors.margins: root._margin
        model: _toolStripActions
        maxHeight: _mapArea.height - root._margin * 2

        function openFileAction() {
            _toolStrip.openDropPanel(_fileAction)
        }
    }

    Component {
        id: _filePanelComponent
        PlanFilePanel {
            planView: root
            planMasterController: _planMaster
        }
    }

    Component {
        id: _patternPanelComponent
        ColumnLayout {
            objectName: "patternPanel"
            spacing: ScreenTools.defaultFontPixelHeight / 2
            KVXLabel { text: qsTr("Create complex pattern:") }
            Repeater {
                model: root._missionController.complexMissionItemNames
                KVXButton {
                    Layout.fillWidth: true
                    text: modelData
                    onClicked: {
                        root._missionController.insertComplexMissionItem(modelData, root.mapCenter(), root._nextIndex, true)
                        _toolStrip.closeDropPanel()
                    }
                }
            }
        }
    }

    Component {
        id: _centerPanelComponent
        ColumnLayout {
            objectName: "centerPanel"
            spacing: ScreenTools.defaultFontPixelHeight / 2
            KVXLabel { text: qsTr("Center map on:") }
            KVXButton {
                Layout.fillWidth: true
                text: qsTr("Mission")
                onClicked: { root.fitMapToItems(); _toolStrip.closeDropPanel() }
            }
            KVXButton {
                Layout.fillWidth: true
                text: qsTr("Launch")
                enabled: root._missionController.plannedHomePosition.isValid
                onClicked: { _map.center = root._missionController.plannedHomePosition; _toolStrip.closeDropPanel() }
            }
            KVXButton {
                Layout.fillWidth: true
                text: qsTr("Vehicle")
                enabled: Korvane.multiVehicleManager.activeVehicle !== null
                         && Korvane.multiVehicleManager.activeVehicle.coordinate.isValid
                onClicked: { _map.center = Korvane.multiVehicleManager.activeVehicle.coordinate; _toolStrip.closeDropPanel() }
            }
        }
    }

    // ---- Right panel ----

    Rectangle {
        id: _rightPanel
        objectName: "planRightPanel"
        anchors.right: parent.right
        anchors.top: _mapArea.top
        anchors.bottom: parent.bottom
        anchors.margins: root._margin
        width: root._rightPanelWidth
        // Its own background: the light grey map under the panel's texts left them unreadable.
        color: _palette.window
        radius: root._margin / 2

        // The wheel over the panel scrolls its lists and never reaches the map below (an item list
        // at its end, or too short to scroll, lets the wheel through).
        MouseArea {
            objectName: "rightPanelWheelCatcher"
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => { wheel.accepted = true }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: root._margin / 2

            TabBar {
                id: _layerTabs
                objectName: "planLayerTabs"
                Layout.fillWidth: true
                visible: root._options.enablePlanViewSelector
                readonly property var _layers: Korvane.utmspSupported ? [root.layerMission, root.layerRally, root.layerUTM]
                                                                      : [root.layerMission, root.layerFence, root.layerRally]
                onCurrentIndexChanged: {
                    root.editingLayer = _layers[currentIndex]
                    root.clearClickModes()
                }

                TabButton {
                    text: qsTr("Mission")
                }
                TabButton {
                    text: Korvane.utmspSupported ? qsTr("Rally") : qsTr("Fence")
                    enabled: Korvane.utmspSupported ? root._rallyPointController.supported : root._geoFenceController.supported
                }
                TabButton {
                    text: Korvane.utmspSupported ? qsTr("UTM-Adapter") : qsTr("Rally")
                    enabled: Korvane.utmspSupported ? true : root._rallyPointController.supported
                }
            }

            KVXListView {
                id: _missionItemList
                objectName: "missionItemList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root._missionLayer || root._utmLayer
                clip: true
                spacing: root._margin / 2
                model: root._missionController.visualItems
                currentIndex: root._missionController.currentPlanViewVIIndex
                highlightMoveDuration: 250
                highlightFollowsCurrentItem: true

                // The scroll bar keeps its own strip at the right instead of lying over the editors'
                // units. Always kept: a strip that came and went with the bar would change the
                // editors' heights, and with them whether the bar is needed.
                readonly property real _barWidth: ScrollBar.vertical ? ScrollBar.vertical.width : 0

                delegate: MissionItemEditor {
                    width: _missionItemList.width - _missionItemList._barWidth
                    map: _map
                    masterController: _planMaster
                    missionItem: model.object
                    itemIndex: index
                    waypointsOnlyMode: root._options.missionWaypointsOnly
                    onClicked: root._missionController.setCurrentPlanViewSeqNum(model.object.sequenceNumber, false)
                    onRemove: root._missionController.removeVisualItem(index)
                    onSelectNextNotReadyItem: {
                        var items = root._missionController.visualItems
                        for (var i = 0; i < items.count; i++) {
                            if (items.get(i).readyForSaveState === VisualMissionItem.NotReadyForSaveData) {
                                root._missionController.setCurrentPlanViewSeqNum(items.get(i).sequenceNumber, true)
                                break
                            }
                        }
                    }
                }
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root._fenceLayer
                clip: true
                contentHeight: _fenceEditor.implicitHeight
                GeoFenceEditor {
                    id: _fenceEditor
                    objectName: "geoFenceEditor"
                    width: parent.width
                    geoFenceController: root._geoFenceController
                    map: _map
                }
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root._rallyLayer
                clip: true
                contentHeight: _rallyColumn.implicitHeight
                ColumnLayout {
                    id: _rallyColumn
                    width: parent.width
                    RallyPointEditorHeader {
                        Layout.fillWidth: true
                        rallyPointController: root._rallyPointController
                    }
                    RallyPointItemEditor {
                        objectName: "rallyPointEditor"
                        Layout.fillWidth: true
                        visible: root._rallyPointController.points.count > 0
                        rallyPoint: root._rallyPointController.currentRallyPoint
                        rallyPointController: root._rallyPointController
                    }
                }
            }
        }
    }

    // Why the map stays grey where no tile was downloaded: in the free space between the tool strip
    // and the right panel, at the foot of the map (above the terrain panel while that shows), where
    // neither the tool strip's panels (the File panel an empty plan opens) nor the pattern's KML
    // button cover it.
    MapOfflineNotice {
        anchors.bottom: _terrainStatus.visible ? _terrainStatus.top : parent.bottom
        anchors.bottomMargin: root._margin * 2
        x: Math.max(_toolStrip.x + _toolStrip.width + root._margin,
                    (_toolStrip.x + _toolStrip.width + _rightPanel.x - width) / 2)
        z: 1
    }

    // ---- Terrain status ----

    TerrainStatus {
        id: _terrainStatus
        anchors.left: _mapScale.right
        anchors.right: _rightPanel.left
        anchors.bottom: parent.bottom
        anchors.margins: root._margin
        height: ScreenTools.defaultFontPixelHeight * 7
        missionController: root._missionController
        visible: root._missionLayer && root._options.showMissionStatus
                 && root._planViewSettings.showMissionItemStatus.rawValue
                 && root._missionController.visualItems.count > 1
    }

    MapScale {
        id: _mapScale
        objectName: "planMapScale"
        anchors.left: _toolStrip.right
        anchors.bottom: parent.bottom
        anchors.margins: root._margin
        anchors.bottomMargin: root._margin * 2
        map: _map
    }

    KVXButton {
        objectName: "terrainStatusToggle"
        anchors.left: _mapScale.left
        anchors.bottom: _mapScale.top
        anchors.bottomMargin: root._margin / 2
        visible: root._missionLayer && root._options.showMissionStatus
        text: qsTr("Terrain")
        checkable: true
        checked: root._planViewSettings.showMissionItemStatus.rawValue
        onClicked: root._planViewSettings.showMissionItemStatus.rawValue = checked
    }

    // ---- Dialogs ----

    Component {
        id: _messageComponent
        KVXMessageDialog { }
    }

    KVXFileDialog {
        id: _fileDialog
        objectName: "planFileDialog"
        title: qsTr("Select Plan File")
        fileMode: FileDialog.OpenFile
        nameFilters: _planMaster.loadNameFilters
        onAccepted: root.loadPlanFile(_fileController.urlToLocalFile(selectedFile))
    }

    PlanSaveDialog {
        id: _saveDialog
        property bool kml: false
        title: kml ? qsTr("Save KML") : qsTr("Save Plan")
        extension: kml ? _planMaster.kmlFileExtension : _planMaster.fileExtension
        acceptFunction: function(file) { root.savePlanFile(file, kml) }
    }

    Dialog {
        id: _planUsageDialog
        objectName: "planUsageDialog"
        readonly property bool _offline: _planMaster.offline
        title: _offline ? qsTr("Plan View - Vehicle Disconnected") : qsTr("Plan View - Vehicle Changed")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            color: _palette.window
            border.color: _palette.groupBorder
            radius: root._margin / 2
        }
        header: KVXLabel {
            text: _planUsageDialog.title
            padding: root._margin
            font.bold: true
        }
        ColumnLayout {
            // Wide enough for the longer button's whole text, never wider than the page allows.
            width: Math.min(Math.max(ScreenTools.defaultFontPixelWidth * 50, _usageTextWidth.width + _usageLoad.leftPadding
                                     + _usageLoad.rightPadding + root._margin * 2), root.width * 0.8)
            TextMetrics {
                id: _usageTextWidth
                font: _usageLoad.font
                text: qsTr("Discard Unsaved Changes, Load New Plan From Vehicle")
            }
            spacing: root._margin
            KVXLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: _planUsageDialog._offline
                      ? qsTr("The vehicle associated with the plan in the Plan View is no longer available. What would you like to do with that plan?")
                      : qsTr("The plan being worked on in the Plan View is not from the current vehicle. What would you like to do with that plan?")
            }
            KVXButton {
                id: _usageLoad
                objectName: "planUsageLoad"
                Layout.fillWidth: true
                // Translated once: the plan's dirty flag is announced again with each edit.
                readonly property string _discardText: qsTr("Discard Unsaved Changes")
                readonly property string _discardAndLoadText: qsTr("Discard Unsaved Changes, Load New Plan From Vehicle")
                readonly property string _loadText: qsTr("Load New Plan From Vehicle")
                text: _planMaster.dirty ? (_planUsageDialog._offline ? _discardText : _discardAndLoadText) : _loadText
                onClicked: {
                    _planMaster.showPlanFromManagerVehicle()
                    _planUsageDialog.close()
                }
            }
            KVXButton {
                id: _usageKeep
                objectName: "planUsageKeep"
                Layout.fillWidth: true
                text: _planUsageDialog._offline ? qsTr("Keep Current Plan") : qsTr("Keep Current Plan, Don't Update From Vehicle")
                onClicked: {
                    if (!_planUsageDialog._offline) {
                        _planMaster.dirty = true
                    }
                    _planUsageDialog.close()
                }
            }
        }
    }
}
