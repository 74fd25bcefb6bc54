import QtQuick

// A corridor scan on the plan map: the transect drawing of its outline and its editable centre
// line. Outside its placing mode a corridor without a centre line gets one across the map.
TransectStyleMapVisuals {
    id: root

    polygonInteractive: false

    KVXMapPolylineVisuals {
        id: _centreLine
        map: root.map
        mapPolyline: root.object ? root.object.corridorPolyline : null
        interactive: root.interactive && root._current
        opacity: root.opacity
    }

    Component.onCompleted: {
        if (object && object.corridorPolyline.count < 2) {
            _centreLine.addDefaultPolyline()
        }
    }
}
