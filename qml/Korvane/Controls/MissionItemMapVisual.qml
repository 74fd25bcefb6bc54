import QtQuick

// Puts a plan item's own map drawing (the component its mapVisualQML names, beside this file) on
// the map, keeps its opacity and interactivity bound, and passes its clicks on. The drawing goes
// with this object.
Item {
    id: root

    // Draws nothing itself (the drawing is the map's child): out of the scene graph, so that a plan
    // of thousands of items does not add a node each for the renderer to walk on every frame.
    visible: false

    property var map: null
    property var vehicle: null
    property var missionItem: null
    property real visualOpacity: 1
    property bool interactive: true

    signal clicked(int sequenceNumber)

    property var _visual: null

    Component.onCompleted: {
        if (!map || !missionItem) {
            return
        }
        var component = Qt.createComponent(missionItem.mapVisualQML)
        if (component.status !== Component.Ready) {
            console.warn("Plan item map visual", missionItem.mapVisualQML, component.errorString())
            return
        }
        _visual = component.createObject(map, { map: map, vehicle: vehicle, object: missionItem })
        _visual.opacity = Qt.binding(function() { return root.visualOpacity })
        _visual.interactive = Qt.binding(function() { return root.interactive })
        _visual.clicked.connect(root.clicked)
    }

    Component.onDestruction: {
        if (_visual) {
            _visual.destroy()
            _visual = null
        }
    }
}
