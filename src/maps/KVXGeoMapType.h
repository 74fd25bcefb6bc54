#pragma once

// The map-type styles of the system's own tile-map layer, numbered as Qt Location numbers them so
// that the layer can give way to Qt Location where it exists.

namespace KVXLocation {

class QGeoMapType
{
public:
    enum MapStyle {
        NoMap = 0,
        StreetMap = 1,
        SatelliteMapDay = 2,
        SatelliteMapNight = 3,
        TerrainMap = 4,
        HybridMap = 5,
        TransitMap = 6,
        GrayStreetMap = 7,
        PedestrianMap = 8,
        CarNavigationMap = 9,
        CycleMap = 10,
        CustomMap = 100,
    };
};

} // namespace KVXLocation
