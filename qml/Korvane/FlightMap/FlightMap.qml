import QtQuick
import QtPositioning

import Korvane
import Korvane.Location

// The map of the flight views: the provider and type of FlightMapSettings, opened where the operator
// left it (the global flight-map position and zoom, which it keeps up to date).
Map {
    id: root

    readonly property var _mapSettings: Korvane.settingsManager.flightMapSettings
    readonly property string _mapTypeName: _mapSettings.mapProvider.rawValue + " " + _mapSettings.mapType.rawValue

    function _mapTypeNamed(name) {
        var types = plugin.supportedMapTypes
        for (var i = 0; i < types.length; i++) {
            if (types[i].name === name) {
                return types[i]
            }
        }
        return types.length > 0 ? types[0] : null
    }

    plugin: Plugin { name: "Korvane" }
    activeMapType: _mapTypeNamed(_mapTypeName)

    Component.onCompleted: {
        var position = Korvane.flightMapPosition
        center = position.isValid ? position : QtPositioning.coordinate(0, 0)
        zoomLevel = Korvane.flightMapZoom
    }
    onCenterChanged: Korvane.flightMapPosition = center
    onZoomLevelChanged: Korvane.flightMapZoom = zoomLevel
}
