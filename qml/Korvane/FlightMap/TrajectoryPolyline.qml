import QtQuick

import Korvane
import Korvane.Location

// A vehicle's trail (its TrajectoryPoints), redrawn whenever the trail reports a change.
MapPolyline {
    id: root

    property var trajectoryPoints: null

    function _reload() {
        path = trajectoryPoints && typeof trajectoryPoints.list === "function" ? trajectoryPoints.list() : []
    }

    line.width: 3
    line.color: "#be781c"
    z: Korvane.zOrderTrajectoryLines
    onTrajectoryPointsChanged: _reload()

    Connections {
        target: root.trajectoryPoints
        ignoreUnknownSignals: true
        function onPointAdded() { root._reload() }
        function onUpdateLastPoint() { root._reload() }
        function onPointsCleared() { root._reload() }
    }
}
