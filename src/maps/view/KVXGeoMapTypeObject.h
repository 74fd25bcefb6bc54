/*
 * Wraps one map type value in a QObject so that QML can read its fields as properties. The object
 * holds its own const copy, which matches the CONSTANT properties: a binding has no change signal
 * to wait for, and a different map type needs a new object.
 */
#pragma once

// One map type as QML reads it (a Plugin's supportedMapTypes, a Map's activeMapType).

#include "QGeoMapType.h"

#include <QtCore/QObject>

class KVXGeoMapTypeObject : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int style READ style CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool mobile READ mobile CONSTANT)
    Q_PROPERTY(bool night READ night CONSTANT)
    Q_PROPERTY(int mapId READ mapId CONSTANT)
    // Photographs (satellite or hybrid tiles): dark ground, on which map texts are drawn light.
    Q_PROPERTY(bool imagery READ imagery CONSTANT)

public:
    KVXGeoMapTypeObject(const KVXLocation::QGeoMapType& mapType, QObject* parent)
        : QObject(parent)
        , _mapType(mapType)
    {
    }

    // The reference points into this object, so it must not be kept past the object's deletion.
    const KVXLocation::QGeoMapType& mapType() const { return _mapType; }
    int style() const { return _mapType.style(); }
    QString name() const { return _mapType.name(); }
    QString description() const { return _mapType.description(); }
    bool mobile() const { return _mapType.mobile(); }
    bool night() const { return _mapType.night(); }
    int mapId() const { return _mapType.mapId(); }
    bool imagery() const
    {
        // Only the style decides, not night(): SatelliteMapNight gives true, a style outside these
        // three false.
        const auto style = _mapType.style();
        return style == KVXLocation::QGeoMapType::SatelliteMapDay
            || style == KVXLocation::QGeoMapType::SatelliteMapNight || style == KVXLocation::QGeoMapType::HybridMap;
    }

private:
    const KVXLocation::QGeoMapType _mapType;
};
