#pragma once

// Registers the "Korvane" geoservice plug-in and the map view's QML types in "Korvane.Location":
// Plugin, Map, MapPolygon, MapPolyline, MapCircle, MapQuickItem and MapItemView.

void registerMapViewQmlTypes();
