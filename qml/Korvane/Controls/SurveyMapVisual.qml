import QtQuick

// A survey on the plan map. Outside its placing mode a survey without an area gets one in the
// middle of the map.
TransectStyleMapVisuals {
    id: root

    Component.onCompleted: {
        if (object && !object.wizardMode && object.surveyAreaPolygon.count < 3) {
            areaVisuals.addDefaultPolygon()
        }
    }
}
