import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtPositioning

import Korvane
import Korvane.Controllers
import Korvane.Location
import Korvane.ScreenTools
import Korvane.ShapeFileHelper

// An editable polyline on the map: the line and, while interactive, a drag handle on every vertex
// (a click on it offers "Delete Vertex") and a "+" handle in the middle of every leg that splits it. A line of fewer than two vertices
// gets a starting line across the middle of the map when createOnCompleted is set. While it is
// edited its path can be taken from a line in a KML file, replacing what it had.
Item {
    id: root

    property var map: null
    property var mapPolyline: null
    property bool interactive: false
    property bool createOnCompleted: false
    property real lineWidth: 3
    property color lineColor: "#be781c"

    function addDefaultPolyline() {
        if (!map || !mapPolyline) {
            return
        }
        // One reset, so the views rebuild once for the whole line.
        mapPolyline.beginReset()
        mapPolyline.clear()
        mapPolyline.appendVertex(PlanViewSupport.mapCoordinate(map.toCoordinate(Qt.point(map.width * 0.3, map.height / 2))))
        mapPolyline.appendVertex(PlanViewSupport.mapCoordinate(map.toCoordinate(Qt.point(map.width * 0.7, map.height / 2))))
        mapPolyline.endReset()
    }

    Component.onCompleted: {
        if (createOnCompleted && mapPolyline && mapPolyline.count < 2) {
            addDefaultPolyline()
        }
    }

    MapPolyline {
        objectName: "planPolylineLine"
        parent: root.map
        path: root.mapPolyline ? root.mapPolyline.path : []
        line.width: root.lineWidth
        line.color: root.lineColor
        opacity: root.opacity
        z: Korvane.zOrderMapItems - 1
    }

    Repeater {
        parent: root.map
        model: root.interactive && root.mapPolyline ? root.mapPolyline.pathModel : 0

        PlanMapMarker {
            objectName: "planPolylineVertex"
            map: root.map
            coordinate: model.object.coordinate
            small: true
            label: ""
            checked: root.mapPolyline.selectedVertex === index
            draggable: true
            onMoved: (coordinate) => root.mapPolyline.adjustVertex(index, coordinate)
            onClicked: {
                root.mapPolyline.selectedVertex = index
                _vertexMenu.vertex = index
                _vertexMenu.popup(root.map, root.map.fromCoordinate(coordinate))
            }
        }
    }

    Menu {
        id: _vertexMenu
        objectName: "polylineVertexMenu"
        property int vertex: -1
        onClosed: {
            if (root.mapPolyline) {
                root.mapPolyline.selectedVertex = -1
            }
        }
        MenuItem {
            objectName: "polylineDeleteVertex"
            text: qsTr("Delete Vertex")
            // A line keeps at least two vertices.
            enabled: root.mapPolyline !== null && root.mapPolyline.count > 2
            onTriggered: root.mapPolyline.removeVertex(_vertexMenu.vertex)
        }
    }

    Repeater {
        parent: root.map
        model: root.interactive && root.mapPolyline && root.mapPolyline.count >= 2 ? root.mapPolyline.count - 1 : 0

        PlanMapMarker {
            readonly property var _from: root.mapPolyline.path[index]
            readonly property var _to: root.mapPolyline.path[index + 1]
            map: root.map
            coordinate: _from && _to ? _from.atDistanceAndAzimuth(_from.distanceTo(_to) / 2, _from.azimuthTo(_to))
                                     : QtPositioning.coordinate()
            small: true
            opacity: 0.7
            label: "+"
            onClicked: root.mapPolyline.splitSegment(index)
        }
    }

    KVXButton {
        objectName: "polylineLoadFile"
        parent: root.map
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.top: parent ? parent.top : undefined
        anchors.topMargin: ScreenTools.defaultFontPixelHeight
        visible: root.interactive && root.mapPolyline !== null
        z: Korvane.zOrderWidgets
        text: qsTr("Load KML...")
        onClicked: _kmlFileDialog.open()
    }

    // A file that cannot be read leaves the path as it was; the polyline shows why.
    KVXFileDialog {
        id: _kmlFileDialog
        objectName: "polylineFileDialog"
        title: qsTr("Select KML File")
        fileMode: FileDialog.OpenFile
        nameFilters: ShapeFileHelper.fileDialogKMLFilters
        onAccepted: root.mapPolyline.loadKMLFile(_fileController.urlToLocalFile(selectedFile))
    }

    KVXFileDialogController {
        id: _fileController
    }
}
