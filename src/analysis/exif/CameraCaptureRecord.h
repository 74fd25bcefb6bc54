#pragma once

// One camera event of a flight log with the vehicle's position at that moment. The log readers
// fill it; geotagging pairs it with a photograph and writes its position into the photograph.

#include <QtCore/QtGlobal>

#include <cmath>

struct CameraCaptureRecord {
    double timestamp = 0; // seconds on the vehicle's clock (since boot)
    double timestampUtc = 0; // seconds since 1970-01-01 UTC; 0 where the log has none
    quint32 imageSequence = 0;
    double latitude = 0; // degrees, north positive
    double longitude = 0; // degrees, east positive, in [-180, 180)
    float altitude = 0; // metres
    float groundDistance = 0;
    qint8 captureResult = 0;

    // The largest altitude the GPS altitude tag holds: centimetres in an unsigned 32-bit numerator.
    static constexpr double maxAltitudeMetres = 42949672.0;

    // A position a photograph can carry: logs hold NaN where the vehicle had no fix, and a damaged
    // log anything at all.
    bool hasValidPosition() const
    {
        return std::isfinite(latitude) && std::fabs(latitude) <= 90.0 && std::isfinite(longitude)
            && std::fabs(longitude) <= 180.0 && std::isfinite(altitude) && std::fabs(altitude) <= maxAltitudeMetres;
    }
};
