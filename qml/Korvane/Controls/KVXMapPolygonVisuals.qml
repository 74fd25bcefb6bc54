import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location
import Korvane.ScreenTools
import Korvane.ShapeFileHelper

// An editable polygon on the map: its area and border, and while interactive a drag handle on
// every vertex (a click offers to delete it), a handle at the centre that moves the whole polygon,
// and a "+" handle in the middle of every edge that splits it. A polygon of fewer than
// three vertices gets a starting area in the middle of the map, either at once (createOnCompleted)
// or when the operator asks for it ("Basic"), or vertex by vertex from map clicks ("Trace"). While it
// is being edited its outline can be taken from a KML or SHP file, replacing what it had.
Item {
    id: root

    property var map: null
    property var mapPolygon: null
    property bool interactive: false
    property bool createOnCompleted: false
    property color interiorColor: "transparent"
    property color altColor: "transparent"
    property real interiorOpacity: 1
    property real borderWidth: 1
    property color borderColor: "black"

    readonly property bool _needsArea: mapPolygon !== null && mapPolygon.count < 3

    // A rectangle over the middle half of the map's width and height.
    function addDefaultPolygon() {
        if (!map || !mapPolygon) {
            return
        }
        var w = map.width, h = map.height
        var corners = [Qt.point(w * 0.3, h * 0.3), Qt.point(w * 0.7, h * 0.3), Qt.point(w * 0.7, h * 0.7),
                       Qt.point(w * 0.3, h * 0.7)]
        var vertices = []
        for (var i = 0; i < corners.length; i++) {
            vertices.push(PlanViewSupport.mapCoordinate(map.toCoordinate(corners[i])))
        }
        // One reset, so the views rebuild once for the whole rectangle.
        mapPolygon.beginReset()
        mapPolygon.clear()
        mapPolygon.appendVertices(vertices)
        mapPolygon.endReset()
    }

    Component.onCompleted: {
        if (createOnCompleted && _needsArea) {
            addDefaultPolygon()
        }
    }

    MapPolygon {
        objectName: "planPolygonArea"
        parent: root.map
        path: root.mapPolygon ? root.mapPolygon.path : []
        readonly property color _fill: root.mapPolygon && root.mapPolygon.showAltColor ? root.altColor : root.interiorColor
        // Only the inside is translucent: the border stays as strong as the item.
        color: Qt.rgba(_fill.r, _fill.g, _fill.b, _fill.a * root.interiorOpacity)
        opacity: root.opacity
        border.width: root.borderWidth
        border.color: root.borderColor
        // Under every line, which its veil would wash out.
        z: Korvane.zOrderWaypointLines - 1
    }

    Repeater {
        parent: root.map
        model: root.interactive && root.mapPolygon ? root.mapPolygon.pathModel : 0

        PlanMapMarker {
            objectName: "planPolygonVertex"
            map: root.map
            coordinate: model.object.coordinate
            small: true
            label: ""
            checked: root.mapPolygon.selectedVertex === index
            draggable: true
            onMoved: (coordinate) => root.mapPolygon.adjustVertex(index, coordinate)
            // A vertex dragged across the opposite edge turns the ring round; offsets and transects
            // rely on the clockwise order.
            onDragFinished: root.mapPolygon.verifyClockwiseWinding()
            onClicked: {
                root.mapPolygon.selectedVertex = index
                _vertexMenu.vertex = index
                _vertexMenu.popup(root.map, root.map.fromCoordinate(coordinate))
            }
        }
    }

    // The whole polygon moves with its centre; the vertices follow once the drag ends.
    PlanMapMarker {
        objectName: "planPolygonCenter"
        map: root.map
        visible: root.interactive && root.mapPolygon !== null && root.mapPolygon.isValid && !root.mapPolygon.traceMode
        coordinate: root.mapPolygon && root.mapPolygon.center.isValid ? root.mapPolygon.center : QtPositioning.coordinate()
        label: "\u2725"
        draggable: true
        clickable: false
        onDragStarted: root.mapPolygon.centerDrag = true
        onMoved: (coordinate) => root.mapPolygon.center = coordinate
        onDragFinished: root.mapPolygon.centerDrag = false
    }

    Menu {
        id: _vertexMenu
        objectName: "polygonVertexMenu"
        property int vertex: -1
        onClosed: {
            if (root.mapPolygon) {
                root.mapPolygon.selectedVertex = -1
            }
        }
        MenuItem {
            objectName: "polygonDeleteVertex"
            text: qsTr("Delete Vertex")
            // A polygon keeps at least three vertices.
            enabled: root.mapPolygon !== null && root.mapPolygon.count > 3
            onTriggered: root.mapPolygon.removeVertex(_vertexMenu.vertex)
        }
    }

    Repeater {
        parent: root.map
        model: root.interactive && root.mapPolygon && root.mapPolygon.count >= 3 && !root.mapPolygon.traceMode
               ? root.mapPolygon.count : 0

        PlanMapMarker {
            objectName: "planPolygonSplit"
            readonly property var _from: root.mapPolygon.path[index]
            readonly property var _to: root.mapPolygon.path[(index + 1) % root.mapPolygon.count]
            map: root.map
            coordinate: _from && _to ? _from.atDistanceAndAzimuth(_from.distanceTo(_to) / 2, _from.azimuthTo(_to))
                                     : QtPositioning.coordinate()
            small: true
            opacity: 0.7
            label: "+"
            onClicked: root.mapPolygon.splitPolygonSegment(index)
        }
    }

    // Tracing: every click on the map adds a vertex until "Done Tracing".
    MouseArea {
        parent: root.map
        anchors.fill: parent
        visible: root.interactive && root.mapPolygon !== null && root.mapPolygon.traceMode
        z: Korvane.zOrderWidgets - 1
        onClicked: (mouse) => root.mapPolygon.appendVertex(PlanViewSupport.mapCoordinate(
                                                               root.map.toCoordinate(Qt.point(mouse.x, mouse.y))))
    }

    Row {
        parent: root.map
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.top: parent ? parent.top : undefined
        anchors.topMargin: ScreenTools.defaultFontPixelHeight
        spacing: ScreenTools.defaultFontPixelWidth
        visible: root.interactive && root.mapPolygon !== null
        z: Korvane.zOrderWidgets

        KVXButton {
            objectName: "polygonBasic"
            text: qsTr("Basic")
            visible: root._needsArea && !root.mapPolygon.traceMode
            onClicked: root.addDefaultPolygon()
        }
        KVXButton {
            objectName: "polygonTrace"
            visible: root._needsArea || (root.mapPolygon !== null && root.mapPolygon.traceMode)
            text: root.mapPolygon && root.mapPolygon.traceMode ? qsTr("Done Tracing") : qsTr("Trace")
            onClicked: {
                if (root.mapPolygon.traceMode) {
                    root.mapPolygon.traceMode = false
                } else {
                    root.mapPolygon.clear()
                    root.mapPolygon.traceMode = true
                }
            }
        }
        KVXButton {
            objectName: "polygonLoadFile"
            text: qsTr("Load KML/SHP...")
            visible: root.mapPolygon !== null && !root.mapPolygon.traceMode
            onClicked: _shapeFileDialog.open()
        }
    }

    // A file that cannot be read leaves the outline as it was; the polygon shows why.
    KVXFileDialog {
        id: _shapeFileDialog
        objectName: "polygonFileDialog"
        title: qsTr("Select KML/SHP File")
        fileMode: FileDialog.OpenFile
        nameFilters: ShapeFileHelper.fileDialogKMLOrSHPFilters
        onAccepted: root.mapPolygon.loadKMLOrSHPFile(_fileController.urlToLocalFile(selectedFile))
    }

    KVXFileDialogController {
        id: _fileController
    }
}
