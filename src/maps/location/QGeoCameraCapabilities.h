/*
 * Plain value holder: the setters store what they are given unchecked, so the caller keeps each
 * minimum no greater than its maximum.
 */
#pragma once

// What a map's camera may do: tile size, zoom range, bearing, tilt and field of view, overzoom.

namespace KVXLocation {

// QGeoMapType and the mapping engine hold this by value, so changing one copy after handing it
// over does not alter theirs. The member defaults describe a flat, north-fixed camera until
// setters widen them.
class QGeoCameraCapabilities
{
public:
    int tileSize() const { return _tileSize; }
    void setTileSize(int size) { _tileSize = size; }
    double minimumZoomLevel() const { return _minimumZoomLevel; }
    void setMinimumZoomLevel(double level) { _minimumZoomLevel = level; }
    double maximumZoomLevel() const { return _maximumZoomLevel; }
    void setMaximumZoomLevel(double level) { _maximumZoomLevel = level; }
    bool supportsBearing() const { return _supportsBearing; }
    void setSupportsBearing(bool supports) { _supportsBearing = supports; }
    bool supportsRolling() const { return _supportsRolling; }
    void setSupportsRolling(bool supports) { _supportsRolling = supports; }
    bool supportsTilting() const { return _supportsTilting; }
    void setSupportsTilting(bool supports) { _supportsTilting = supports; }
    double minimumTilt() const { return _minimumTilt; }
    void setMinimumTilt(double tilt) { _minimumTilt = tilt; }
    double maximumTilt() const { return _maximumTilt; }
    void setMaximumTilt(double tilt) { _maximumTilt = tilt; }
    double minimumFieldOfView() const { return _minimumFieldOfView; }
    void setMinimumFieldOfView(double degrees) { _minimumFieldOfView = degrees; }
    double maximumFieldOfView() const { return _maximumFieldOfView; }
    void setMaximumFieldOfView(double degrees) { _maximumFieldOfView = degrees; }
    bool overzoomEnabled() const { return _overzoomEnabled; }
    void setOverzoomEnabled(bool enabled) { _overzoomEnabled = enabled; }

private:
    int _tileSize = 256;
    // Zoom levels are doubles, so a range can begin or end between two whole levels.
    double _minimumZoomLevel = 0;
    double _maximumZoomLevel = 30;
    bool _supportsBearing = false;
    bool _supportsRolling = false;
    bool _supportsTilting = false;
    // Both tilt bounds start at 0, an empty range to go with _supportsTilting being false; turning
    // tilting on needs a larger maximum too.
    double _minimumTilt = 0;
    double _maximumTilt = 0;
    // Equal bounds mean a fixed field of view: 45 to 45 leaves nothing to adjust.
    double _minimumFieldOfView = 45;
    double _maximumFieldOfView = 45;
    bool _overzoomEnabled = false;
};

} // namespace KVXLocation
