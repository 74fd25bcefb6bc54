import QtQuick

import Korvane
import Korvane.Location
import Korvane.Palette

// A plan's flight path on a map: one line per segment of the model, 3 pixels wide, red where the
// segment collides with the terrain and in the mission trajectory colour elsewhere. All segments
// are one map item, so a long plan stays cheap to draw again.
MapSegmentLines {
    id: root

    property var map: null

    parent: map
    alternateProperty: "terrainCollision"
    color: _palette.mapMissionTrajectory
    alternateColor: "red"
    lineWidth: 3
    z: Korvane.zOrderWaypointLines

    KVXPalette {
        id: _palette
    }
}
